// The screen status machine without a link: which screen a notification belongs to, what each
// notification does, and the project root's handler fed hand-made notify records (no manager is
// set, so every link it tries to open fails, as a port that cannot be opened does).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CardFakes.h"
#include "TempDir.h"
#include "link/tsSender.h"
#include "model/CardLink.h"
#include "model/LoadMode.h"
#include "model/ScreenStatus.h"
#include "model/TimerClock.h"
#include "model/stream/StreamContext.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/Clock.h"
#include "platform/base/FilePath.h"
#include "platform/base/GbkText.h"
#include "platform/base/MessageWindow.h"

using namespace model;
using cardlink::TNotifyRecord;
using model::test::Pattern;
using model::test::TFakePrompts;
using model::test::TStatusLog;
using platform::Utf8ToGbk;

namespace {

using Bytes = std::vector<uint8_t>;

// A notification from the link of `screen` as the manager would fill it.
TNotifyRecord From(const TLEDScreen& screen, int32_t code) {
  TNotifyRecord r{};
  const TCommunication& link = screen.Communicate();
  r.Code = code;
  // Only the low byte of the address is put in the record. The match test shows that a card
  // address of 0x105 still matches a screen with address 5.
  r.CardAddress = screen.Address() & 0xFF;
  r.Device.LinkKind = int32_t(link.CommunicationType());
  r.Device.ComPort = link.ComPort();
  // The record's local port comes from MatchPort(). Tests that need a different local port
  // overwrite Device.LocalPort themselves after calling From.
  r.Device.LocalPort = link.MatchPort();
  std::memcpy(r.CardIp, link.IP().data(), std::min(link.IP().size(), sizeof r.CardIp));
  r.CardPort = link.RemotePort();
  return r;
}

// Status defaults to 1 and Number to 0. The transition table shows why this matters: a kind-10
// answer with status 1 gives ssPowerSet and takes the power from Number, while status 99 gives
// ssAutoPower and no power value.
TNotifyRecord Answer(const TLEDScreen& screen, int32_t kind, int32_t status = 1,
                     int32_t number = 0) {
  TNotifyRecord r = From(screen, cardlink::ncReply);
  r.AnsweredKind = kind;
  r.Status = status;
  r.Number = number;
  return r;
}

// The body of a parameter read as the link queues it: a time-out gives it back.
const Bytes kParamsRead = {7, 0, 0, 0, 0, 0, 0, 0};

// A command's time-out; the bytes must outlive the record.
TNotifyRecord TimedOut(const TLEDScreen& screen, const Bytes& command) {
  // Only Data is set and Length stays zero. The handler takes the timed-out command's kind from
  // the first bytes, so kParamsRead starting with 7 stands for a timed-out kind-7 read. The vector
  // must outlive the Notify call because the record only points at it.
  TNotifyRecord r = From(screen, cardlink::ncTimeout);
  r.Data = command.data();
  return r;
}

// An empty payload gets a null Data pointer, so a zero-length answer never carries a pointer into
// an empty vector.
TNotifyRecord WithData(TNotifyRecord r, const Bytes& data) {
  r.Length = int32_t(data.size());
  r.Data = data.empty() ? nullptr : data.data();
  return r;
}

// Each test builds a fresh root with one screen, a log of its status changes and a set of fake
// prompts.
class ScreenStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLoadMode(LoadModeNormal);
    // The stream context is shared beyond the fixture. Resetting it in both SetUp and TearDown
    // keeps a preview stream left by one test from being seen by the next.
    StreamContext().Reset();
    SetLEDManager(nullptr);
  }
  void TearDown() override { StreamContext().Reset(); }

  // Sends the record to the root's window as a link thread does, then handles what the root
  // posted itself.
  void Notify(const TNotifyRecord& record) {
    // The record is passed by address and handled synchronously, so it only has to live until
    // SendMessageTo returns. ProcessMessages then runs what the handler posted, such as
    // WM_SEND_SCREEN or timer ticks.
    platform::SendMessageTo(root.WindowHandle(), WM_DEVICE_NOTIFY,
                            reinterpret_cast<uintptr_t>(&record));
    platform::ProcessMessages();
  }

  // Members are built in declaration order. screen refers into root and log attaches to root, so
  // root must stay declared first.
  TConstructer root{nullptr};
  TLEDScreen& screen = *root.GetScreen(0);
  TStatusLog log{root};
  TFakePrompts prompts;
};

}  // namespace

// ---- which screen -------------------------------------------------------------------------

