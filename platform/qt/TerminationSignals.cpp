/*
 * The constructor opens a nonblocking pipe, publishes its write end to the handler, watches the
 * read end with a QSocketNotifier, then installs OnSignal for each signal while keeping the old
 * actions. The handler writes the signal number as one byte; the notifier drains the pipe on the
 * event loop and calls onSignal once per byte. The destructor restores the old actions before it
 * closes the pipe.
 */
#include "TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

#include "platform/base/StopRequest.h"

namespace platform {

namespace {

volatile sig_atomic_t gSignalPipe = -1;

void OnSignal(int signal) {
  // write can change errno, and the interrupted code must find its own errno unchanged.
  const int saved = errno;
  // Long work on the GUI thread (a large project being read) gives up, so the loop sees the
  // signal at once.
  RequestStop();
  const unsigned char byte = static_cast<unsigned char>(signal);
  // The write end is nonblocking, so a full pipe drops the byte and the handler never blocks.
  if (gSignalPipe >= 0) (void)!::write(gSignalPipe, &byte, 1);
  errno = saved;
}

}  // namespace

TTerminationSignals::TTerminationSignals(std::initializer_list<int> which,
                                         std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  // On failure pipe_ stays -1, no handler is installed, and the destructor returns at once.
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  gSignalPipe = pipe_[1];
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    unsigned char byte;
    // Several signals can arrive before one activation, so this reads until the nonblocking read
    // fails on an empty pipe.
    while (::read(pipe_[0], &byte, 1) == 1)
      if (onSignal_) onSignal_(byte);
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : which) {
    struct sigaction old {};
    if (::sigaction(signal, &action, &old) == 0) previous_.emplace_back(signal, old);
  }
}

TTerminationSignals::~TTerminationSignals() {
  if (pipe_[0] < 0) return;
  for (const auto& [signal, old] : previous_) ::sigaction(signal, &old, nullptr);
  // The old handlers are back first, so OnSignal cannot write to the pipe once it closes.
  gSignalPipe = -1;
  notifier_.reset();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

}  // namespace platform
