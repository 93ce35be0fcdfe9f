// Termination signals reaching the Qt event loop through the pipe, and the handlers before them
// coming back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <csignal>

#include "platform/base/StopRequest.h"
#include "platform/qt/TerminationSignals.h"

namespace {

constexpr int Generous = 10000;  // ms; reached only when something is broken

QCoreApplication& Application() {
  static int argc = 1;
  static char name[] = "platform_qt_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* application =
      QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
  return *application;
}

int gSeenBefore = 0;
void Before(int signal) { gSeenBefore = signal; }

TEST(TerminationSignals, EachReachesTheLoopAndTheOldHandlersComeBack) {
  Application();
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    struct sigaction before {};
    before.sa_handler = Before;
    sigemptyset(&before.sa_mask);
    ASSERT_EQ(0, ::sigaction(signal, &before, nullptr));
    QEventLoop loop;
    int received = 0;
    {
      platform::TTerminationSignals pipe({SIGTERM, SIGHUP, SIGINT}, [&](int s) {
        received = s;
        loop.quit();
      });
      ::raise(signal);
      // Long work on the GUI thread learns of it before the loop runs again.
      EXPECT_TRUE(platform::StopRequested());
      QTimer::singleShot(Generous, &loop, [&] { loop.quit(); });
      loop.exec();
    }
    EXPECT_EQ(signal, received);
    EXPECT_EQ(0, gSeenBefore);
    ::raise(signal);
    EXPECT_EQ(signal, gSeenBefore);
    gSeenBefore = 0;
    ::signal(signal, SIG_DFL);
    platform::ClearStopRequest();
  }
}

}  // namespace
