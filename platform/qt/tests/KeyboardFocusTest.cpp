// Keyboard use in a plain window, offscreen: Enter and Return press the focused push button,
// other keys and other controls are left to Qt, and the focus is drawn from the first show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "platform/qt/KeyboardFocus.h"

namespace {

QApplication& Application() {
  static int argc = 1;
  static char name[] = "platform_qt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *application;
}

TEST(KeyboardFocus, EnterPressesTheFocusedButtonAndTheFocusShowsFromTheStart) {
  platform::UseKeyboardFocus(Application());
  platform::UseKeyboardFocus(Application());  // once however often it is called
  QWidget window;
  auto* edit = new QLineEdit(&window);
  auto* button = new QPushButton(QStringLiteral("打开串口"), &window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(edit);
  layout->addWidget(button);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  window.show();
  EXPECT_TRUE(window.testAttribute(Qt::WA_KeyboardFocusChange));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_TRUE(window.testAttribute(Qt::WA_KeyboardFocusChange));  // still, once it is active
  button->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(button->hasFocus());
  EXPECT_TRUE(window.testAttribute(Qt::WA_KeyboardFocusChange));

  struct TCase {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int Clicks;
  };
  const TCase cases[] = {
      {Qt::Key_Return, Qt::NoModifier, 1},
      {Qt::Key_Enter, Qt::KeypadModifier, 1},
      {Qt::Key_Return, Qt::ControlModifier, 0},  // a shortcut's, not the button's
      {Qt::Key_A, Qt::NoModifier, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    clicks = 0;
    QTest::keyClick(button, c.Key, c.Modifiers);
    EXPECT_EQ(c.Clicks, clicks);
  }
  // A disabled button, and a key sent to a control that is no button, press nothing.
  button->setEnabled(false);
  clicks = 0;
  QTest::keyClick(button, Qt::Key_Return);
  EXPECT_EQ(0, clicks);
  button->setEnabled(true);
  edit->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(0, clicks);
}

}  // namespace