TEST_F(ScreenStatus, NotificationsAreMatchedByAddressLinkKindAndPortOrIp) {
  screen.SetAddress(5);
  screen.Communicate().SetIP("Card.Example");
  screen.Communicate().SetLocalPort(1025);
  const TNotifyRecord base = From(screen, cardlink::ncReply);
  EXPECT_TRUE(NotificationMatches(screen, base));

  struct TCase {
    const char* What;
    std::function<void(TNotifyRecord&)> Change;
    bool Matches;
  };
  // Together with the base match, these cases show the rules for a network link. The IP is
  // compared without regard to case, only the low byte of the address counts, the card's remote
  // port is ignored, and a different link kind or local port rejects the record.
  const TCase cases[] = {
      {"IP in other case", [](TNotifyRecord& r) { std::strcpy(r.CardIp, "CARD.example"); }, true},
      {"address in the low byte", [](TNotifyRecord& r) { r.CardAddress = 0x105; }, true},
      {"other address", [](TNotifyRecord& r) { r.CardAddress = 6; }, false},
      {"other IP", [](TNotifyRecord& r) { std::strcpy(r.CardIp, "card.example2"); }, false},
      {"other local port", [](TNotifyRecord& r) { r.Device.LocalPort = 1026; }, false},
      {"serial link", [](TNotifyRecord& r) { r.Device.LinkKind = 0; }, false},
      {"other card port only", [](TNotifyRecord& r) { r.CardPort = 1; }, true},
  };
  // Each case starts from a fresh copy of base, so one case's change never carries into the next.
  for (const TCase& c : cases) {
    TNotifyRecord r = base;
    c.Change(r);
    EXPECT_EQ(NotificationMatches(screen, r), c.Matches) << c.What;
  }

  // A 16-character IP fills the field without a terminator.
  screen.Communicate().SetIP("255.255.255.2555");
  TNotifyRecord full = base;
  // The literal is exactly 16 characters and is copied without its terminator, as From would copy
  // it.
  std::memcpy(full.CardIp, "255.255.255.2555", 16);
  EXPECT_TRUE(NotificationMatches(screen, full));
}

TEST_F(ScreenStatus, SerialAndRs485ScreensAreMatchedByTheirPort) {
  // For serial and RS-485 links only the COM port decides. The IP and local port written below are
  // not looked at, and changing port 3 to 4 rejects the record.
  for (TCommType kind : {ctCom, ct485}) {
    screen.Communicate().SetCommunicationType(kind);
    screen.Communicate().SetComPort(3);
    TNotifyRecord r = From(screen, cardlink::ncReply);
    std::strcpy(r.CardIp, "10.0.0.1");  // not looked at on a serial line
    r.Device.LocalPort = 4711;
    EXPECT_TRUE(NotificationMatches(screen, r)) << int(kind);
    r.Device.ComPort = 4;
    EXPECT_FALSE(NotificationMatches(screen, r)) << int(kind);
  }
}

TEST_F(ScreenStatus, LocalPortZeroMatchesTheBoundPort) {
  TCommunication& link = screen.Communicate();
  // With local port 0 the screen has no port of its own to compare. It can match only after
  // SetBound has recorded the port the manager bound, here 40001.
  link.SetLocalPort(0);
  TNotifyRecord r = From(screen, cardlink::ncReply);
  r.Device.LocalPort = 40001;  // what the manager bound
  EXPECT_FALSE(NotificationMatches(screen, r)) << "nothing bound yet";
  link.SetBound(3, 40001);
  EXPECT_TRUE(NotificationMatches(screen, r));
  // Once the screen has a non-zero local port again, that port is compared, and 40001 no longer
  // matches.
  link.SetLocalPort(1025);  // a port of its own again: the bound one no longer counts
  EXPECT_FALSE(NotificationMatches(screen, r));
}

TEST_F(ScreenStatus, ProgressBelongsToNoScreenAndTheFirstMatchWins) {
  // The new screen gets address 0 and the same default link as screen 0. Its notification
  // therefore matches both, and FindNotifiedScreen returns the first screen in the list.
  TLEDScreen* second = root.AddScreen("");
  const std::vector<TLEDScreen*> screens = root.Screens();
  // Both have address 0 and the same link: the first wins.
  EXPECT_EQ(FindNotifiedScreen(screens, From(*second, cardlink::ncReply)), &screen);
  // Progress codes are given no screen even when every field would otherwise match.
  for (int32_t code : {cardlink::ncSendProgress, cardlink::ncReceiveProgress})
    EXPECT_EQ(FindNotifiedScreen(screens, From(screen, code)), nullptr) << code;
  // With address 9 the second screen is told apart, so its own records find it.
  second->SetAddress(9);
  EXPECT_EQ(FindNotifiedScreen(screens, From(*second, cardlink::ncReply)), second);
}

// ---- what a notification does -------------------------------------------------------------

