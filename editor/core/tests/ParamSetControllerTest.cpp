// The card-settings dialog's controller against the simulated card, over loopback UDP and a pty
// that the link opens as COM n, with a fake view that answers every question. The link runs
// with short time constants; the dialog's two timers run on a fake clock and move only when a
// test says so.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/core/ParamSetController.h"
#include "editor/core/tests/Fakes.h"
#include "link/Packet.h"
#include "model/CardLink.h"
#include "model/FormConstructEx.h"
#include "model/LoadMode.h"
#include "model/ScreenStatus.h"
#include "platform/base/AppPaths.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/FilePath.h"
#include "platform/base/GbkText.h"
#include "platform/base/MessageWindow.h"
#include "platform/comm/ComPortNames.h"
#include "tools/cardsim/CardSim.h"

namespace {

namespace fs = std::filesystem;
using namespace editor;
using Bytes = std::vector<uint8_t>;

// Also PumpFor's default and the wait for a simulated transfer. It sits far above the answer
// time-outs the rigs use (150 to 1000 ms), so only a hang ever runs into it.
constexpr int kGenerous = 20000;  // ms; reached only when something is broken
// The one card the simulator holds. Outcome texts show this address as two digits, hence the "=03"
// they end with.
constexpr uint8_t kCard = 3;
// Passed as the controller's LocalTime, together with kStampRandom as its Random. ParamStamp then
// always gives the same stamp, so a block written to the card or a file can be compared byte for
// byte with BuildParamBlock(controls, ParamStamp(kStampTime, kStampRandom)).
const platform::TSystemTime kStampTime{2024, 5, 5, 3, 14, 27, 0, 0};
constexpr uint32_t kStampRandom = 21;

// Converts the UTF-8 literals of the tests to GBK, since the controller's captions, messages and
// dialog texts are compared as GBK bytes.
std::string G(std::string_view utf8) { return platform::Utf8ToGbk(utf8); }

// The progress message shown once establishing the link has given up. The silent-card tests and
// the transfer time-out test wait for it.
const std::string kNoLink = G("无法和控制卡建立通讯，请仔细检查通讯参数是否正确!");

// Both helpers build paths under the fixtures directory that the build defines. LinkFixture climbs
// four levels from it to reach link/tests/fixtures, so it depends on that source layout.
std::string Fixture(const std::string& name) { return std::string(CORVANE_FIXTURES) + "/" + name; }
std::string LinkFixture(const std::string& name) {
  return std::string(CORVANE_FIXTURES) + "/../../../../link/tests/fixtures/" + name;
}

// A failed read is only a non-fatal expectation and gives an empty vector. The comparison that
// follows then fails instead of the test stopping at the read.
Bytes ReadFile(const std::string& path) {
  std::string content;
  EXPECT_TRUE(platform::ReadWholeFile(path, content)) << path;
  return Bytes(content.begin(), content.end());
}

// Messages are processed before `done` is checked, so a condition met after one pass returns at
// once. Waits are capped at 50 ms per round. With a `done` that never holds, it simply pumps for
// `ms` milliseconds, which tests use to show that nothing more arrives.
bool PumpFor(const std::function<bool()>& done, int ms = kGenerous) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    platform::ProcessMessages();
    if (done()) return true;
    // The deadline runs on the real steady clock, not on the rig's TimerClock, so pumping never
    // moves the dialog's timers; only Tick does.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    platform::WaitMessage(int(std::min<int64_t>(left.count(), 50)));
  }
}

// The dialog as a test sees it: the state it was last told, the controls, and scripted answers.
class TFakeView : public TParamSetView {
 public:
  // Keeps the latest state. A progress message is recorded only when it differs from the last one
  // recorded, so Messages holds the sequence of distinct consecutive messages. ModalShows grows on
  // every state that arrives visible and modal, so tests only check that it grew.
  void StateChanged(const TParamSetState& state) override {
    State = state;
    // The first state may carry an empty message, and that empty string is recorded too;
    // SerialLinkAtTheFirstSpeed expects it first.
    if (Messages.empty() || Messages.back() != state.ProgressMessage) Messages.push_back(state.ProgressMessage);
    if (state.ProgressVisible && state.ProgressModal) ++ModalShows;
  }
  // Tests write Link directly to stand for what the user typed. The controller reads it back here,
  // and its Show overwrites it through SetLinkSettings.
  TCardLinkSettings LinkSettings() const override { return Link; }
  void SetLinkSettings(const TCardLinkSettings& link) override { Link = link; }
  TParamControls Controls() const override { return Shown; }
  // Fills counts every time the controller fills the controls, so a test can tell that an import
  // answered No filled nothing.
  void SetControls(const TParamControls& controls) override {
    Shown = controls;
    ++Fills;
  }
  // Stands for a modal dialog: the callback runs inside the controller's call, so whatever it
  // pumps or presses happens before AdjustBrightness returns.
  void RunBrightnessDialog() override {
    ++BrightnessDialogs;
    if (InBrightnessDialog) InBrightnessDialog();
  }

  TParamSetState State;
  std::vector<std::string> Messages;  // the progress window's messages, in order
  int ModalShows = 0;
  TCardLinkSettings Link;
  TParamControls Shown;
  int Fills = 0;
  int BrightnessDialogs = 0;
  std::function<void()> InBrightnessDialog;
};

// The texts of the questions asked, and of the message boxes shown.
std::vector<std::string> Boxes(const test::TFakeDialogs& dialogs, TMessageButtons buttons) {
  // Every box must carry the same caption. Boxes are then filtered by button set, so Asked returns
  // the Yes/No questions and Told the OK messages, each in the order shown.
  std::vector<std::string> texts;
  for (const auto& box : dialogs.Boxes) {
    EXPECT_EQ(box.Caption, G("提示信息"));
    if (box.Buttons == buttons) texts.push_back(box.Text);
  }
  return texts;
}
std::vector<std::string> Asked(const test::TFakeDialogs& d) { return Boxes(d, TMessageButtons::YesNo); }
std::vector<std::string> Told(const test::TFakeDialogs& d) { return Boxes(d, TMessageButtons::Ok); }

cardlink::TLinkTiming Timing(int64_t answerMs) {
  // The rig's answerMs becomes the link's answer time-out. The silent-card tests pick 150 to 400
  // ms so that all their attempts finish well inside kGenerous.
  cardlink::TLinkTiming t;
  t.AnswerTimeoutMs = answerMs;
  t.Retries = 3;
  t.ReceiveIdleMs = 3000;
  t.GapMs = 20;
  t.SerialPauseMs = 1;
  return t;
}

// tUdp talks to the simulator's UDP port on 127.0.0.1. tPty talks to a pseudo-terminal that the
// link opens as a numbered COM port through an environment override.
enum TTransport { tUdp, tPty };

