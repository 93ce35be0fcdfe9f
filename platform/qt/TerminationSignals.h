#pragma once
// Termination signals (SIGTERM at logout or shutdown, SIGHUP when the terminal goes, SIGINT)
// reach the Qt event loop through a self-pipe, so a program ends as its window closes, not
// inside a signal handler.
#include <QObject>
#include <csignal>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace platform {

// While it lives, each of `which` calls `onSignal` from the event loop (once per signal
// received), and long work on the GUI thread learns of it at once (platform::StopRequested).
// One at a time per process; the previous handlers come back on destruction.
class TTerminationSignals : public QObject {
 public:
  TTerminationSignals(std::initializer_list<int> which, std::function<void(int signal)> onSignal,
                      QObject* parent = nullptr);
  ~TTerminationSignals() override;

 private:
  std::function<void(int)> onSignal_;
  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
  std::vector<std::pair<int, struct sigaction>> previous_;
};

}  // namespace platform