TEST_F(ScreenStatus, StepsFollowTheTransitionTable) {
  // Code, Kind, AnswerStatus and Number describe the record. Status, Tag and Cascade are the
  // screen's state. The rest are the expected step, where an empty Next means the status is left
  // as it is. Kind is AnsweredKind for an answer and the command's kind for a time-out.
  struct TCase {
    int32_t Code, Kind, AnswerStatus, Number;
    int32_t Status, Tag;
    bool Cascade;
    std::optional<int32_t> Next;
    TStatusAction Action;
    bool Timer;
    TAnswerBlock Block;
    std::optional<int32_t> Power, Bright;
  };
  // For a kind-7 time-out while reading for send, tags 0 and 5 still give saRetryParams, while tag
  // 6 gives ssTimedOut. Screens in send or download states change only on their own outcomes,
  // though power and brightness values are still reported.
  const TCase cases[] = {
      // answers
      {3, 4, 1, 0, ssNotKnown, 0, false, ssNotKnown, saNone, false, abNone, {}, {}},
      {3, 6, 1, 0, ssSettingClock, 0, false, ssClockSet, saNone, false, abNone, {}, {}},
      {3, 7, 1, 0, ssReadingForSend, 3, false, ssWaitingToSend, saNone, true, abParams, {}, {}},
      {3,
       7,
       1,
       0,
       ssReadingForDownload,
       0,
       false,
       ssWaitingToDownload,
       saNone,
       true,
       abParams,
       {},
       {}},
      {3, 7, 1, 0, ssReadingParams, 0, false, {}, saNone, false, abParams, {}, {}},
      {3, 7, 1, 0, ssWaitingToSend, 0, false, {}, saNone, false, abParams, {}, {}},
      {3, 9, 1, 0, ssReadingPower, 0, false, ssPowerRead, saNone, false, abNone, 0, {}},
      {3, 10, 1, 1, ssSettingPower, 0, false, ssPowerSet, saNone, false, abNone, 1, {}},
      {3, 10, 99, 1, ssSettingPower, 0, false, ssAutoPower, saNone, false, abNone, {}, {}},
      {3, 11, 1, 6, ssReadingBright, 0, false, ssBrightRead, saNone, false, abNone, {}, 6},
      {3, 12, 1, 3, ssSettingBright, 0, false, ssBrightSet, saNone, false, abNone, {}, 3},
      {3, 12, 99, 3, ssSettingBright, 0, false, ssAutoBright, saNone, false, abNone, {}, {}},
      {3,
       0x3C,
       1,
       0,
       ssReadingPowerSchedule,
       0,
       false,
       ssPowerScheduleRead,
       saNone,
       false,
       abPowerSchedule,
       {},
       {}},
      {3,
       0x3E,
       1,
       0,
       ssReadingBrightSchedule,
       0,
       false,
       ssBrightScheduleRead,
       saNone,
       false,
       abBrightSchedule,
       {},
       {}},
      {3, 8923, 1, 0, ssReadingDisplay, 0, false, {}, saNone, false, abAnswerBlock, {}, {}},
      {3, 0x3D, 1, 0, ssWritingPowerSchedule, 0, false, {}, saNone, false, abNone, {}, {}},
      {3, 0x3F, 1, 0, ssWritingBrightSchedule, 0, false, {}, saNone, false, abNone, {}, {}},
      {3, 0x50, 1, 0, ssSendDone, 0, false, {}, saNone, false, abNone, {}, {}},
      {3, 8925, 1, 0, ssReadingDisplay, 0, false, {}, saNone, false, abNone, {}, {}},
      // send done
      {2, 0, 0, 0, ssSending, 0, false, ssSendDone, saNone, true, abNone, {}, {}},
      {2, 0, 0, 0, ssSending, 0, true, ssSendDone, saCascade, true, abNone, {}, {}},
      // time-outs (Kind: the command that timed out, 0 a transfer)
      {4, 7, 0, 0, ssReadingForSend, 0, false, {}, saRetryParams, true, abNone, {}, {}},
      {4, 7, 0, 0, ssReadingForDownload, 5, false, {}, saRetryParams, true, abNone, {}, {}},
      {4, 7, 0, 0, ssReadingForSend, 6, false, ssTimedOut, saNone, true, abNone, {}, {}},
      {4, 0, 0, 0, ssSending, 0, false, ssTimedOut, saNone, true, abNone, {}, {}},
      {4, 10, 0, 0, ssSettingPower, 0, false, ssTimedOut, saNone, true, abNone, {}, {}},
      {4, 0, 0, 0, ssReadingParams, 0, false, ssTimedOut, saNone, true, abNone, {}, {}},
      // a send or download under way is moved on only by its own outcomes
      {4, 9, 0, 0, ssReadingForSend, 0, false, {}, saNone, true, abNone, {}, {}},
      {4, 0, 0, 0, ssReadingForDownload, 0, false, {}, saNone, true, abNone, {}, {}},
      {4, 7, 0, 0, ssSending, 0, false, {}, saNone, true, abNone, {}, {}},
      {4, 0x3C, 0, 0, ssWaitingToSend, 0, false, {}, saNone, true, abNone, {}, {}},
      {3, 9, 1, 5, ssReadingForSend, 0, false, {}, saNone, false, abNone, 5, {}},
      {3, 11, 1, 6, ssReadingForDownload, 0, false, {}, saNone, false, abNone, {}, 6},
      {3, 0x3C, 1, 0, ssWaitingToSend, 0, false, {}, saNone, false, abPowerSchedule, {}, {}},
      {3, 7, 1, 0, ssBuilding, 0, false, {}, saNone, false, abParams, {}, {}},
      {3, 4, 1, 0, ssSending, 0, false, {}, saNone, false, abNone, {}, {}},
      {2, 0, 0, 0, ssReadingForSend, 0, true, {}, saCascade, true, abNone, {}, {}},
      {2, 0, 0, 0, ssWaitingToDownload, 0, false, {}, saNone, true, abNone, {}, {}},
      {5, 0, 0x10006, 0, ssSending, 0, false, {}, saNone, false, abNone, {}, {}},
      // card messages
      {5,
       0,
       0x10005,
       0,
       ssWritingPowerSchedule,
       0,
       false,
       ssPowerScheduleDone,
       saNone,
       false,
       abNone,
       {},
       {}},
      {5,
       0,
       0x10006,
       0,
       ssWritingBrightSchedule,
       0,
       false,
       ssBrightScheduleDone,
       saNone,
       false,
       abNone,
       {},
       {}},
      {5, 0, 0x10001, 0, ssSending, 0, false, {}, saNone, false, abNone, {}, {}},
      // progress
      {7, 0, 512, 0, ssSending, 0, false, {}, saNone, false, abNone, {}, {}},
      {8, 0, 512, 0, ssReadingDisplay, 0, false, {}, saNone, false, abNone, {}, {}},
  };
  // NextStatusStep is a pure function of the record and the given state, so no screen or link is
  // needed here.
  for (const TCase& c : cases) {
    TNotifyRecord r{};
    r.Code = c.Code;
    r.AnsweredKind = c.Kind;
    // The kind is stored in the first two bytes with the low byte first, as the handler reads a
    // timed-out command. For example, 8923 becomes 0xDB, 0x22.
    const Bytes command = {uint8_t(c.Kind), uint8_t(c.Kind >> 8), 0, 0, 0, 0, 0, 0};
    // Only time-outs with a non-zero kind carry command bytes. A kind-0 time-out keeps a null Data
    // pointer, which the table treats as a timed-out transfer.
    if (c.Code == cardlink::ncTimeout && c.Kind) r.Data = command.data();
    r.Status = c.AnswerStatus;
    r.Number = c.Number;
    const TStatusStep step = NextStatusStep(r, c.Status, c.Tag, c.Cascade);
    const std::string what = "code " + std::to_string(c.Code) + " kind " + std::to_string(c.Kind) +
                             " in " + std::to_string(c.Status);
    EXPECT_EQ(step.Status, c.Next) << what;
    EXPECT_EQ(step.Action, c.Action) << what;
    EXPECT_EQ(step.EnableTimer, c.Timer) << what;
    EXPECT_EQ(step.Block, c.Block) << what;
    EXPECT_EQ(step.Power, c.Power) << what;
    EXPECT_EQ(step.Bright, c.Bright) << what;
  }
}

