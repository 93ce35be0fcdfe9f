#pragma once
// The GUI thread's message queue and timers (platform/base) run inside Qt's event loop: a socket
// notifier watches the queue's descriptor, which turns readable when a message waits or a
// steady-clock timer is due, and calls ProcessMessages. A modal dialog's nested loop keeps them
// running, as does any nested loop a handler starts. (SIGINT and SIGTERM reach the loop through
// platform::TTerminationSignals.)
#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace editor::ui {

class TMessagePump : public QObject {
 public:
  // Watches the calling thread's queue; make it on the GUI thread.
  explicit TMessagePump(QObject* parent = nullptr);
  ~TMessagePump() override;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

// Calls `onExit` from the event loop, once, when the process behind `processFd` (a process
// descriptor, platform::TChildProcess::ExitFd) has ended, so the caller can reap it at once. It
// watches a copy of the descriptor, which stays valid when the owner closes its own; -1 watches
// nothing.
class TProcessExitWatch : public QObject {
 public:
  TProcessExitWatch(int processFd, std::function<void()> onExit, QObject* parent = nullptr);
  ~TProcessExitWatch() override;

 private:
  int fd_ = -1;
  std::function<void()> onExit_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace editor::ui