// A card, a manager, a settings file and the dialog, all on the test thread.
class TRig {
 public:
  // Each test gets its own COM number (41 to 46, 50, 51), so the override variable and the port
  // held by one test are its own.
  explicit TRig(TTransport transport, int64_t answerMs = 1000, int comPort = 7)
      : transport_(transport), comPort_(comPort) {
    // Named by process id and test name, and removed before creation, so a stale directory of the
    // same name cannot leak old files into the test.
    dir_ = fs::temp_directory_path() / ("editor-paramset-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ::setenv("CORVANE_PROGRAM_DIR", dir_.c_str(), 1);
    platform::ResetProgramDir();

    // The card is added before the simulator starts listening, so the first frame already finds
    // it.
    Sim.AddCard(kCard);
    std::string error;
    if (transport == tUdp) {
      EXPECT_TRUE(Sim.StartUdp(0, "127.0.0.1", &error)) << error;
    } else {
      EXPECT_TRUE(Sim.StartPty(&error)) << error;
      ::setenv(platform::ComPortOverrideVariable(comPort).c_str(), Sim.PtyPath().c_str(), 1);
    }
    // The dialog is built from references to View, Dialogs, *Manager and *Settings, so these
    // members must outlive it; the destructor resets it first.
    Manager = std::make_unique<cardlink::TLEDManager>(cardlink::CorvaneManagerPolicy(Timing(answerMs)));
    Settings = std::make_unique<platform::TSettingsFile>((dir_ / "Param.ini").string());

    // The fields are comm type index, card address, COM port and card IP. 1 selects the network
    // link, 0 the serial one.
    View.Link = {transport == tUdp ? 1 : 0, kCard, comPort, "127.0.0.1"};
    TParamSetOptions options;
    // Port 0 lets the system pick the dialog's local port. NetworkLinkReadsTheParameters reads the
    // chosen one back from the device record to build the expected texts.
    options.LocalUdpPort = 0;
    options.CardPort = Sim.UdpPort();
    // Timer1 and Timer2 run on this fake clock and move only when Tick advances it.
    options.TimerClock = &TimerClock;
    options.LocalTime = [] { return kStampTime; };
    options.Random = [] { return kStampRandom; };
    Dialog = std::make_unique<TParamSetController>(View, Dialogs, *Manager, *Settings, options);
  }
  ~TRig() {
    // Teardown runs in reverse dependency order: dialog, then manager, then simulator. The
    // environment is restored last, so later tests see no override and the default program
    // directory.
    Dialog.reset();
    Manager.reset();
    Sim.Stop();
    if (transport_ == tPty) ::unsetenv(platform::ComPortOverrideVariable(comPort_).c_str());
    ::unsetenv("CORVANE_PROGRAM_DIR");
    platform::ResetProgramDir();
    fs::remove_all(dir_);
  }

  // Shows the dialog with the rig's link settings and establishes the link.
  void Link() {
    // Show comes first because notifications are ignored while the dialog is hidden. Show also
    // loads stored settings into View.Link, so the rig's settings are written back after it.
    Dialog->Show();
    View.Link = {transport_ == tUdp ? 1 : 0, kCard, comPort_, "127.0.0.1"};
    Dialog->EstablishLink();
    // Buttons become enabled only once the parameter read succeeds, so this waits for a complete
    // link.
    ASSERT_TRUE(PumpFor([&] { return View.State.ButtonsEnabled; })) << View.State.ProgressMessage;
  }
  // Pumps until the outcome panel shows `text`.
  bool WaitOutcome(const std::string& text) {
    // Returns at once if the text is already shown. Tests that expect a text equal to the previous
    // one clear OutcomeText first.
    return PumpFor([&] { return View.State.OutcomeText == text; });
  }
  // Moves the timers' clock one interval on and lets them fire.
  void Tick(int ms) {
    // Advancing the clock does not fire anything by itself. Processing messages afterwards lets a
    // timer that has become due run its tick, and a timer not yet due stays quiet.
    TimerClock.Advance(ms);
    platform::ProcessMessages();
  }
  cardsim::TCardState Card() const { return *Sim.Card(kCard); }
  fs::path Dir() const { return dir_; }

  // Sends the dialog a notification as a link would.
  void Notify(const cardlink::TNotifyRecord& record) {
    // The record's address travels as the message parameter. The tests read the dialog's state
    // right after this call, relying on the message being handled within it.
    platform::SendMessageTo(Dialog->Window(), WM_PARAMSET_NOTIFY, reinterpret_cast<uintptr_t>(&record));
  }

  cardsim::TCardSim Sim{cardsim::TCardSimOptions{.AnswerTimeoutMs = 1000, .Retries = 5}};
  platform::TFakeClock TimerClock;
  TFakeView View;
  test::TFakeDialogs Dialogs;
  std::unique_ptr<cardlink::TLEDManager> Manager;
  std::unique_ptr<platform::TSettingsFile> Settings;
  std::unique_ptr<TParamSetController> Dialog;

 private:
  TTransport transport_;
  int comPort_;
  fs::path dir_;
};

// The controls decoded from the master parameter block, used wherever a test needs realistic
// values typed into the dialog.
TParamControls FixtureControls() { return ControlsFromBlock(ReadFile(Fixture("params_master.bin"))); }

// Tests that run over both links.
class ParamSetLink : public testing::TestWithParam<TTransport> {};
// The third argument names the instances, so each TEST_P runs as .../Udp and .../Pty.
INSTANTIATE_TEST_SUITE_P(Links, ParamSetLink, testing::Values(tUdp, tPty),
                         [](const testing::TestParamInfo<TTransport>& i) { return i.param == tUdp ? "Udp" : "Pty"; });

}  // namespace

// ---- showing, settings ----

TEST(ParamSet, ShowLoadsAndCloseSavesTheLinkSettings) {
  // No link is ever opened here; the simulator only has to exist.
  TRig rig(tUdp);
  // Defaults when nothing is stored.
  rig.Dialog->Show();
  // These are the values shown when Param.ini has no [Param] section yet. A DeviceIndex of -1
  // means no link is open.
  EXPECT_EQ(rig.View.Link, (TCardLinkSettings{0, 0, 1, "192.168.0.99"}));
  EXPECT_EQ(rig.View.State.Caption, G("控制卡设置"));
  EXPECT_FALSE(rig.View.State.ButtonsEnabled);
  EXPECT_EQ(rig.Dialog->DeviceIndex(), -1);
  rig.View.Link = {1, 12, 33, "127.0.0.1"};
  // Close stores the four link fields under [Param] as strings; Show reads them back.
  rig.Dialog->Close();
  EXPECT_EQ(rig.Settings->ReadString("Param", "CommTypeIndex", ""), "1");
  EXPECT_EQ(rig.Settings->ReadString("Param", "CardAddress", ""), "12");
  EXPECT_EQ(rig.Settings->ReadString("Param", "locPort", ""), "33");
  EXPECT_EQ(rig.Settings->ReadString("Param", "CardIPAddress", ""), "127.0.0.1");
  rig.View.Link = {};
  rig.Dialog->Show();
  EXPECT_EQ(rig.View.Link, (TCardLinkSettings{1, 12, 33, "127.0.0.1"}));
  // The IP is read into a 16-byte buffer.
  rig.Settings->WriteString("Param", "CardIPAddress", "1234567890123456789");
  rig.Dialog->Show();
  // A 19-character value comes back as 15 characters: a 16-byte buffer keeps 15 characters plus
  // the terminator.
  EXPECT_EQ(rig.View.Link.CardIPAddress, "123456789012345");
}

TEST(ParamSet, NotificationsAreIgnoredWhileHidden) {
  TRig rig(tUdp);
  cardlink::TNotifyRecord r{};
  r.Code = cardlink::ncReply;
  r.AnsweredKind = cardlink::ckQuery;
  // Sent before Show: the dialog must not react, so the outcome stays empty.
  rig.Notify(r);
  EXPECT_TRUE(rig.View.State.OutcomeText.empty());
  rig.Dialog->Show();
  rig.Notify(r);
  EXPECT_EQ(rig.View.State.OutcomeText, G("显示屏状态正常！"));
  // Codes of 9 and more mean nothing here.
  r.Code = 9;
  r.AnsweredKind = 0;
  rig.Notify(r);
  EXPECT_EQ(rig.View.State.OutcomeText, G("显示屏状态正常！"));
}

// ---- establishing the link ----