// The check reads a two-byte value only when at least two bytes arrived. The value must be 17 or
// 18. {17, 1} reads as 273, so it is not a program. A null pointer or a negative length is
// rejected before any read.
TEST_F(ScreenStatus, ReceivedDataIsAProgramOnlyWithTwoBytesStarting17Or18) {
  const Bytes data17 = {17, 0, 9}, data18 = {18, 0}, data19 = {19, 0}, data1 = {17},
              data256 = {17, 1};
  EXPECT_TRUE(IsProgramData(data17.data(), 3));
  EXPECT_TRUE(IsProgramData(data18.data(), 2));
  EXPECT_FALSE(IsProgramData(data19.data(), 2));
  EXPECT_FALSE(IsProgramData(data1.data(), 1)) << "no u16 is read past the received byte";
  EXPECT_FALSE(IsProgramData(data256.data(), 2));
  EXPECT_FALSE(IsProgramData(nullptr, 4));
  EXPECT_FALSE(IsProgramData(data17.data(), -1));
}

TEST_F(ScreenStatus, QuestionTextsAreSpelledAsTheEditorShowsThem) {
  // The expected texts are converted from UTF-8 to GBK so they are compared byte for byte with
  // what the model builds. The screen name is placed inside the question unchanged.
  const std::string text = Utf8ToGbk("控制卡1");
  EXPECT_EQ(QuestionCaption(), Utf8ToGbk("提示信息"));
  EXPECT_EQ(SimulateQuestion(text),
            Utf8ToGbk("已读出\" 控制卡1\" 的显示数据，是否进行模拟显示(Y/N)?"));
  EXPECT_EQ(SaveQuestion(text), Utf8ToGbk("有来自于\" 控制卡1\" 的数据，是否保存这些数据(Y/N)?"));
  EXPECT_EQ(SaveFilter(), Utf8ToGbk("所有文件类型|*.*"));
  EXPECT_EQ(SaveFileName(), "*.*");
}

