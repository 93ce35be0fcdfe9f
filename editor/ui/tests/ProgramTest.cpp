// The real program, offscreen, in a program directory of the test's own: it starts, opens the
// project named on its command line, runs its first show, and ends with exit status 0 on
// SIGTERM, its keys saved.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "editor/core/tests/Fakes.h"
#include "editor/core/tests/Projects.h"
#include "platform/base/SettingsFile.h"

extern char** environ;

namespace {

constexpr int Generous = 30000;  // ms; the splash alone stands 3 s

// Waits (on inotify, without polling the clock) until a file of `folder` named `name` has been
// read and closed, or the limit passes.
bool WaitForRead(const std::string& folder, const std::string& name) {
  int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  inotify_add_watch(fd, folder.c_str(), IN_CLOSE_NOWRITE);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Generous);
  bool read = false;
  while (!read && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 1000);
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0 && name == event->name) read = true;
        at += sizeof(inotify_event) + event->len;
      }
    }
  }
  ::close(fd);
  return read;
}

// Starts the program offscreen with `args`, in the program directory `dir`, on any free online
// port; 0 when it could not be started.
pid_t StartProgram(const std::string& dir, std::vector<std::string> args) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("CORVANE_PROGRAM_DIR=", 0) != 0 &&
        entry.rfind("CORVANE_ONLINE_PORT=", 0) != 0)
      env.push_back(entry);
  }
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("CORVANE_ONLINE_PORT=0");  // any free port: tests never hold the real one
  env.push_back("CORVANE_PROGRAM_DIR=" + dir);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = CORVANE_PROGRAM;
  std::vector<char*> argv{program.data()};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return 0;
  return pid;
}

// Waits for the process to end, at most the generous limit; false (and the process killed)
// when it did not.
bool WaitForEnd(pid_t pid, int& status) {
  const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
  pollfd p{fd, POLLIN, 0};
  const bool ended = fd >= 0 && ::poll(&p, 1, Generous) == 1;
  if (fd >= 0) ::close(fd);
  if (!ended) ::kill(pid, SIGKILL);
  return ::waitpid(pid, &status, 0) == pid && ended;
}

TEST(CorvaneProgram, EndsWithStatusZeroOnSigtermAfterWritingItsKeys) {
  editor::test::TTempFolder dir;
  dir.Write("Tips.txt", "first tip\r\nsecond tip\r\n");
  editor::test::PrepareModel();
  ASSERT_TRUE(editor::test::WriteProject(dir.File("show.fmt"), {2, 1}, "show"));
  dir.Write("Param.ini", "[Auto Save]\r\nFiles=" + dir.File("old.fmt") + "\r\n");

  // Opened from the command line; it becomes the most recent file only if it loaded.
  const pid_t pid = StartProgram(dir.Path(), {"p", dir.File("show.fmt")});
  ASSERT_NE(pid, 0);
  // The first show loads the project named.
  const bool shown = WaitForRead(dir.Path(), "show.fmt");
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(shown);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // Every key of the run was saved as it ended.
  const platform::TSettingsFile settings(dir.File("Param.ini"));
  EXPECT_EQ(settings.ReadInteger("Param", "Tip", -1), 1);
  for (const char* key : {"Maximized", "Left", "Top", "Width", "Height", "ObjectList Height", "Menu Three Left",
                          "Menu Three Top"})
    EXPECT_TRUE(settings.ValueExists("Param", key)) << key;
  EXPECT_EQ(settings.ReadString("Auto Save", "Files", ""), dir.File("show.fmt") + "," + dir.File("old.fmt"));
}

// Asked to end while the start-up password prompt waits (or before it shows), the program ends
// at once with status 0, without the password.
TEST(CorvaneProgram, EndsOnSigtermAtTheStartUpPasswordPrompt) {
  editor::test::TTempFolder dir;
  dir.Write("Param.ini", "[Param]\r\nEnter=1\r\n");
  const pid_t pid = StartProgram(dir.Path(), {});
  ASSERT_NE(pid, 0);
  // Read once its signal handlers are in place, just before the prompt.
  const bool read = WaitForRead(dir.Path(), "Param.ini");
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_TRUE(WaitForEnd(pid, status)) << "still waiting for the password";
  ASSERT_TRUE(read);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
