// The program run as a child process: a termination signal after "添加" (nothing saved yet)
// closes it as closing the window does, without questions, so the file holds the text. The
// child says when it is ready on a pipe; the test waits on that pipe and on the child's end,
// never on a clock.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "GuiTestSupport.h"
#include "RunAddress.h"
#include "clients/quayside/StationFiles.h"
#include "platform/base/ChildProcess.h"
#include "platform/base/GbkText.h"

namespace quayside {
namespace {

TEST(Signals, EachSavesWhatWasAddedAsClosingDoes) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    test::TTempHome home;  // the files, and the settings through XDG_CONFIG_HOME
    // The instance lock lives in the runtime folder: the test's own, so no other run meets it.
    ::setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    test::UseRunAddress();
    TDisplayItem first;
    first.DisplayText = platform::Utf8ToGbk("已有的");
    ASSERT_TRUE(SaveItems(home.File(ItemFileName), {first}));

    int ready[2];
    ASSERT_EQ(0, ::pipe2(ready, O_CLOEXEC));
    platform::TChildProcess child;
    platform::TSpawnOptions options;
    options.Descriptors = {{ready[1], 3}};
    const std::string text = "信号前添加 " + std::to_string(signal);
    std::string error;
    ASSERT_TRUE(child.Start({SIGNAL_CHILD, home.Path(), text}, options, &error)) << error;
    ::close(ready[1]);
    char said[8] = {};
    const ssize_t n = ::read(ready[0], said, sizeof said);  // blocks until ready, or its end
    ::close(ready[0]);
    ASSERT_EQ("ready", std::string(said, n > 0 ? size_t(n) : 0));

    // Added, not saved: the file is as it was.
    ASSERT_EQ(1u, LoadItems(home.File(ItemFileName)).size());
    child.Signal(signal);
    EXPECT_EQ(0, child.Reap());
    const auto saved = LoadItems(home.File(ItemFileName));
    ASSERT_EQ(2u, saved.size());
    EXPECT_EQ(first.DisplayText, saved[0].DisplayText);
    EXPECT_EQ(platform::Utf8ToGbk(text), saved[1].DisplayText);
  }
}

}  // namespace
}  // namespace quayside