// ---- the root's handler with hand-made records ---------------------------------------------

TEST_F(ScreenStatus, AnswerBlocksCopyNoMoreThanArrivedAndNoMoreThanFits) {
  struct TBlock {
    int32_t Kind;
    std::function<std::span<uint8_t>()> Of;
  };
  // Each answer kind that the table marks with a block is paired with the screen buffer it fills.
  const TBlock blocks[] = {
      {7, [&] { return std::span<uint8_t>(screen.ParamBlock()); }},
      {0x3C, [&] { return std::span<uint8_t>(screen.PowerSchedule()); }},
      {0x3E, [&] { return std::span<uint8_t>(screen.BrightSchedule()); }},
      {8923, [&] { return std::span<uint8_t>(screen.AnswerBlock()); }},
  };
  for (const TBlock& b : blocks) {
    std::span<uint8_t> block = b.Of();
    // The block is reset to a known pattern before every payload, so any byte changed beyond the
    // copied length shows up in the comparison.
    const Bytes before = Pattern(block.size(), 0x40);
    for (size_t payload :
         {size_t(0), size_t(1), size_t(5), block.size() - 1, block.size(), block.size() + 300}) {
      std::copy(before.begin(), before.end(), block.begin());
      // Exactly as long as announced: the sanitizers catch any read past it.
      const Bytes data = Pattern(payload, 0x91);
      Notify(WithData(Answer(screen, b.Kind), data));
      const size_t copied = std::min(payload, block.size());
      Bytes want = before;
      std::copy_n(data.begin(), copied, want.begin());
      EXPECT_EQ(Bytes(block.begin(), block.end()), want)
          << "kind " << b.Kind << ", " << payload << " bytes";
    }
  }
  // A payload length without data copies nothing.
  std::span<uint8_t> params = screen.ParamBlock();
  const Bytes kept(params.begin(), params.end());
  // The record announces 112 bytes but its Data is null. The handler must copy nothing rather than
  // read from a null pointer.
  TNotifyRecord lying = Answer(screen, 7);
  lying.Length = 112;
  Notify(lying);
  EXPECT_EQ(Bytes(params.begin(), params.end()), kept);
}

TEST_F(ScreenStatus, ProgressNotificationsFireNothing) {
  screen.SetStatus(ssSending);
  // Both progress codes go through the full handler with non-zero Status and Length, yet nothing
  // may be logged, the status must stay ssSending, and the timer must stay off.
  for (int32_t code : {cardlink::ncSendProgress, cardlink::ncReceiveProgress}) {
    TNotifyRecord r = From(screen, code);
    r.Status = 1024;
    r.Length = 4096;
    Notify(r);
  }
  EXPECT_TRUE(log.Entries.empty());
  EXPECT_EQ(screen.Status(), ssSending);
  EXPECT_FALSE(root.SendTimer().Enabled());
}

TEST_F(ScreenStatus, UnmatchedNotificationsAreDropped) {
  TNotifyRecord r = Answer(screen, 9, 1, 0);
  // Address 77 matches no screen, so the answer is dropped before it can set the power.
  r.CardAddress = 77;
  Notify(r);
  // A zero parameter stands for no record at all, and the handler must ignore it.
  platform::SendMessageTo(root.WindowHandle(), WM_DEVICE_NOTIFY, 0);  // no record at all
  EXPECT_TRUE(log.Entries.empty());
}

TEST_F(ScreenStatus, PowerAndBrightnessComeFromTheAnswersNumber) {
  screen.SetPower(5);
  screen.SetBright(5);
  // With status 99 the stored power and brightness stay at 5 and only the automatic states are
  // logged. With status 1 the values come from Number, including a power of 0.
  Notify(Answer(screen, 10, 99, 1));
  Notify(Answer(screen, 12, 99, 2));
  EXPECT_EQ(screen.Power(), 5);
  EXPECT_EQ(screen.Bright(), 5);
  Notify(Answer(screen, 10, 1, 0));
  Notify(Answer(screen, 12, 1, 3));
  EXPECT_EQ(screen.Power(), 0);
  EXPECT_EQ(screen.Bright(), 3);
  EXPECT_EQ(log.Trace(screen),
            (std::vector<int32_t>{ssAutoPower, ssAutoBright, ssPowerSet, ssBrightSet}));
}

