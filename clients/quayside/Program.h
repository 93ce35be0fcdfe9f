#pragma once
// The program quayside: one instance at a time, the main window over the files of the folder it
// starts in, and SIGTERM, SIGHUP and SIGINT (logout, shutdown, a closed terminal, Ctrl+C)
// closing it as closing the window does, without questions, so no text added or changed is
// lost.
#include <functional>

class QApplication;

namespace quayside {

class TQuaysideFrame;

// Runs the program on `application` until its window closes or a termination signal ends it;
// the exit status. `started`, when given, runs once the window shows and the signals are
// handled (a test drives the program from there).
int RunQuayside(QApplication& application,
                const std::function<void(TQuaysideFrame&)>& started = {});

}  // namespace quayside