TEST(ParamSet, NetworkLinkReadsTheParameters) {
  TRig rig(tUdp);
  // The slave block differs from the master default, so seeing it in the controls proves it came
  // from the card.
  rig.Sim.UpdateCard(kCard, [](cardsim::TCardState& c) {
    const Bytes block = ReadFile(Fixture("params_slave.bin"));
    std::copy(block.begin(), block.end(), c.Params.begin());
  });
  rig.Dialog->Show();
  rig.View.Link = {1, kCard, 1, "127.0.0.1"};
  rig.Dialog->EstablishLink();
  // Checked before any pumping: the read is in flight, with the progress window shown non-modal
  // and naming the chosen local port.
  EXPECT_TRUE(rig.View.State.ProgressVisible);
  EXPECT_FALSE(rig.View.State.ProgressModal);
  EXPECT_EQ(rig.View.State.ProgressCommand, G("建立通讯"));
  const auto* device = rig.Manager->GetDevice(rig.Dialog->DeviceIndex());
  ASSERT_TRUE(device);
  // A network link appears as LinkKind 2 in the device record.
  EXPECT_EQ(device->Record.LinkKind, 2);
  const std::string port = std::to_string(device->Record.LocalPort);
  EXPECT_EQ(rig.View.State.ProgressMessage, G("正在通过端口") + port + G("与控制卡建立连接"));
  EXPECT_EQ(rig.View.State.OperationText, G("读取控制卡参数"));

  ASSERT_TRUE(PumpFor([&] { return rig.View.State.ButtonsEnabled; }));
  EXPECT_EQ(rig.View.State.ProgressMessage, G("读取控制卡参数正常"));
  EXPECT_EQ(rig.View.State.ProgressColour, clParamGreen);
  EXPECT_EQ(rig.View.State.Caption, G("控制卡设置  [ 通讯方式: 网络通讯  本地端口: ") + port + " ]");
  EXPECT_EQ(rig.View.State.OutcomeText, G("读取控制卡参数正常  控制卡地址=03"));
  EXPECT_FALSE(rig.View.State.Error);
  EXPECT_EQ(OutcomeColour(rig.View.State), clParamOutcomeOk);
  EXPECT_EQ(rig.View.Shown, ControlsFromBlock(ReadFile(Fixture("params_slave.bin"))));
  EXPECT_EQ(Bytes(rig.Dialog->Block().begin(), rig.Dialog->Block().end()), ReadFile(Fixture("params_slave.bin")));
  // A search word of 0 means no speed search is pending after the success.
  EXPECT_EQ(rig.Dialog->SearchWord(), 0u);

  // Timer1 closes the progress window two seconds after the success.
  EXPECT_TRUE(rig.Dialog->Timer1Running());
  // At 1999 ms the window is still up; the next millisecond reaches 2000 and Timer1 closes it and
  // stops itself.
  rig.Tick(1999);
  EXPECT_TRUE(rig.View.State.ProgressVisible);
  rig.Tick(1);
  EXPECT_FALSE(rig.View.State.ProgressVisible);
  EXPECT_FALSE(rig.Dialog->Timer1Running());
}

TEST(ParamSet, SerialLinkAtTheFirstSpeed) {
  TRig rig(tPty, 1000, 41);
  rig.Link();
  // The first state the view received carried an empty progress message.
  EXPECT_EQ(rig.View.Messages.front(), "");
  EXPECT_NE(std::find(rig.View.Messages.begin(), rig.View.Messages.end(), G("正在以57600bps与控制卡建立连接")),
            rig.View.Messages.end());
  EXPECT_EQ(rig.View.State.ProgressMessage, G("读取控制卡参数正常，通讯速率为: 57600bps"));
  EXPECT_EQ(rig.View.State.Caption, G("控制卡设置  [ 通讯方式: 串口通讯  通讯速率: 57600bps ]"));
  // One GetParams frame only: the card answered at the first speed tried, 57600 bps.
  EXPECT_EQ(rig.Sim.CountFrames(cardsim::fdIn, cardsim::mkGetParams), 1u);
}

TEST(ParamSet, SpeedSearchFindsANineHundredCardOnTheFifthAttempt) {
  TRig rig(tPty, 400, 42);
  // The first four GetParams frames are dropped, so the fifth attempt, made at the fifth and last
  // speed, is the first to be answered: five frames in all.
  rig.Sim.AddFault({.Action = cardsim::faDrop, .Kind = cardsim::mkGetParams, .Times = 4});
  rig.Link();
  EXPECT_EQ(rig.Sim.CountFrames(cardsim::fdIn, cardsim::mkGetParams), 5u);
  EXPECT_EQ(rig.View.State.Caption, G("控制卡设置  [ 通讯方式: 串口通讯  通讯速率: 9600bs ]"));
  EXPECT_EQ(rig.View.State.ProgressMessage, G("读取控制卡参数正常，通讯速率为: 9600bs"));
  // The speed finally found is stored in the device record with index 0.
  EXPECT_EQ(rig.Manager->GetDevice(rig.Dialog->DeviceIndex())->Record.SpeedIndex, 0);
  // Every speed was tried from the fastest down, each announced.
  for (const char* speed : {"57600bps", "38400bps", "19200bps", "14400", "9600bs"})
    EXPECT_NE(std::find(rig.View.Messages.begin(), rig.View.Messages.end(),
                        std::string(G("正在以")) + speed + G("与控制卡建立连接")),
              rig.View.Messages.end())
        << speed;
  EXPECT_EQ(rig.Dialog->SearchWord(), 0u);
  EXPECT_FALSE(rig.View.State.Error);
  // Reading again names the speed the link runs at, not the search's first one.
  rig.View.State.OutcomeText.clear();
  rig.Dialog->ReadParams();
  ASSERT_TRUE(rig.WaitOutcome(G("读取控制卡参数正常  控制卡地址=03")));
  EXPECT_EQ(rig.View.State.ProgressMessage, G("读取控制卡参数正常，通讯速率为: 9600bs"));
}

TEST(ParamSet, ASilentSerialCardGetsExactlyFiveAttempts) {
  TRig rig(tPty, 200, 43);
  // The test expects every read to go unanswered with Times 0: five attempts, one per speed, then
  // the no-link message.
  rig.Sim.AddFault({.Action = cardsim::faDrop, .Kind = cardsim::mkGetParams, .Times = 0});
  rig.Dialog->Show();
  rig.View.Link = {0, kCard, 43, "127.0.0.1"};
  rig.Dialog->EstablishLink();
  ASSERT_TRUE(PumpFor([&] { return rig.View.State.ProgressMessage == kNoLink; }));
  EXPECT_EQ(rig.View.State.ProgressColour, clParamRed);
  EXPECT_EQ(rig.View.State.Caption, G("控制卡设置"));
  EXPECT_TRUE(rig.View.State.Error);
  EXPECT_EQ(OutcomeColour(rig.View.State), clParamRed);
  EXPECT_EQ(rig.View.State.OutcomeText, G("读取控制卡参数命令执行超时  控制卡地址=03"));
  EXPECT_FALSE(rig.View.State.ButtonsEnabled);
  // No sixth attempt follows.
  PumpFor([] { return false; }, 600);
  EXPECT_EQ(rig.Sim.CountFrames(cardsim::fdIn, cardsim::mkGetParams), 5u);
}

TEST(ParamSet, ASilentNetworkCardGetsNineReads) {
  TRig rig(tUdp, 150);
  rig.Sim.AddFault({.Action = cardsim::faDrop, .Kind = cardsim::mkGetParams, .Times = 0});
  rig.Dialog->Show();
  rig.View.Link = {1, kCard, 1, "127.0.0.1"};
  rig.Dialog->EstablishLink();
  ASSERT_TRUE(PumpFor([&] { return rig.View.State.ProgressMessage == kNoLink; }));
  // One first read plus eight re-reads, the nine frames counted below.
  EXPECT_EQ(rig.Dialog->RetryCount(), 8);
  // 400 ms exceeds the 150 ms answer time-out, so a tenth read would have been sent by then.
  PumpFor([] { return false; }, 400);
  EXPECT_EQ(rig.Sim.CountFrames(cardsim::fdIn, cardsim::mkGetParams), 9u);
  EXPECT_EQ(rig.View.State.OutcomeText, G("读取控制卡参数命令执行超时  控制卡地址=03"));
}

TEST(ParamSet, ABusyPortIsReported) {
  TRig rig(tPty, 1000, 44);
  // Another program holds the port.
  cardlink::TLEDManager other(cardlink::CorvaneManagerPolicy(Timing(1000)));
  cardlink::TDeviceRecord record;
  record.ComPort = 44;
  platform::TMessageWindow window([](uint32_t, uintptr_t, intptr_t) { return intptr_t(0); });
  ASSERT_GE(other.OpenDevice(record, 1, window.Handle(), 0x401), 0);
  rig.Dialog->Show();
  rig.View.Link = {0, kCard, 44, "127.0.0.1"};
  rig.Dialog->EstablishLink();
  EXPECT_EQ(rig.View.State.ProgressMessage, G("无法打开串口44,请检查是否被其他程序占用"));
  EXPECT_EQ(rig.View.State.ProgressColour, clParamRed);
  EXPECT_EQ(rig.Dialog->DeviceIndex(), -1);
}

