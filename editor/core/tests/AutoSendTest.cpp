/*
 * Checks the automatic-send list and its timer. The checks cover decoding and encoding the list
 * file against fixtures, where each fixture's ".txt" describes its expected reading. They also
 * cover filling the grid, saving, the file picker, and the sends made as Timer1 ticks. Time runs
 * on a fake clock: Run advances it one Timer1 interval per tick and processes messages so the
 * timer fires. Each send is recorded through options_.Send by the name of the loaded root's first
 * screen, and tests compare those names.
 */
#include "editor/core/AutoSend.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "Fakes.h"
#include "ScheduleFixtures.h"
#include "model/ComponentManager.h"
#include "model/FormConstructEx.h"
#include "platform/base/GbkText.h"
#include "platform/base/MessageWindow.h"
#include "platform/base/tests/ScopedWorkingFolder.h"

namespace editor {
namespace {

using platform::Utf8ToGbk;
using test::TFakeDialogs;
using test::TTempFolder;

using test::ReadFixture;

// A view of the string's bytes, not a copy. It is valid only while the string lives, which for a
// temporary argument is the end of the full expression.
std::span<const uint8_t> Span(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// The script's reading of a list: its interval and entries.
TAutoSendList Expected(const std::string& name) {
  // The description holds a word and the interval, then one line per entry. A line starting with
  // '1' marks the entry enabled, and the path runs from its third character, converted to GBK. For
  // example, "1 a.fmt" gives an enabled entry with path "a.fmt", while a line of two characters or
  // fewer gives an empty path.
  std::istringstream in(ReadFixture(name + ".txt"));
  TAutoSendList list;
  std::string word;
  in >> word >> list.Interval;
  std::string line;
  // This discards the rest of the interval's line, so the next getline reads the first entry.
  std::getline(in, line);
  // One line is read for each slot of the fixed-size Entries array, so the description must list
  // every slot, including the empty ones.
  for (auto& entry : list.Entries) {
    std::getline(in, line);
    entry.Enabled = line[0] == '1';
    entry.Path = line.size() > 2 ? Utf8ToGbk(line.substr(2)) : std::string();
  }
  return list;
}

void RegisterTreeClasses() {
  // Registers a class only if it is not registered yet, so every fixture in the same process can
  // call this.
  for (const platform::TClassInfo* cls :
       {&model::TLEDScreen::StaticClassInfo(), &model::TLeaf::StaticClassInfo(),
        &model::TMultiCard::StaticClassInfo(), &model::TCards::StaticClassInfo()})
    if (!model::ComponentManager().IsRegistered(*cls)) model::ComponentManager().RegisterClass(*cls);
}

// The sender's view: counts its changes and answers the interval dialog with `interval`.
class TFakeView : public TAutoSendView {
 public:
  void Changed() override { ++changes; }
  // Records the value each time the dialog is opened with, and answers with `interval`, whatever
  // was shown.
  int RunIntervalDialog(int value) override {
    shown.push_back(value);
    return interval;
  }
  int changes = 0;
  int interval = 10;
  std::vector<int> shown;
};

class AutoSend : public ::testing::Test {
 protected:
  // The list file lives in the temporary folder, and the sender's timer runs on the fake clock.
  AutoSend() {
    RegisterTreeClasses();
    options_.ListPath = dir_.File("AutoSend.Lst");
    options_.Clock = &clock_;
    // Remembers the name of the loaded root's first screen.
    options_.Send = [this](model::TConstructer& root) { sent_.push_back(root.GetScreen(0)->Text()); };
  }

  // A display-content file whose one screen is called `name`.
  std::string MakeFmt(const std::string& file, const std::string& name) {
    model::TConstructer root(nullptr);
    // A new root already holds screen 0, and that screen's name is what Send later records.
    root.GetScreen(0)->SetText(name);
    const std::string path = dir_.File(file);
    EXPECT_TRUE(root.SaveToFile(path));
    return path;
  }

  // `seconds` ticks of Timer1 on the fake clock.
  void Run(int seconds) {
    // Each iteration is one tick. Processing messages after advancing the clock is what lets
    // Timer1 fire.
    for (int i = 0; i < seconds; ++i) {
      clock_.Advance(TAutoSend::Timer1Interval);
      platform::ProcessMessages();
    }
  }

  TTempFolder dir_;
  TFakeDialogs dialogs_;
  platform::TFakeClock clock_;
  TAutoSendOptions options_;
  std::vector<std::string> sent_;
};

TEST_F(AutoSend, ListFixturesDecodeAsTheScriptSays) {
  for (const char* name : {"two.Lst", "interval0.Lst", "interval70000.Lst", "unterminated.Lst"}) {
    SCOPED_TRACE(name);
    // Each fixture must decode, and its interval and entries must match its description.
    auto list = DecodeAutoSendList(Span(ReadFixture(name)));
    ASSERT_TRUE(list);
    const TAutoSendList expected = Expected(name);
    EXPECT_EQ(list->Interval, expected.Interval);
    EXPECT_EQ(list->Entries, expected.Entries);
  }
  auto two = DecodeAutoSendList(Span(ReadFixture("two.Lst")));
  // two.Lst stores 7 as its next index and a running flag, and both are read back as stored.
  EXPECT_EQ(two->NextIndex, 7u);
  EXPECT_TRUE(two->Running);
  // A file shorter than the list block is refused.
  EXPECT_FALSE(DecodeAutoSendList(Span(ReadFixture("short.Lst"))));
  // A longer file is read for its first 5433 bytes.
  EXPECT_TRUE(DecodeAutoSendList(Span(ReadFixture("two.Lst") + "tail")));
}

TEST_F(AutoSend, EncodingWritesWholeEntriesAndAZeroTail) {
  TAutoSendList list = *DecodeAutoSendList(Span(ReadFixture("two.Lst")));
  // The next index is zeroed so that the encoded block can be compared byte for byte with
  // two.Lst.saved.
  list.NextIndex = 0;
  const auto block = EncodeAutoSendList(list);
  EXPECT_EQ(std::string(block.begin(), block.end()), ReadFixture("two.Lst.saved"));
  // A path with no room for its zero is not cut into another file's name.
  list.Entries[2] = {true, std::string(AutoSendPathField, 'p')};
  const auto again = EncodeAutoSendList(list);
  EXPECT_EQ(std::string(again.begin(), again.end()), ReadFixture("two.Lst.saved"));
}

TEST_F(AutoSend, ShowReadsTheListIntoTheGrid) {
  dir_.Write("AutoSend.Lst", ReadFixture("two.Lst"));
  TFakeView view;
  TAutoSend sender(dialogs_, options_);
  sender.SetView(&view);
  // Row 0 holds the headings, and row r shows entry r-1. Column 0 holds the mark, "   √" when
  // enabled and empty otherwise, and column 1 holds the path.
  sender.Show();
  EXPECT_EQ(sender.Cell(0, 0), Utf8ToGbk("是否发送"));
  EXPECT_EQ(sender.Cell(1, 0), Utf8ToGbk("文件名"));
  EXPECT_EQ(sender.Cell(0, 1), Utf8ToGbk("   √"));
  EXPECT_EQ(sender.Cell(1, 1), "a.fmt");
  EXPECT_EQ(sender.Cell(0, 2), "");
  EXPECT_EQ(sender.Cell(1, 2), Utf8ToGbk("节目二.fmt"));
  EXPECT_EQ(sender.Cell(1, 3), "");
  // The file stores 7, but reading the list into the dialog sets the next index to 0.
  EXPECT_EQ(sender.NextIndex(), 0u) << "reading starts the list again";
  EXPECT_EQ(sender.Interval(), 10u);
  EXPECT_EQ(sender.TimeValue(), 10);
  EXPECT_GT(view.changes, 0);

  // Clamped intervals reach the time dialog's spin.
  dir_.Write("AutoSend.Lst", ReadFixture("interval70000.Lst"));
  // An interval of 70000 reaches the time spin as 65535.
  ASSERT_TRUE(sender.ReadList());
  EXPECT_EQ(sender.TimeValue(), 65535);
  dir_.Write("AutoSend.Lst", ReadFixture("interval0.Lst"));
  ASSERT_TRUE(sender.ReadList());
  // An interval of 0 in the file reads as 10.
  EXPECT_EQ(sender.Interval(), 10u);
}

TEST_F(AutoSend, AnUnreadableListChangesNothing) {
  dir_.Write("AutoSend.Lst", ReadFixture("unterminated.Lst"));
  TAutoSend sender(dialogs_, options_);
  ASSERT_TRUE(sender.ReadList());
  EXPECT_EQ(sender.Cell(1, 1), "");
  // Entry 0's path has no terminating zero, so both of its cells stay empty, while entry 1 is
  // still read.
  EXPECT_EQ(sender.Cell(0, 1), "") << "an unterminated path is an empty entry";
  EXPECT_EQ(sender.Cell(1, 2), Utf8ToGbk("节目二.fmt"));
  // This snapshot lets the failed reads below be checked for having left the list untouched.
  const TAutoSendList before = sender.List();

  dir_.Write("AutoSend.Lst", ReadFixture("short.Lst"));
  // A short file, a missing file and a named pipe each return false. None of them shows a box or
  // changes the list, the interval of 12 or the grid.
  EXPECT_FALSE(sender.ReadList());
  std::filesystem::remove(dir_.File("AutoSend.Lst"));
  EXPECT_FALSE(sender.ReadList());
  ASSERT_EQ(::mkfifo(dir_.File("AutoSend.Lst").c_str(), 0600), 0);
  EXPECT_FALSE(sender.ReadList());  // returns at once: a pipe is never read as data
  EXPECT_EQ(sender.List(), before);
  EXPECT_EQ(sender.Interval(), 12u);
  EXPECT_EQ(sender.Cell(1, 2), Utf8ToGbk("节目二.fmt"));
  EXPECT_TRUE(dialogs_.Boxes.empty());
}

TEST_F(AutoSend, SavingTheReadGridGivesTheScriptsBytes) {
  // The fixture's paths are relative: they exist in the working folder.
  platform::test::TScopedWorkingFolder folder(dir_.Path());
  dir_.Write("a.fmt", "x");
  dir_.Write(platform::GbkToUtf8(Utf8ToGbk("节目二.fmt")), "x");
  dir_.Write("AutoSend.Lst", ReadFixture("two.Lst"));
  {
    TAutoSend sender(dialogs_, options_);
    ASSERT_TRUE(sender.ReadList());
    sender.StartStop();
    ASSERT_TRUE(sender.Save());
    EXPECT_EQ(dir_.Read("AutoSend.Lst"), ReadFixture("two.Lst.saved"));
    // The sender is stopped again before it goes out of scope.
    sender.StartStop();
  }
}

TEST_F(AutoSend, SaveDropsRowsWhoseFileIsGoneAndTakesTheTimeDialogsValue) {
  TFakeView view;
  // The view answers 70000 and the sender stores 65535. The dialog itself is opened with the
  // current interval of 10.
  view.interval = 70000;
  TAutoSend sender(dialogs_, options_);
  sender.SetView(&view);
  const std::string a = MakeFmt("a.fmt", "A"), b = MakeFmt("b.fmt", "B"), c = MakeFmt("c.fmt", "C");
  sender.SetFile(1, a);
  sender.SetFile(2, b);
  sender.SetFile(4, c);
  // A click in column 0 toggles that row's mark: row 4 ends up marked, while row 2 is marked and
  // then unmarked. A click in column 1 changes no mark.
  sender.MouseDown(0, 4);
  sender.MouseDown(0, 2);
  sender.MouseDown(0, 2);  // toggled back
  sender.MouseDown(1, 1);  // not the mark's column
  // With b.fmt gone, the save drops row 2 and moves the rest up. Row 1 (a, unmarked) becomes entry
  // 0, row 4 (c, marked) becomes entry 1, and every later entry is empty. The sender was never
  // started, so the saved running flag is false.
  std::filesystem::remove(b);
  sender.SetInterval();
  EXPECT_EQ(view.shown, std::vector<int>{10});
  EXPECT_EQ(sender.Interval(), 65535u);
  ASSERT_TRUE(sender.Save());

  auto saved = DecodeAutoSendList(Span(dir_.Read("AutoSend.Lst")));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->Interval, 65535u);
  EXPECT_FALSE(saved->Running);
  EXPECT_EQ(saved->Entries[0], (TAutoSendEntry{false, a}));
  EXPECT_EQ(saved->Entries[1], (TAutoSendEntry{true, c}));
  EXPECT_EQ(saved->Entries[2], TAutoSendEntry{});
}

TEST_F(AutoSend, ASaveThatCannotBeWrittenSaysSo) {
  // The folder does not exist, so writing fails and the failure is shown in a box.
  options_.ListPath = dir_.File("missing-folder/AutoSend.Lst");
  TAutoSend sender(dialogs_, options_);
  EXPECT_FALSE(sender.Save());
  ASSERT_EQ(dialogs_.Boxes.size(), 1u);
  EXPECT_NE(dialogs_.Boxes[0].Text.find(Utf8ToGbk("无法保存文件")), std::string::npos);
}

TEST_F(AutoSend, ThePickerRefusesAPathTheListCannotHold) {
  TAutoSend sender(dialogs_, options_);
  // Two answers are queued for the file dialog. The first has exactly AutoSendPathMax bytes and is
  // taken. The second is one byte longer, is refused with a box, and leaves the cell unchanged.
  // With no answer left, the third pick acts as a cancel.
  dialogs_.Files.push_back("/" + std::string(AutoSendPathMax - 1, 'p'));
  dialogs_.Files.push_back("/" + std::string(AutoSendPathMax, 'q'));
  sender.PickFile(3);
  ASSERT_EQ(dialogs_.FileRequests.size(), 1u);
  EXPECT_EQ(dialogs_.FileRequests[0].Filter, Utf8ToGbk("显示描述文件|*.Fmt"));
  EXPECT_EQ(dialogs_.FileRequests[0].FileName, "*.Fmt");
  EXPECT_EQ(sender.Cell(1, 3).size(), AutoSendPathMax);
  sender.PickFile(3);
  EXPECT_EQ(sender.Cell(1, 3).size(), AutoSendPathMax) << "the 261-byte path is refused";
  ASSERT_EQ(dialogs_.Boxes.size(), 1u);
  EXPECT_EQ(dialogs_.Boxes[0].Caption, MessageCaption());
  sender.PickFile(3);  // cancelled
  EXPECT_EQ(sender.Cell(1, 3).size(), AutoSendPathMax);
}

class AutoSendTicks : public AutoSend {
 protected:
  // A list of `n` files named F0.. with the enabled ones marked, read as the dialog would.
  void MakeList(int n, std::initializer_list<int> enabled, uint32_t interval = 10) {
    // The list is written through EncodeAutoSendList, so ReadList reads it as a saved file. File i
    // holds one screen named "F" followed by i.
    TAutoSendList list;
    list.Interval = interval;
    for (int i = 0; i < n; ++i) list.Entries[size_t(i)].Path = MakeFmt("f" + std::to_string(i) + ".fmt", "F" + std::to_string(i));
    for (int i : enabled) list.Entries[size_t(i)].Enabled = true;
    const auto block = EncodeAutoSendList(list);
    dir_.Write("AutoSend.Lst", std::string(block.begin(), block.end()));
  }
};

TEST_F(AutoSendTicks, FirstSendAtTheFirstTickThenEveryElevenSeconds) {
  MakeList(3, {0, 2});
  TAutoSend sender(dialogs_, options_);
  ASSERT_TRUE(sender.ReadList());
  EXPECT_EQ(sender.StartCaption(), Utf8ToGbk("启 动"));
  sender.StartStop();
  EXPECT_EQ(sender.StartCaption(), Utf8ToGbk("停 止"));
  EXPECT_EQ(sender.Timer1().Interval(), 1000u);
  // The first send happens on the first tick after starting. With an interval of 10, the next send
  // comes 11 ticks later: 10 quiet ticks, then F2 on the 11th. Disabled entry 1 is skipped, and
  // the next round starts again at F0.
  Run(1);
  EXPECT_EQ(sent_, std::vector<std::string>{"F0"});
  Run(10);
  EXPECT_EQ(sent_.size(), 1u);
  Run(1);
  EXPECT_EQ(sent_, (std::vector<std::string>{"F0", "F2"}));
  Run(11);
  EXPECT_EQ(sent_, (std::vector<std::string>{"F0", "F2", "F0"}));
  sender.StartStop();
  EXPECT_FALSE(sender.Running());
  Run(30);
  EXPECT_EQ(sent_.size(), 3u);
}

TEST_F(AutoSendTicks, OnlyTheLastEntryIsSentEveryRoundAndTheIndexWraps) {
  MakeList(19, {18});
  TAutoSend sender(dialogs_, options_);
  ASSERT_TRUE(sender.ReadList());
  sender.StartStop();
  Run(1);
  // Only entry 18 is enabled. The first tick sends it, and the index wraps to 0 because it has
  // gone past entry 18. Each later round of 11 ticks sends F18 again.
  EXPECT_EQ(sent_, std::vector<std::string>{"F18"});
  EXPECT_EQ(sender.NextIndex(), 0u) << "past entry 18 the index wraps";
  Run(22);
  EXPECT_EQ(sent_, (std::vector<std::string>{"F18", "F18", "F18"}));
}

TEST_F(AutoSendTicks, WithEveryEntryDisabledNothingIsSentAndTheTimerRuns) {
  MakeList(5, {});
  TAutoSend sender(dialogs_, options_);
  ASSERT_TRUE(sender.ReadList());
  sender.StartStop();
  Run(40);
  EXPECT_TRUE(sent_.empty());
  EXPECT_TRUE(sender.Running());
  EXPECT_EQ(sender.NextIndex(), 0u) << "three rounds of 19 tries";
}

TEST_F(AutoSendTicks, AFileThatDoesNotLoadIsSkipped) {
  MakeList(3, {0, 1, 2});
  // f1.fmt is overwritten with text that does not load. Within 12 ticks F0 and then F2 are sent,
  // so the file that fails to load does not take a send of its own.
  dir_.Write("f1.fmt", "not object text");
  TAutoSend sender(dialogs_, options_);
  ASSERT_TRUE(sender.ReadList());
  sender.StartStop();
  Run(12);
  EXPECT_EQ(sent_, (std::vector<std::string>{"F0", "F2"}));
}

TEST_F(AutoSendTicks, NothingIsLoadedWhileTheLastSendRuns) {
  MakeList(2, {0, 1});
  // The send leaves the screen waiting for its parameters, as a card operation does.
  options_.Send = [this](model::TConstructer& root) {
    sent_.push_back(root.GetScreen(0)->Text());
    root.GetScreen(0)->SetStatus(4);
  };
  TAutoSend sender(dialogs_, options_);
  ASSERT_TRUE(sender.ReadList());
  sender.StartStop();
  Run(1);
  model::TLEDScreen* screen = sender.Root().GetScreen(0);
  // Each of these statuses counts as sending. While the first screen holds one of them, 15 ticks
  // load and send nothing, and the root keeps the same screen object.
  for (int status : {4, 34, 9, 2, 5, 35}) {
    screen->SetStatus(status);
    Run(15);
    EXPECT_EQ(sent_.size(), 1u) << status;
    EXPECT_EQ(sender.Root().GetScreen(0), screen) << "the screen is not freed under its send";
  }
  // Once the status shows the send is done, the very next tick sends F1, because the wait has
  // already passed. A time-out status does not block the next round either.
  screen->SetStatus(6);  // send done
  Run(1);
  EXPECT_EQ(sent_, (std::vector<std::string>{"F0", "F1"}));
  sender.Root().GetScreen(0)->SetStatus(3);  // timed out: not sending either
  Run(11);
  EXPECT_EQ(sent_.size(), 3u);
}

TEST(AutoSendStatus, SendingStatuses) {
  // Over the statuses 0..35, IsSendingStatus must be true for exactly these six values and false
  // for every other.
  for (int status = 0; status <= 35; ++status) {
    const bool sending = status == 2 || status == 4 || status == 5 || status == 9 || status == 34 || status == 35;
    EXPECT_EQ(IsSendingStatus(status), sending) << status;
  }
}

}  // namespace
}  // namespace editor
