#include "MessagePump.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

#include "editor/ui/ErrorGuard.h"
#include "platform/base/MessageWindow.h"

namespace editor::ui {

TMessagePump::TMessagePump(QObject* parent)
    : QObject(parent), notifier_(std::make_unique<QSocketNotifier>(platform::MessageQueueFd(), QSocketNotifier::Read)) {
  // A handler that throws leaves the rest queued; the descriptor stays readable, so the next
  // pass handles it.
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this,
                   [] { TErrorGuard::Run([] { platform::ProcessMessages(); }); });
}

TMessagePump::~TMessagePump() = default;

TProcessExitWatch::TProcessExitWatch(int processFd, std::function<void()> onExit, QObject* parent)
    : QObject(parent), onExit_(std::move(onExit)) {
  if (processFd < 0) return;
  fd_ = ::fcntl(processFd, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    notifier_->setEnabled(false);  // an ended process stays readable
    TErrorGuard::Run([this] {
      if (onExit_) onExit_();
    });
  });
}

TProcessExitWatch::~TProcessExitWatch() {
  notifier_.reset();
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace editor::ui