// ---- typed addresses ----

// What the IP fields take, and what each keeps of a refused text: the last address it held.
struct TTypedIp {
  // Taken says whether the field accepts the text.
  const char* Typed;
  bool Taken;
};
// Refused: an octet above 255, three or five parts, a name, an empty text, an octet with a leading
// zero, trailing junk. Accepted: a plain address, the all-zero address, and an address with spaces
// around it, which is kept trimmed.
const TTypedIp kTypedIps[] = {
    {"999.1.1.1", false},  {"10.0.0.1", true},     {"127.0.0.256", false}, {"1.2.3", false},
    {"1.2.3.4.5", false},  {"card.local", false},  {"", false},            {"010.0.0.1", false},
    {" 10.0.0.2 ", true},  {"1.2.3.4x", false},    {"0.0.0.0", true},
};

// The text as the field keeps it once taken.
std::string Kept(std::string_view typed) {
  while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  return std::string(typed);
}

// A refusal must show exactly one OK box whose text names the field's caption and quotes the typed
// text in full between the message's quotation marks.
void ExpectRefusal(const test::TFakeDialogs& dialogs, const char* field, const char* typed) {
  const std::vector<std::string> told = Told(dialogs);
  ASSERT_EQ(told.size(), 1u) << typed;
  EXPECT_NE(told[0].find(G(field)), std::string::npos) << "the message names the field";
  EXPECT_NE(told[0].find(G(std::string("“") + typed + "”")), std::string::npos) << typed;
}

TEST(ParamSet, TheCardIpTakesOnlyAnAddress) {
  TRig rig(tUdp);
  rig.Dialog->Show();
  // Tracks the last accepted address, which every refusal must put back into the field.
  std::string shown = rig.View.Link.CardIPAddress;
  for (const TTypedIp& c : kTypedIps) {
    rig.Dialogs.Boxes.clear();
    rig.View.Link.CardIPAddress = c.Typed;
    EXPECT_EQ(rig.Dialog->CardIpEdited(), c.Taken) << c.Typed;
    if (c.Taken) {
      EXPECT_TRUE(rig.Dialogs.Boxes.empty()) << c.Typed;
      shown = Kept(c.Typed);
    } else {
      EXPECT_EQ(rig.View.Link.CardIPAddress, shown) << c.Typed;
      ExpectRefusal(rig.Dialogs, "IP地址", c.Typed);
    }
  }
}

// "建立通讯" with an address that is none: no link opens and nothing goes to any card; the
// field shows the last address again, and that is what the dialog keeps when it closes.
TEST(ParamSet, ALinkToAnIpThatIsNoAddressIsNeverOpened) {
  TRig rig(tUdp);
  rig.Dialog->Show();
  rig.View.Link = {1, kCard, 7, "127.0.0.1"};
  ASSERT_TRUE(rig.Dialog->CardIpEdited());
  rig.View.Link.CardIPAddress = "999.0.0.1";
  rig.Dialog->EstablishLink();
  EXPECT_EQ(rig.Dialog->DeviceIndex(), -1);
  // The manager holds no device at all: the check ran before any link was opened.
  EXPECT_EQ(rig.Manager->DeviceCount(), 0u);
  EXPECT_EQ(rig.View.Link.CardIPAddress, "127.0.0.1");
  ExpectRefusal(rig.Dialogs, "IP地址", "999.0.0.1");
  // Typed but never checked: Close must save the address last accepted, not this text.
  rig.View.Link.CardIPAddress = "1.2.3.999";
  rig.Dialog->Close();
  EXPECT_EQ(rig.Settings->ReadString("Param", "CardIPAddress", ""), "127.0.0.1");
  // Not a single frame reached the simulator during the whole test.
  EXPECT_TRUE(rig.Sim.Frames().empty());
}

TEST(ParamSet, TheParametersIpFieldsTakeOnlyAddresses) {
  TRig rig(tUdp);
  rig.Link();
  // Pointers to members pair each field with its caption, so one loop checks all four fields
  // against every typed case.
  const std::pair<std::string TParamControls::*, const char*> fields[] = {
      {&TParamControls::IPAddress, "IP地址"},
      {&TParamControls::RemoteHost, "远程IP地址"},
      {&TParamControls::GateIP, "网关IP地址"},
      {&TParamControls::IPMask, "子网掩码"}};
  for (const auto& [field, caption] : fields) {
    // Starts from the value the card's parameter read filled in.
    std::string shown = rig.View.Shown.*field;
    for (const TTypedIp& c : kTypedIps) {
      rig.Dialogs.Boxes.clear();
      rig.View.Shown.*field = c.Typed;
      EXPECT_EQ(rig.Dialog->ParamIpsEdited(), c.Taken) << caption << " " << c.Typed;
      if (c.Taken) {
        shown = Kept(c.Typed);
      } else {
        EXPECT_EQ(rig.View.Shown.*field, shown) << caption << " " << c.Typed;
        ExpectRefusal(rig.Dialogs, caption, c.Typed);
      }
    }
  }
  // "设置参数" and "导出设置" with an address that is none: nothing is asked, sent or written.
  rig.View.Shown.GateIP = "192.168.0.256";
  rig.Dialogs.Boxes.clear();
  rig.Dialog->SetParams();
  // Set again because SetParams' refusal put the last accepted address back.
  rig.View.Shown.GateIP = "192.168.0.256";
  rig.Dialog->ExportParams();
  EXPECT_TRUE(Asked(rig.Dialogs).empty());
  EXPECT_TRUE(rig.Dialogs.FileRequests.empty());
  // One refusal per command; neither got as far as a question or a file dialog.
  EXPECT_EQ(Told(rig.Dialogs).size(), 2u);
  EXPECT_EQ(rig.Sim.CountFrames(cardsim::fdIn, 8), 0u);
}

// ---- commands ----

TEST_P(ParamSetLink, SetParametersWritesTheDialogsBlock) {
  // COM50 serves the pty instance; the UDP instance does not use the port number.
  TRig rig(GetParam(), 1000, 50);
  rig.Link();
  rig.View.Shown = FixtureControls();
  // Answered No: the controller asks and then does nothing, so Timer2 never starts.
  rig.Dialogs.Answers = {TMessageAnswer::No};
  rig.Dialog->SetParams();
  EXPECT_EQ(Asked(rig.Dialogs).back(), G("不正确的参数会导致控制卡输出错误，您确定需要重新设置控制卡参数吗?"));
  EXPECT_FALSE(rig.Dialog->Timer2Running());

  rig.Dialogs.Answers = {TMessageAnswer::Yes};
  // Recorded before the press so the modal progress window's appearance can be seen as growth.
  const int modalShows = rig.View.ModalShows;
  rig.Dialog->SetParams();
  EXPECT_EQ(rig.View.State.OperationText, G("设置控制卡参数"));
  EXPECT_EQ(rig.View.State.ProgressCommand, G("设置控制卡参数"));
  EXPECT_EQ(rig.View.State.ProgressMessage, G("正在等待应答，此期间绝对不能断开控制卡电源!"));
  EXPECT_TRUE(rig.View.State.ProgressModal);
  EXPECT_GT(rig.View.ModalShows, modalShows);
  EXPECT_FALSE(rig.View.State.ButtonsEnabled);
  EXPECT_TRUE(rig.Dialog->Timer2Running());
  // While Timer2 waits for the card, the progress window refuses to close.
  EXPECT_FALSE(rig.Dialog->ProgressCloseQuery()) << "no closing while waiting";
  EXPECT_TRUE(rig.View.State.ProgressVisible);

  ASSERT_TRUE(rig.WaitOutcome(G("控制卡参数设置成功！")));
  const auto card = rig.Card();
  EXPECT_EQ(Bytes(card.Params.begin(), card.Params.end()),
            Bytes(rig.Dialog->Block().begin(), rig.Dialog->Block().end()));
  // The card received exactly the dialog's block, and that block is the fixture's controls with
  // the fixed stamp.
  EXPECT_EQ(rig.Dialog->Block(), BuildParamBlock(FixtureControls(), ParamStamp(kStampTime, kStampRandom)));
  EXPECT_EQ(rig.View.State.ProgressMessage, G("控制卡参数设置成功！"));
  EXPECT_EQ(rig.View.State.ProgressColour, clParamGreen);
  EXPECT_TRUE(rig.View.State.ButtonsEnabled);
  // On success Timer2 stops and Timer1 takes over, and the progress window may close again.
  EXPECT_FALSE(rig.Dialog->Timer2Running());
  EXPECT_TRUE(rig.Dialog->Timer1Running());
  EXPECT_TRUE(rig.Dialog->ProgressCloseQuery());
  EXPECT_FALSE(rig.View.State.ProgressVisible);
}