TEST_F(ScreenStatus, AParamsAnswerInFourWaitsForTheTimer) {
  // Reading for send moves on to waiting, and the timer is enabled so that a later tick starts the
  // send.
  screen.SetStatus(ssReadingForSend);
  Notify(Answer(screen, 7));
  EXPECT_EQ(screen.Status(), ssWaitingToSend);
  EXPECT_TRUE(root.SendTimer().Enabled());
}

TEST_F(ScreenStatus, AReReadWhoseLinkCannotOpenEndsInZero) {
  screen.SetStatus(ssReadingForSend);
  // Tag 2 is below the point where the table gives up, so the time-out re-reads and raises the tag
  // to 3. The re-read's link cannot open, so the screen ends in ssPortError, and the timer is
  // enabled again.
  screen.SetTag(2);
  Notify(TimedOut(screen, kParamsRead));
  EXPECT_EQ(screen.Status(), ssPortError);
  EXPECT_EQ(screen.Tag(), 3);
  EXPECT_EQ(log.Trace(screen), (std::vector<int32_t>{ssPortError}));
  EXPECT_TRUE(root.SendTimer().Enabled());
}

TEST_F(ScreenStatus, OperationsWithoutALinkEndInZero) {
  // After both calls, the screen's trace holds a single ssPortError.
  root.SendScreens("");
  root.SetPower(screen, 1);
  EXPECT_EQ(log.Trace(screen), (std::vector<int32_t>{ssPortError}));
  // A name that is no screen's does nothing; names fold ASCII letters.
  log.Entries.clear();
  screen.SetText("Hall");
  // Names are compared after folding ASCII case, so "HALL" finds "Hall" but "hall2" finds nothing.
  root.ReadPower("hall2");
  EXPECT_TRUE(log.Entries.empty());
  root.ReadPower("HALL");
  EXPECT_EQ(log.Entries.size(), 1u);
  // A screen of another root is left alone.
  TConstructer other(nullptr);
  // A screen that does not belong to this root is ignored, so the log keeps its one entry.
  root.ReadPower(*other.GetScreen(0));
  EXPECT_EQ(log.Entries.size(), 1u);
}

TEST_F(ScreenStatus, ACascadeWhoseLinkCannotOpenEndsInZero) {
  // With a multi relation, a finished send cascades to the next link. That link cannot open, so
  // the screen ends in ssPortError.
  screen.SetRelation(link_Multi);
  screen.SetStatus(ssSending);
  Notify(From(screen, cardlink::ncSendDone));
  EXPECT_EQ(screen.Status(), ssPortError);
  EXPECT_TRUE(root.SendTimer().Enabled());
}

TEST_F(ScreenStatus, SendingToAScreenThatIsGoneLetsTheTimerLookAgain) {
  root.AddScreen("");
  TLEDScreen* gone = root.GetScreen(1);
  const uint64_t identity = gone->Identity();
  root.DeleteScreen(1);
  // Screens are looked up by their identity value. The deleted screen's identity and identity 0
  // both find nothing, and the root re-enables the timer so that a later tick can look for waiting
  // screens again.
  platform::PostMessageTo(root.WindowHandle(), WM_SEND_SCREEN, 0, intptr_t(identity));
  platform::PostMessageTo(root.WindowHandle(), WM_SEND_SCREEN, 0, 0);
  platform::ProcessMessages();
  EXPECT_TRUE(root.SendTimer().Enabled());
  EXPECT_TRUE(log.Entries.empty());
}

TEST_F(ScreenStatus, AProgramThatCannotBeBuiltIsNotSentAndSaysWhy) {
  // With its first page deleted the screen cannot be built. The error escapes from ProcessMessages
  // after the screen has gone from ssBuilding back to ssNotKnown, and nothing is left in the
  // stream.
  delete screen.Pages()[0];
  screen.SetStatus(ssWaitingToSend);
  platform::PostMessageTo(root.WindowHandle(), WM_SEND_SCREEN, 0, intptr_t(screen.Identity()));
  EXPECT_THROW(platform::ProcessMessages(), ECardOperationError);
  EXPECT_EQ(log.Trace(screen), (std::vector<int32_t>{ssBuilding, ssNotKnown}));
  EXPECT_TRUE(root.SendTimer().Enabled());
  EXPECT_EQ(root.Stream().Size(), 0u);

  // A page is restored, so the second failure comes only from the colour mode stored at offset 4
  // of the parameter block.
  root.AddLeaf(0);
  platform::StoreU16(screen.ParamBlock().data() + 4, 9);  // a colour mode no card has
  log.Entries.clear();
  platform::PostMessageTo(root.WindowHandle(), WM_SEND_SCREEN, 1, intptr_t(screen.Identity()));
  EXPECT_THROW(platform::ProcessMessages(), ECardOperationError);
  EXPECT_EQ(log.Trace(screen), (std::vector<int32_t>{ssBuilding, ssNotKnown}));
}

