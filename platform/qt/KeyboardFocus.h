#pragma once
// Keyboard use as users expect it in every window of a program: the focus is drawn from the
// moment a window shows (Qt draws it only after the first Tab), and Enter or Return on a focused
// push button presses it, as Space does (Qt does that only inside dialogs).
class QApplication;

namespace platform {

// Installs this on `application`, once however often it is called.
void UseKeyboardFocus(QApplication& application);

}  // namespace platform
