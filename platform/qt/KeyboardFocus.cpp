/*
 * An application-wide event filter marks each top-level widget as it shows so its focus is drawn
 * at once, and turns a plain Enter or Return on a focused, enabled push button into a click;
 * UseKeyboardFocus installs it as a child of the application.
 */
#include "KeyboardFocus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace platform {

namespace {

class TKeyboardFocus final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* window = qobject_cast<QWidget*>(watched); window && window->isWindow())
        window->setAttribute(Qt::WA_KeyboardFocusChange);
    } else if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      // Keypad is masked out so Enter from the number pad counts as plain, while Ctrl+Return stays
      // with shortcuts.
      const Qt::KeyboardModifiers others = key->modifiers() & ~Qt::KeypadModifier;
      auto* button = qobject_cast<QPushButton*>(watched);
      if (enter && others == Qt::NoModifier && button && button->hasFocus() &&
          button->isEnabled() && !key->isAutoRepeat()) {
        button->click();
        // Returning true consumes the key, so the button never sees it.
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void UseKeyboardFocus(QApplication& application) {
  static QPointer<QObject> installed;
  // The QPointer empties when the filter dies with its application, so a later application gets a
  // new one.
  if (installed && installed->parent() == &application) return;
  installed = new TKeyboardFocus(&application);
  application.installEventFilter(installed);
}

}  // namespace platform