TEST_F(ScreenStatus, EachTickStartsTheFirstWaitingScreenOnly) {
  // The root's timer on a clock the test moves.
  platform::TFakeClock clock;
  // The timer clock is replaced for the whole block. The inner scope destroys the timed root
  // before the clock is unset and before the clock itself goes away.
  SetTimerClock(&clock);
  {
    TConstructer timed(nullptr);
    TStatusLog timedLog(timed);
    TLEDScreen& first = *timed.GetScreen(0);
    TLEDScreen* a = timed.AddScreen("");
    TLEDScreen* b = timed.AddScreen("");
    a->SetStatus(ssWaitingToDownload);
    b->SetStatus(ssWaitingToSend);
    // A time-out enables the timer, as notifications do.
    first.SetStatus(ssSettingPower);
    const TNotifyRecord r = From(first, cardlink::ncTimeout);
    platform::SendMessageTo(timed.WindowHandle(), WM_DEVICE_NOTIFY,
                            reinterpret_cast<uintptr_t>(&r));
    ASSERT_TRUE(timed.SendTimer().Enabled());

    // One step short of the interval, no tick fires.
    clock.Advance(SendTimerInterval - 1);
    platform::ProcessMessages();
    EXPECT_TRUE(timedLog.Trace(*a).empty()) << "not due yet";
    clock.Advance(1);
    // The tick disables the timer and posts a send for the first waiting screen only, which is a
    // because it is listed before b. The second ProcessMessages runs that posted send.
    platform::ProcessMessages();  // the tick posts the send of a
    EXPECT_FALSE(timed.SendTimer().Enabled());
    platform::ProcessMessages();
    // No link opens here: a ends in 0, and its send, ended without a transfer, lets the timer
    // look again. b waited for the next tick.
    EXPECT_EQ(timedLog.Trace(*a), (std::vector<int32_t>{ssBuilding, ssSending, ssPortError}));
    EXPECT_EQ(b->Status(), ssWaitingToSend);
    EXPECT_TRUE(timed.SendTimer().Enabled());
    // The failed send of a re-enabled the timer. One more interval lets the tick pick b, and the
    // second ProcessMessages runs the send it posted.
    clock.Advance(SendTimerInterval);
    platform::ProcessMessages();
    platform::ProcessMessages();
    EXPECT_EQ(timedLog.Trace(*b), (std::vector<int32_t>{ssBuilding, ssSending, ssPortError}));
  }
  SetTimerClock(nullptr);
}

TEST_F(ScreenStatus, ReadBackOfAProgramIsPreviewedOnYes) {
  root.SetCardPrompts(&prompts);
  prompts.Answer = true;
  screen.SetText(Utf8ToGbk("大厅"));
  screen.SetStatus(ssReadingDisplay);
  // The program is 700 bytes with 18 stored at the start, so IsProgramData treats it as a program
  // and asks the preview question.
  Bytes program = Pattern(700, 3);
  platform::StoreU16(program.data(), 18);
  Notify(WithData(From(screen, cardlink::ncDataReceived), program));
  ASSERT_EQ(prompts.Questions.size(), 1u);
  EXPECT_EQ(prompts.Questions[0].Caption, QuestionCaption());
  EXPECT_EQ(prompts.Questions[0].Text, SimulateQuestion(Utf8ToGbk("大厅")));
  EXPECT_EQ(prompts.Previews, 1);
  EXPECT_EQ(prompts.PreviewShowed, program);
  // The preview stream holds the program only while the preview is open and is empty once it
  // closes.
  EXPECT_EQ(StreamContext().PreviewStream().Size(), 0u) << "cleared when the preview closed";
  EXPECT_EQ(log.Entries.size(), 1u) << "no report after the Yes";
  EXPECT_EQ(screen.Status(), ssDisplayRead);
}

