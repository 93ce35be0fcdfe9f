/*
 * Puts the program together in order. The settings names come first, from the store's own
 * constants, before the store exists. Then come the single-instance lock and the store, dialogs,
 * clock and frame. Last, the message boxes are parented to the frame and the termination signals
 * are routed to a close without questions, before the event loop runs.
 */
#include "Program.h"

#include <QApplication>
#include <QDir>
#include <csignal>

#include "clients/quayside/DailySend.h"
#include "clients/quayside/InstanceLock.h"
#include "clients/quayside/PasswordStore.h"
#include "clients/quayside/QtMessageBoxes.h"
#include "clients/quayside/QuaysideDialogs.h"
#include "clients/quayside/QuaysideFrame.h"
#include "platform/qt/ChineseQt.h"
#include "platform/qt/KeyboardFocus.h"
#include "platform/qt/TerminationSignals.h"

namespace quayside {

int RunQuayside(QApplication& application,
                const std::function<void(TQuaysideFrame&)>& started) {
  platform::UseChineseQt(application);
  platform::UseKeyboardFocus(application);
  QCoreApplication::setOrganizationName(TSettingsPasswordStore::Organization);
  QCoreApplication::setApplicationName(TSettingsPasswordStore::Application);
  TQtMessageBoxes boxes;

  TInstanceLock lock;
  // A second instance shows its box with no parent window and exits with status 1 before anything
  // else is built.
  if (!lock.Acquire()) {
    boxes.Show("One application had run", biNone);
    return 1;
  }

  TSettingsPasswordStore store;
  TModalDialogs dialogs(store, boxes);
  TSystemSecondsClock clock;
  TQuaysideFrame frame(QDir::currentPath().toStdString(), clock, boxes, dialogs);
  boxes.SetParent(&frame);
  // Whatever loop runs then (a dialog's, a message box's) ends with the main one.
  platform::TTerminationSignals termination({SIGTERM, SIGHUP, SIGINT}, [&frame](int) {
    frame.CloseWithoutQuestions();
    QCoreApplication::exit(0);
  });
  frame.show();
  if (started) started(frame);
  return application.exec();
}

}  // namespace quayside