TEST_P(ParamSetLink, CommandsAndTheirTexts) {
  TRig rig(GetParam(), 1000, 50);
  rig.Link();
  // Used by the cases that call the manager directly, bypassing the dialog's buttons; the dialog
  // still shows the answer.
  const int port = rig.Sim.UdpPort();
  struct Case {
    const char* Name;
    std::function<void()> Press;
    std::string Operation;
    std::string Message;
    std::string Outcome;  // the message when empty
    std::function<void()> Check;
  };
  // The cases run in order and build on each other: power is read after it is switched, and
  // brightness 3 is read after it is set.
  const std::vector<Case> cases = {
      {"query", [&] { rig.Dialog->QueryStatus(); }, G("查询控制卡状态"), G("显示屏状态正常！"), "", nullptr},
      {"clock", [&] { rig.Dialog->AdjustTime(); }, G("校正控制卡时钟"), G("控制卡时钟已校正为计算机时间"), "",
       [&] { EXPECT_TRUE(rig.Card().Clock); }},
      {"power off", [&] { rig.Dialog->PowerOff(); }, G("关闭显示屏电源"), G("显示屏电源已关闭"), "",
       [&] { EXPECT_EQ(rig.Card().Power, 0u); }},
      // A card whose power is off reads as off: the state is the answer's number, not its status.
      {"read power", [&] { rig.Manager->GetPower(rig.Dialog->DeviceIndex(), kCard, port, "127.0.0.1"); },
       G("关闭显示屏电源"), G("显示屏电源已关闭"), "", nullptr},
      {"power on", [&] { rig.Dialog->PowerOn(); }, G("打开显示屏电源"), G("显示屏电源已打开"), "",
       [&] { EXPECT_EQ(rig.Card().Power, 1u); }},
      {"read power on", [&] { rig.Manager->GetPower(rig.Dialog->DeviceIndex(), kCard, port, "127.0.0.1"); },
       G("打开显示屏电源"), G("显示屏电源已打开"), "", nullptr},
      {"set brightness", [&] { rig.Dialog->BrightnessAdjust(3); }, G("调节显示屏亮度"),
       G("显示屏亮度已校正，当前亮度为：3"), "", [&] { EXPECT_EQ(rig.Card().Brightness, 3u); }},
      {"read brightness", [&] { rig.Dialog->BrightnessRead(); }, G("读取显示屏亮度"), G("显示屏当前亮度为：3"), "",
       [&] { EXPECT_EQ(rig.View.State.BrightnessValue, 3); }},
      {"read parameters", [&] { rig.Dialog->ReadParams(); }, G("读取控制卡参数"),
       GetParam() == tUdp ? G("读取控制卡参数正常") : G("读取控制卡参数正常，通讯速率为: 57600bps"),
       G("读取控制卡参数正常  控制卡地址=03"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Cleared so that WaitOutcome waits for this command's answer even when it repeats the
    // previous text, as "read power" repeats "power off".
    rig.View.State.OutcomeText.clear();
    c.Press();
    EXPECT_EQ(rig.View.State.OperationText, c.Operation);
    const std::string outcome = c.Outcome.empty() ? c.Message : c.Outcome;
    ASSERT_TRUE(rig.WaitOutcome(outcome));
    EXPECT_EQ(rig.View.State.ProgressMessage, c.Message);
    if (c.Check) c.Check();
  }
}

TEST_P(ParamSetLink, AutomaticModeRefusals) {
  TRig rig(GetParam(), 1000, 50);
  rig.Link();
  // With the card in automatic mode, both the power switch and the brightness change are refused,
  // and the card's power stays 1.
  rig.Sim.SetAutomatic(kCard, true, true);
  rig.Dialog->PowerOff();
  ASSERT_TRUE(rig.WaitOutcome(G("目前处于自动电源管理状态，不能手动开关电源!")));
  EXPECT_EQ(rig.View.State.ProgressMessage, G("目前处于自动电源管理状态，不能手动开关电源!"));
  EXPECT_EQ(rig.Card().Power, 1u);
  rig.Dialog->BrightnessAdjust(1);
  ASSERT_TRUE(rig.WaitOutcome(G("处于自动亮度调节模式，不能手动调节亮度")));
  // Outcome text and progress message differ here by the trailing "!"; each is checked as it
  // stands.
  EXPECT_EQ(rig.View.State.ProgressMessage, G("处于自动亮度调节模式，不能手动调节亮度!"));
}

TEST(ParamSet, BrightnessDialogReadsFirstAndShowsTheValue) {
  TRig rig(tUdp);
  rig.Link();
  // Set on the card directly, so the 6 can only reach the dialog through the read that
  // AdjustBrightness starts.
  rig.Sim.UpdateCard(kCard, [](cardsim::TCardState& c) { c.Brightness = 6; });
  rig.View.InBrightnessDialog = [&] {
    // Modal: notifications keep arriving while it is open.
    ASSERT_TRUE(PumpFor([&] { return rig.View.State.BrightnessValue == 6; }));
    EXPECT_EQ(rig.View.State.OperationText, G("读取显示屏亮度"));
    rig.Dialog->BrightnessAdjust(2);
    ASSERT_TRUE(rig.WaitOutcome(G("显示屏亮度已校正，当前亮度为：2")));
  };
  rig.Dialog->AdjustBrightness();
  EXPECT_EQ(rig.View.BrightnessDialogs, 1);
  // The adjustment made inside the dialog reached the card.
  EXPECT_EQ(rig.Card().Brightness, 2u);
}

// ---- transfers ----

TEST_P(ParamSetLink, FirmwareArrivesWhole) {
  for (const char* name : {"good", "blocks4"}) {
    SCOPED_TRACE(name);
    // A fresh rig per fixture, so the second transfer starts from a new link and a new simulator.
    TRig rig(GetParam(), 1000, 51);
    rig.Link();
    // The fake file dialog returns these paths in turn; an empty list stands for a cancelled
    // dialog.
    rig.Dialogs.Files = {platform::GbkPathFromOs(LinkFixture(std::string(name) + ".Bin"))};
    rig.Dialog->UpdateFirmware();
    EXPECT_EQ(rig.Dialogs.FileRequests.back().Title, G("请选择控制卡操作系统文件"));
    EXPECT_EQ(rig.Dialogs.FileRequests.back().Filter, G("二进制文件|*.Bin"));
    EXPECT_EQ(rig.View.State.OperationText, G("更新控制卡操作系统"));
    EXPECT_EQ(rig.View.State.ProgressCommand, G("更新控制卡操作系统"));
    EXPECT_EQ(rig.View.State.ProgressMessage, G("正在传输数据......"));
    EXPECT_TRUE(rig.View.State.ProgressModal);
    EXPECT_FALSE(rig.View.State.ButtonsEnabled);
    ASSERT_TRUE(rig.WaitOutcome(G("程序下载成功！")));
    const auto transfer = rig.Sim.WaitForTransfer(std::chrono::milliseconds(kGenerous));
    ASSERT_TRUE(transfer);
    const Bytes expected = ReadFile(LinkFixture(std::string(name) + ".expected"));
    // The card receives a 12-byte header and then the expected payload. For a payload of N bytes
    // the header holds u16 19, u16 0, a u32 total of N + 12, and a u32 0.
    ASSERT_EQ(transfer->Data.size(), expected.size() + 12);
    EXPECT_EQ(platform::LoadU16(transfer->Data.data()), 19);
    EXPECT_EQ(platform::LoadU16(transfer->Data.data() + 2), 0);
    EXPECT_EQ(platform::LoadU32(transfer->Data.data() + 4), expected.size() + 12);
    EXPECT_EQ(platform::LoadU32(transfer->Data.data() + 8), 0u);
    EXPECT_EQ(Bytes(transfer->Data.begin() + 12, transfer->Data.end()), expected);
    // Sent, then waiting for the card's message.
    EXPECT_NE(
        std::find(rig.View.Messages.begin(), rig.View.Messages.end(), G("正在等待应答，此期间绝对不能断开控制卡电源!")),
        rig.View.Messages.end());
    EXPECT_TRUE(rig.View.State.ButtonsEnabled);
    EXPECT_TRUE(rig.Dialog->Timer1Running());
  }
}

TEST(ParamSet, ABadFirmwareFileIsRefusedBeforeAnythingIsSent) {
  TRig rig(tUdp);
  rig.Link();
  // A corrupt image is refused with a single OK box.
  rig.Dialogs.Files = {platform::GbkPathFromOs(LinkFixture("badcrc_block2.Bin"))};
  rig.Dialog->UpdateFirmware();
  ASSERT_EQ(Told(rig.Dialogs).size(), 1u);
  EXPECT_EQ(Told(rig.Dialogs)[0], G("您所选择的文件不是控制卡操作系统文件，请检查文件是否损坏!"));
  // A cancelled dialog does nothing at all.
  rig.Dialogs.Files.clear();
  rig.Dialog->UpdateFirmware();
  EXPECT_EQ(Told(rig.Dialogs).size(), 1u);
  PumpFor([] { return false; }, 200);
  // After 200 ms of pumping, no transfer has started for either attempt.
  EXPECT_EQ(rig.Sim.CountFrames(cardsim::fdIn, cardsim::mkStart), 0u);
}

TEST_P(ParamSetLink, FontFiles) {
  TRig rig(GetParam(), 1000, 50);
  rig.Link();
  const std::string fifo = (rig.Dir() / "fifo.Dat").string();
  // A named pipe is offered as a third bad file; it must meet the same refusal as the two
  // malformed fixtures.
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  for (const std::string& bad : {Fixture("ee01.Dat"), Fixture("one.Dat"), fifo}) {
    rig.Dialogs.Files = {platform::GbkPathFromOs(bad)};
    rig.Dialog->DownloadFonts();
    ASSERT_FALSE(Told(rig.Dialogs).empty()) << bad;
    EXPECT_EQ(Told(rig.Dialogs).back(), G("所选择文件不是字库文件,请重新选择!"));
  }
  EXPECT_EQ(Told(rig.Dialogs).size(), 3u);
  EXPECT_EQ(rig.Dialogs.FileRequests.back().Filter, G("字库文件|*.Dat"));
  // The default name is upper case, while the filter is lower case.
  EXPECT_EQ(rig.Dialogs.FileRequests.back().FileName, "*.DAT");
  PumpFor([] { return false; }, 200);
  EXPECT_EQ(rig.Sim.CountFrames(cardsim::fdIn, cardsim::mkStart), 0u);

  rig.Dialogs.Files = {platform::GbkPathFromOs(Fixture("good.Dat"))};
  rig.Dialog->DownloadFonts();
  EXPECT_EQ(rig.View.State.OperationText, G("下载内置字库"));
  EXPECT_EQ(rig.View.State.ProgressCommand, G("更新控制卡内置字库"));
  ASSERT_TRUE(rig.WaitOutcome(G("字库下载成功！")));
  const auto transfer = rig.Sim.WaitForTransfer(std::chrono::milliseconds(kGenerous));
  ASSERT_TRUE(transfer);
  const Bytes font = ReadFile(Fixture("good.Dat"));
  // Font transfers use the same 12-byte header as firmware, with kind 20 and the last four header
  // bytes zero.
  EXPECT_EQ(platform::LoadU16(transfer->Data.data()), 20);
  EXPECT_EQ(platform::LoadU32(transfer->Data.data() + 4), font.size() + 12);
  EXPECT_EQ(Bytes(transfer->Data.begin() + 12, transfer->Data.end()), font);
  EXPECT_EQ(Bytes(transfer->Data.begin() + 8, transfer->Data.begin() + 12), Bytes(4, 0));
}

// Each operation clears the outcome of the one before as it starts, colour and all: a font set
// sent, then a file refused, shows the refusal; the next query shows nothing until the card
// answers, and then in green.
TEST(ParamSet, TheStatusLineNeverShowsAnEarlierOutcome) {
  TRig rig(tUdp);
  rig.Link();
  rig.Dialogs.Files = {platform::GbkPathFromOs(Fixture("good.Dat"))};
  rig.Dialog->DownloadFonts();
  ASSERT_TRUE(rig.WaitOutcome(G("字库下载成功！")));

  struct TCase {
    const char* Name;
    std::function<void()> Press;
    std::string Operation, Refusal;
  } cases[] = {
      {"font set", [&] { rig.Dialog->DownloadFonts(); }, G("下载内置字库"), G("所选择文件不是字库文件,请重新选择!")},
      {"firmware", [&] { rig.Dialog->UpdateFirmware(); }, G("更新控制卡操作系统"),
       G("您所选择的文件不是控制卡操作系统文件，请检查文件是否损坏!")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The same unsuitable file is refused both as a font set and as a firmware image, each time
    // replacing the earlier success.
    rig.Dialogs.Files = {platform::GbkPathFromOs(Fixture("ee01.Dat"))};
    c.Press();
    EXPECT_EQ(Told(rig.Dialogs).back(), c.Refusal);
    EXPECT_EQ(rig.View.State.OperationText, c.Operation);
    EXPECT_EQ(rig.View.State.OutcomeText, c.Refusal);
    EXPECT_TRUE(rig.View.State.Error);
  }

  rig.Dialog->QueryStatus();
  EXPECT_EQ(rig.View.State.OperationText, G("查询控制卡状态"));
  // Empty right after the press: the refusal before it is cleared as the query starts, before any
  // answer.
  EXPECT_EQ(rig.View.State.OutcomeText, "");
  ASSERT_TRUE(rig.WaitOutcome(G("显示屏状态正常！")));
  EXPECT_FALSE(rig.View.State.Error);
}

TEST_P(ParamSetLink, ACardMessageOfFailure) {
  TRig rig(GetParam(), 1000, 50);
  rig.Link();
  // An unsolicited card message with no command behind it. This value leads to a failure outcome
  // in red with the buttons enabled.
  rig.Sim.SendCardMessage(kCard, 0x20001);
  ASSERT_TRUE(rig.WaitOutcome(G("字库下载失败，请重新下载！")));
  EXPECT_TRUE(rig.View.State.Error);
  EXPECT_EQ(rig.View.State.ProgressColour, clParamRed);
  EXPECT_TRUE(rig.View.State.ButtonsEnabled);
  // A message of another kind changes no text.
  rig.Sim.SendCardMessage(kCard, 0x10005);
  rig.Sim.SendCardMessage(kCard, 0x10001);
  ASSERT_TRUE(rig.WaitOutcome(G("程序下载成功！")));
  EXPECT_FALSE(rig.View.State.Error);
}

TEST_P(ParamSetLink, ReceivedDataGoesToDebugDat) {
  TRig rig(GetParam(), 1000, 50);
  rig.Link();
  // The pattern (i * 13 + 5) mod 256 over 1700 bytes makes any dropped, repeated or reordered
  // chunk change the file.
  Bytes data(1700);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13 + 5);
  const int id = rig.Sim.Push(kCard, data);
  ASSERT_GE(id, 0);
  ASSERT_TRUE(rig.WaitOutcome(G("数据接收完成")));
  // The received data is written to Debug.dat in the program directory, which the rig pointed at
  // its own folder.
  EXPECT_EQ(ReadFile(rig.Dir() / "Debug.dat"), data);
}

// ---- timers ----

TEST(ParamSet, TheWaitEndsAfterTwoHundredTicks) {
  TRig rig(tUdp);
  rig.Dialog->Show();
  rig.Dialogs.Answers = {TMessageAnswer::Yes};
  // Timer2 starts because the question was answered Yes, even though no link exists.
  rig.Dialog->SetParams();  // no link: nothing will ever answer
  ASSERT_TRUE(rig.Dialog->Timer2Running());
  rig.Tick(600);
  // One 600 ms tick leaves the panel colour; the second shows red.
  EXPECT_EQ(rig.View.State.ProgressColour, clParamPanelFace);
  rig.Tick(600);
  EXPECT_EQ(rig.View.State.ProgressColour, clParamRed);
  for (int i = 2; i < 200; ++i) rig.Tick(600);
  // 200 ticks of 600 ms, 120 s on the fake clock, still show no box; the 201st gives up.
  EXPECT_EQ(rig.Dialog->Timer2Ticks(), 200);
  EXPECT_TRUE(Told(rig.Dialogs).empty());
  EXPECT_TRUE(rig.View.State.ProgressVisible);
  rig.Tick(600);
  ASSERT_EQ(Told(rig.Dialogs).size(), 1u);
  EXPECT_EQ(Told(rig.Dialogs)[0], G("控制卡无应答，请检查控制卡！"));
  EXPECT_FALSE(rig.View.State.ProgressVisible);
  EXPECT_FALSE(rig.Dialog->Timer2Running());
  // Giving up hides the progress window, stops Timer2, resets its count to 0 and enables the
  // buttons again.
  EXPECT_EQ(rig.Dialog->Timer2Ticks(), 0);
  EXPECT_TRUE(rig.View.State.ButtonsEnabled);
}

// ---- notifications a card cannot easily produce ----

TEST(ParamSet, AShortParameterAnswerFillsWhatCame) {
  TRig rig(tUdp);
  rig.Dialog->Show();
  const Bytes full = ReadFile(Fixture("params_master.bin"));
  // The answer ends after 40 bytes; what follows in memory must not be read.
  Bytes payload(full.begin(), full.begin() + 40);
  payload.resize(112, 0xCC);
  cardlink::TNotifyRecord r{};
  r.Code = cardlink::ncReply;
  r.AnsweredKind = cardlink::ckReadParams;
  r.Status = 1;
  r.Length = 40;
  r.Data = payload.data();
  r.Device.LinkKind = 2;
  rig.Notify(r);
  Bytes expected(full.begin(), full.begin() + 40);
  expected.resize(112, 0);
  EXPECT_EQ(Bytes(rig.Dialog->Block().begin(), rig.Dialog->Block().end()), expected);
  EXPECT_EQ(rig.View.Shown, ControlsFromBlock(expected));
}

TEST(ParamSet, ATransferTimeOutIsNoParameterRead) {
  TRig rig(tUdp);
  rig.Dialog->Show();
  cardlink::TNotifyRecord r{};
  // A zeroed record has no Data, which the controller treats as a transfer's time-out: no retry,
  // and the outcome names CardAddress as 07.
  r.Code = cardlink::ncTimeout;
  r.CardAddress = 7;
  rig.View.State.OperationText = "";
  rig.Notify(r);  // no data: a transfer's time-out
  EXPECT_EQ(rig.View.State.ProgressMessage, kNoLink);
  EXPECT_EQ(rig.Dialog->RetryCount(), 0);
  EXPECT_EQ(rig.View.State.OutcomeText, G("命令执行超时  控制卡地址=07"));
  EXPECT_TRUE(rig.View.State.Error);

  // A parameter read that timed out is read again, up to eight times, and nothing else shows.
  Bytes command(8, 0);
  // Data whose first u16 is ckReadParams marks a timed-out parameter read. It is retried silently:
  // RetryCount rises and only the operation text changes.
  platform::StoreU16(command.data(), cardlink::ckReadParams);
  r.Data = command.data();
  TParamSetState before = rig.Dialog->State();
  rig.Notify(r);
  EXPECT_EQ(rig.Dialog->RetryCount(), 1);
  before.OperationText = G("读取控制卡参数");
  const TParamSetState& after = rig.Dialog->State();
  EXPECT_EQ(after.OperationText, before.OperationText);
  EXPECT_EQ(after.OutcomeText, before.OutcomeText);
  EXPECT_EQ(after.ProgressMessage, before.ProgressMessage);
  EXPECT_EQ(after.Error, before.Error);
}

// ---- parameter files ----

TEST(ParamSet, ExportThenImportGivesTheSameControls) {
  TRig rig(tUdp);
  rig.Dialog->Show();
  const TParamControls controls = FixtureControls();
  rig.View.Shown = controls;
  // Exported as card.one.pam: the part after the last dot is replaced by .pam, and the rest of the
  // name is kept.
  rig.Dialogs.Files = {platform::GbkPathFromOs((rig.Dir() / "card.one.txt").string())};
  rig.Dialog->ExportParams();
  EXPECT_EQ(rig.Dialogs.FileRequests.back().Title, G("请输入要保存的参数文件名"));
  EXPECT_EQ(rig.Dialogs.FileRequests.back().Filter, G("参数文件|*.pam"));
  EXPECT_EQ(rig.Dialogs.FileRequests.back().FileName, "*.pam");
  const fs::path saved = rig.Dir() / "card.one.pam";
  ASSERT_TRUE(fs::exists(saved));
  const Bytes bytes = ReadFile(saved);
  // A parameter file is the bare 112-byte block, stamped like a block sent to a card.
  ASSERT_EQ(bytes.size(), 112u);
  const TParamBlock expected = BuildParamBlock(controls, ParamStamp(kStampTime, kStampRandom));
  EXPECT_EQ(bytes, Bytes(expected.begin(), expected.end()));

  rig.View.Shown = TParamControls{};
  // Import first asks whether to overwrite the current settings; Yes lets it read the file.
  rig.Dialogs.Answers = {TMessageAnswer::Yes};
  rig.Dialogs.Files = {platform::GbkPathFromOs(saved.string())};
  rig.Dialog->ImportParams();
  EXPECT_EQ(Asked(rig.Dialogs).back(), G("引入参数将覆盖当前参数设置，是否引入(Y/N)?"));
  EXPECT_EQ(rig.Dialogs.FileRequests.back().Title, G("请选择要打开的参数文件名"));
  EXPECT_EQ(rig.View.Shown, controls);

  // An upper-case extension is kept.
  rig.Dialogs.Files = {platform::GbkPathFromOs((rig.Dir() / "B.PAM").string())};
  rig.Dialog->ExportParams();
  EXPECT_TRUE(fs::exists(rig.Dir() / "B.PAM"));
  EXPECT_FALSE(fs::exists(rig.Dir() / "B.PAM.pam"));
}

TEST(ParamSet, AShortFileReplacesOnlyItsLength) {
  TRig rig(tUdp);
  rig.Dialog->Show();
  // Two imports follow, each answered Yes.
  rig.Dialogs.Answers = {TMessageAnswer::Yes, TMessageAnswer::Yes};
  rig.Dialogs.Files = {platform::GbkPathFromOs(Fixture("params_master.bin"))};
  rig.Dialog->ImportParams();
  const Bytes master = ReadFile(Fixture("params_master.bin"));
  const Bytes slave = ReadFile(Fixture("params_slave.bin"));
  const std::string part = (rig.Dir() / "part.pam").string();
  // Only 40 bytes of the slave block are written. The expected block is therefore slave bytes 0 to
  // 39 followed by master bytes 40 to 111.
  ASSERT_TRUE(platform::SaveFileAtomic(part, slave.data(), 40));
  rig.Dialogs.Files = {platform::GbkPathFromOs(part)};
  rig.Dialog->ImportParams();
  Bytes expected(slave.begin(), slave.begin() + 40);
  expected.insert(expected.end(), master.begin() + 40, master.end());
  EXPECT_EQ(Bytes(rig.Dialog->Block().begin(), rig.Dialog->Block().end()), expected);
  EXPECT_EQ(rig.View.Shown, ControlsFromBlock(expected));
  // Answered No: nothing is read.
  rig.Dialogs.Answers = {TMessageAnswer::No};
  rig.Dialogs.Files = {platform::GbkPathFromOs(Fixture("params_alone.bin"))};
  const int fills = rig.View.Fills;
  rig.Dialog->ImportParams();
  // Fills is unchanged: after No, the controls were not filled again.
  EXPECT_EQ(rig.View.Fills, fills);
}

TEST(ParamSet, AnExistingFileIsKeptUnlessOverwritingIsAllowed) {
  TRig rig(tUdp);
  rig.Dialog->Show();
  rig.View.Shown = FixtureControls();
  const fs::path path = rig.Dir() / "old.pam";
  // 112 bytes of 0x5A, which no exported block equals, so any overwrite is visible.
  const Bytes old(112, 0x5A);
  ASSERT_TRUE(platform::SaveFileAtomic(path.string(), old.data(), old.size()));
  rig.Dialogs.Files = {platform::GbkPathFromOs(path.string())};
  rig.Dialogs.Answers = {TMessageAnswer::No};
  rig.Dialog->ExportParams();
  // The question names the full path, and No leaves the file as it was.
  EXPECT_EQ(Asked(rig.Dialogs).back(), G("文件") + path.string() + G("已存在，是否覆盖?"));
  EXPECT_EQ(ReadFile(path), old);

  // A save that fails (the temporary name beside it is too long) leaves the old file too.
  const fs::path longName = rig.Dir() / (std::string(248, 'x') + ".pam");
  std::ofstream(longName, std::ios::binary).write(reinterpret_cast<const char*>(old.data()), 112);
  rig.Dialogs.Files = {platform::GbkPathFromOs(longName.string())};
  rig.Dialogs.Answers = {TMessageAnswer::Yes};
  rig.Dialog->ExportParams();
  EXPECT_EQ(ReadFile(longName), old);
  ASSERT_EQ(Told(rig.Dialogs).size(), 1u);
  // A failed save is reported with the full path.
  EXPECT_EQ(Told(rig.Dialogs)[0], G("无法保存文件") + longName.string() + "!");

  rig.Dialogs.Files = {platform::GbkPathFromOs(path.string())};
  rig.Dialogs.Answers = {TMessageAnswer::Yes};
  rig.Dialog->ExportParams();
  EXPECT_EQ(ReadFile(path).size(), 112u);
  // Once overwriting is allowed, the file holds a new 112-byte block.
  EXPECT_NE(ReadFile(path), old);
}

// ---- a port another window of the program holds ----

TEST(ParamSet, OpeningAPortTheProgramHoldsTakesItsLinkOver) {
  TRig rig(tPty, 1000, 45);
  // Another window of the program (the project root) reads the power through COM45, and the
  // card is slow to answer.
  std::vector<cardlink::TNotifyRecord> other;
  // Collects the other window's notifications. Each copy drops the data pointer, keeping only the
  // record's own fields for later checks.
  platform::TMessageWindow window([&](uint32_t, uintptr_t w, intptr_t) {
    other.push_back(*reinterpret_cast<const cardlink::TNotifyRecord*>(w));
    other.back().Data = nullptr;
    return intptr_t(0);
  });
  cardlink::TDeviceRecord record;
  record.ComPort = 45;
  record.SpeedIndex = 4;
  const int held = rig.Manager->OpenDevice(record, 1, window.Handle(), 0x401);
  ASSERT_GE(held, 0);
  // The power read is held back 600 ms, and the wait below makes sure the card has it, so it is
  // still unanswered when the dialog opens the same port.
  rig.Sim.AddFault({.Action = cardsim::faDelay, .Kind = cardsim::mkGetPower, .DelayMs = 600});
  ASSERT_TRUE(rig.Manager->GetPower(held, kCard, 0, ""));
  ASSERT_TRUE(rig.Sim.WaitForFrameCount(cardsim::fdIn, cardsim::mkGetPower, 1, std::chrono::milliseconds(kGenerous)));

  // The dialog opens the same port: its unfinished read ends in a time-out for its own window.
  rig.Link();
  // The dialog gets the very device index already held, and the other window's pending read ends
  // in ncTimeout.
  EXPECT_EQ(rig.Dialog->DeviceIndex(), held);
  ASSERT_TRUE(PumpFor([&] { return !other.empty(); }));
  EXPECT_EQ(other[0].Code, cardlink::ncTimeout);
  EXPECT_EQ(rig.View.State.ProgressMessage, G("读取控制卡参数正常，通讯速率为: 57600bps"));

  // Once the dialog has closed its link, the port opens again for the other window.
  rig.Dialog->Close();
  // Close releases the device, so a fresh open succeeds. Once the faults are cleared, that read is
  // answered with power 1.
  EXPECT_FALSE(rig.Manager->GetDevice(held));
  const int again = rig.Manager->OpenDevice(record, 1, window.Handle(), 0x401);
  ASSERT_GE(again, 0);
  rig.Sim.ClearFaults();
  other.clear();
  ASSERT_TRUE(rig.Manager->GetPower(again, kCard, 0, ""));
  ASSERT_TRUE(PumpFor([&] { return !other.empty(); }));
  EXPECT_EQ(other[0].Code, cardlink::ncReply);
  EXPECT_EQ(other[0].AnsweredKind, cardlink::ckReadPower);
  EXPECT_EQ(other[0].Number, 1);
}

// The same with the program's own project root: its screen's unfinished read ends in a time-out
// (status 3), and once the dialog has closed, the root's next read opens the port again and is
// answered.
TEST(ParamSet, OpeningAPortTheProjectRootHoldsEndsItsReadInATimeOut) {
  TRig rig(tPty, 1000, 46);
  // The model's screens reach the card through this global manager, so it is pointed at the rig's.
  // It is cleared at the end, after the root is destroyed, so nothing keeps a pointer to the rig's
  // manager.
  model::SetLoadMode(model::LoadModeNormal);
  model::SetLEDManager(rig.Manager.get());
  auto root = std::make_unique<model::TConstructer>(nullptr);
  model::TLEDScreen& screen = *root->GetScreen(0);
  screen.SetAddress(kCard);
  screen.Communicate().SetCommunicationType(model::ctCom);
  screen.Communicate().SetComPort(46);
  // Power 7 marks the screen: it survives the timed-out read, which proves that the time-out
  // writes no power; the answered read later sets it to 1.
  screen.SetPower(7);
  std::vector<int32_t> statuses;
  // Records every status change. After the second read, the first status recorded must be
  // ssReadingPower.
  root->OnStatusChanged = [&](platform::TObject*) { statuses.push_back(screen.Status()); };

  rig.Sim.AddFault({.Action = cardsim::faDelay, .Kind = cardsim::mkGetPower, .DelayMs = 600});
  root->ReadPower(screen);
  EXPECT_EQ(screen.Status(), model::ssReadingPower);
  ASSERT_TRUE(rig.Sim.WaitForFrameCount(cardsim::fdIn, cardsim::mkGetPower, 1, std::chrono::milliseconds(kGenerous)));

  rig.Link();
  ASSERT_TRUE(PumpFor([&] { return screen.Status() == model::ssTimedOut; })) << screen.Status();
  EXPECT_EQ(rig.View.State.ProgressMessage, G("读取控制卡参数正常，通讯速率为: 57600bps"));
  EXPECT_EQ(screen.Power(), 7);

  rig.Dialog->Close();
  rig.Sim.ClearFaults();
  statuses.clear();
  root->ReadPower(screen);
  ASSERT_TRUE(PumpFor([&] { return screen.Status() == model::ssPowerRead; })) << screen.Status();
  EXPECT_EQ(screen.Power(), 1);
  EXPECT_EQ(statuses.front(), model::ssReadingPower);

  root.reset();
  model::SetLEDManager(nullptr);
}