TEST_F(ScreenStatus, ReadBackAnsweredNoIsReportedAgainAndNotKept) {
  root.SetCardPrompts(&prompts);
  Bytes program = Pattern(40, 1);
  platform::StoreU16(program.data(), 17);
  // The prompts give no Yes here. There is no preview and nothing is left in the preview stream,
  // and the log gets two entries where a Yes leaves one.
  Notify(WithData(From(screen, cardlink::ncDataReceived), program));
  EXPECT_EQ(prompts.Previews, 0);
  EXPECT_EQ(StreamContext().PreviewStream().Size(), 0u);
  EXPECT_EQ(log.Entries.size(), 2u);
  EXPECT_EQ(log.Trace(screen), (std::vector<int32_t>{ssDisplayRead}));

  // Without prompts every question is a No.
  root.SetCardPrompts(nullptr);
  // {19, 0, 1} is not a program, so the screen ends in ssDataReceived rather than ssDisplayRead.
  Notify(WithData(From(screen, cardlink::ncDataReceived), Bytes{19, 0, 1}));
  EXPECT_EQ(screen.Status(), ssDataReceived);
}

TEST_F(ScreenStatus, OtherDataIsSavedToTheChosenFile) {
  model::test::TTempDir dir;
  root.SetCardPrompts(&prompts);
  prompts.Answer = true;
  prompts.SavePath = platform::GbkPathFromOs(dir.File("card.bin"));
  // Both a one-byte payload and a 3000-byte payload must be written to the chosen file exactly as
  // they arrived.
  for (const Bytes& data : {Bytes{7}, Pattern(3000, 9)}) {
    prompts.Questions.clear();
    log.Entries.clear();
    Notify(WithData(From(screen, cardlink::ncDataReceived), data));
    ASSERT_EQ(prompts.Questions.size(), 1u);
    EXPECT_EQ(prompts.Questions[0].Text, SaveQuestion(screen.Text()));
    std::string saved;
    ASSERT_TRUE(platform::ReadWholeFile(dir.File("card.bin"), saved));
    EXPECT_EQ(Bytes(saved.begin(), saved.end()), data);
    EXPECT_EQ(log.Trace(screen), (std::vector<int32_t>{ssDataReceived}));
    EXPECT_EQ(log.Entries.size(), 1u) << "no report after the Yes";
  }
  // One save dialog is shown for each payload. The first one was given the filter and the "*.*"
  // file name.
  ASSERT_EQ(prompts.SaveDialogs.size(), 2u);
  EXPECT_EQ(prompts.SaveDialogs[0].first, SaveFilter());
  EXPECT_EQ(prompts.SaveDialogs[0].second, "*.*");

  // Cancelled: nothing written, nothing more reported.
  prompts.SavePath.reset();
  log.Entries.clear();
  Notify(WithData(From(screen, cardlink::ncDataReceived), Bytes{1, 2, 3}));
  EXPECT_EQ(log.Entries.size(), 1u);
}

TEST_F(ScreenStatus, AFileThatCannotBeWrittenRaisesAnError) {
  model::test::TTempDir dir;
  root.SetCardPrompts(&prompts);
  prompts.Answer = true;
  // The folder does not exist. The write error comes out of the synchronous SendMessageTo as
  // EFCreateError.
  prompts.SavePath = platform::GbkPathFromOs(dir.File("no/such/folder/x.bin"));
  const Bytes data = {1, 2, 3};
  const TNotifyRecord r = WithData(From(screen, cardlink::ncDataReceived), data);
  EXPECT_THROW(platform::SendMessageTo(root.WindowHandle(), WM_DEVICE_NOTIFY,
                                       reinterpret_cast<uintptr_t>(&r)),
               EFCreateError);
}

TEST_F(ScreenStatus, AnAnswerAfterTheScreenWasDeletedDoesNothing) {
  root.AddScreen("");
  TLEDScreen* second = root.GetScreen(1);
  second->SetAddress(4);
  root.SetCardPrompts(&prompts);
  prompts.Answer = true;
  // A path is ready so that the save dialog would return one if it were reached. The expectations
  // show that it never is.
  prompts.SavePath = "/nonexistent/never-written";
  // The screen is deleted while its question is asked. After the answer, the handler must find the
  // screen gone and do nothing more.
  prompts.WhileAsking = [&] { root.DeleteScreen(1); };
  // Kind 17 is program data, which leads to the preview question. Kind 20 is other data, which
  // leads to the save question. Both paths are checked.
  for (uint16_t kind : {uint16_t(17), uint16_t(20)}) {
    // The previous round deleted the second screen, so it is added again with the same address
    // before the next notification.
    if (!root.GetScreen(1)) root.AddScreen("")->SetAddress(4);
    second = root.GetScreen(1);
    log.Entries.clear();
    Bytes data = Pattern(64, 2);
    platform::StoreU16(data.data(), kind);
    Notify(WithData(From(*second, cardlink::ncDataReceived), data));
    EXPECT_EQ(root.ScreenCount(), 1);
    EXPECT_EQ(log.Entries.size(), 1u) << "only the report before the question";
    EXPECT_EQ(prompts.Previews, 0);
    EXPECT_TRUE(prompts.SaveDialogs.empty());
    EXPECT_EQ(StreamContext().PreviewStream().Size(), 0u);
  }
}
