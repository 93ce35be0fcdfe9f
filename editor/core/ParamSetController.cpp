/*
 * Runs the control-card settings dialog: it reads and saves the link settings, opens a device
 * through the card manager (a serial link with a speed search, or a network link), sends each
 * button's command, and turns the manager's notifications into dialog state. Every change to
 * state_ reaches the view through Changed(), which pushes the whole state. Notifications come in
 * as window messages and are handled in HandleMessage, Notify and Reply. Two timers share the
 * waiting: timer2 blinks the progress colour and caps how long a wait lasts, and timer1 hides the
 * progress window shortly after a success. Show must come before EstablishLink, and Close stops
 * both timers and the link before it saves the settings.
 */
#include "ParamSetController.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "editor/core/AddressFields.h"
#include "link/Packet.h"
#include "link/TransferBuffer.h"
#include "platform/base/AppPaths.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/DateTime.h"
#include "platform/base/FilePath.h"
#include "platform/base/GbkText.h"

namespace editor {

namespace {

constexpr std::string_view kSection = "Param";
// The high bit of search_ marks a serial speed search in progress, and the low bits count the
// attempts already made.
constexpr uint32_t kSearching = 0x80000000u;
// Attempt n opens speed index kFirstSearchSpeed - n, so attempts 0 to 4 use indexes 4 down to 0;
// once a fifth time-out raises the count to 5, NextSpeed reports that no link could be made.
constexpr int kSearchSpeeds = 5;      // 57600, 38400, 19200, 14400 and 9600 bit/s
constexpr int kFirstSearchSpeed = 4;  // 57600 bit/s
// A parameter read that times out is sent again up to this many times before the link is reported
// as failed.
constexpr int kParamReadRetries = 8;
constexpr uint32_t kTimer1Ms = 2000;
constexpr uint32_t kTimer2Ms = 600;
// 120000 / 600 gives 200 ticks of timer2; the wait is given up on the 201st tick.
constexpr int kWaitLimitMs = 120000;

// Card messages.
constexpr int32_t kProgramDone = 0x10001;
// Status values of card messages; CardMessage compares each against r.Status.
constexpr int32_t kFontDone = 0x10002;
constexpr int32_t kParamsDone = 0x10004;
constexpr int32_t kFontFailed = 0x20001;

// Texts.
constexpr std::string_view kCaption = "控制卡设置";
constexpr std::string_view kReadingParams = "读取控制卡参数";
constexpr std::string_view kWaitPower = "正在等待应答，此期间绝对不能断开控制卡电源!";
constexpr std::string_view kNoLink = "无法和控制卡建立通讯，请仔细检查通讯参数是否正确!";
constexpr std::string_view kPowerOn = "显示屏电源已打开";
constexpr std::string_view kPowerOff = "显示屏电源已关闭";
constexpr std::string_view kTransferring = "正在传输数据......";

// The dialog's texts are GBK, like every text of the editor; the source spells them in UTF-8.
std::string G(std::string_view utf8) { return platform::Utf8ToGbk(utf8); }

// The format must take exactly one int; snprintf cuts the result to 159 bytes.
std::string Format(const char* format, int value) {
  char text[160];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Decimal(long long value) {
  char text[24];
  std::snprintf(text, sizeof text, "%lld", value);
  return text;
}

// Applied both when settings are loaded and on every command target, so no IP text longer than
// kCardIpTextMax reaches the manager.
std::string CutIp(std::string ip) {
  if (ip.size() > kCardIpTextMax) ip.resize(kCardIpTextMax);
  return ip;
}

// The parameters' IP fields with their captions.
struct TParamIpField {
  // A pointer to member lets one loop read or write any of the four IP fields; the array order is
  // also the index into paramIps_.
  std::string TParamControls::*Field;
  std::string_view Caption;
};
constexpr TParamIpField kParamIpFields[] = {{&TParamControls::IPAddress, "IP地址"},
                                            {&TParamControls::RemoteHost, "远程IP地址"},
                                            {&TParamControls::GateIP, "网关IP地址"},
                                            {&TParamControls::IPMask, "子网掩码"}};

// Yields 0 to 63, seeded once on the first call; it supplies the random part of ParamStamp.
uint32_t DefaultRandom() {
  static std::minstd_rand engine{std::random_device{}()};
  return uint32_t(engine() % 64);
}

}  // namespace

std::string_view SpeedName(int speedIndex) {
  static constexpr std::string_view names[] = {"9600bs", "14400", "19200bps", "38400bps", "57600bps"};
  return speedIndex >= 0 && speedIndex < 5 ? names[speedIndex] : std::string_view();
}

// A missing key keeps the default value of TCardLinkSettings.
TCardLinkSettings LoadCardLinkSettings(const platform::TSettingsFile& s) {
  TCardLinkSettings link;
  link.CommTypeIndex = int(s.ReadInteger(kSection, "CommTypeIndex", link.CommTypeIndex));
  link.CardAddress = int(s.ReadInteger(kSection, "CardAddress", link.CardAddress));
  link.locPort = int(s.ReadInteger(kSection, "locPort", link.locPort));
  link.CardIPAddress = CutIp(s.ReadString(kSection, "CardIPAddress", link.CardIPAddress));
  return link;
}

// Returns whether the file could be saved; Close ignores the result.
bool SaveCardLinkSettings(platform::TSettingsFile& s, const TCardLinkSettings& link) {
  s.WriteInteger(kSection, "CommTypeIndex", link.CommTypeIndex);
  s.WriteInteger(kSection, "CardAddress", link.CardAddress);
  s.WriteInteger(kSection, "locPort", link.locPort);
  s.WriteString(kSection, "CardIPAddress", link.CardIPAddress);
  return s.Save();
}

// window_ routes every window message to HandleMessage, and both timers use the injected clock
// when one is given.
TParamSetController::TParamSetController(TParamSetView& view, TDialogs& dialogs, cardlink::TLEDManager& manager,
                                         const platform::TSettingsFile& settings, TParamSetOptions options)
    : view_(view),
      dialogs_(dialogs),
      manager_(manager),
      settings_(settings),
      options_(std::move(options)),
      window_([this](uint32_t message, uintptr_t wParam, intptr_t) { return HandleMessage(message, wParam); }),
      timer1_(options_.TimerClock ? *options_.TimerClock : platform::SteadyClock()),
      timer2_(options_.TimerClock ? *options_.TimerClock : platform::SteadyClock()) {
  // Missing hooks get their defaults here, so later code calls them without checking.
  if (!options_.LocalTime) options_.LocalTime = platform::LocalSystemTime;
  if (!options_.Random) options_.Random = DefaultRandom;
  if (options_.DumpPath.empty()) options_.DumpPath = platform::ProgramFile("Debug.dat");
  // paramIps_ starts with the IP texts of default controls; these are the values restored when an
  // edited IP is refused.
  for (size_t i = 0; i < paramIps_.size(); ++i) paramIps_[i] = TParamControls{}.*kParamIpFields[i].Field;
  state_.Caption = G(kCaption);
  // Both start off.
  timer1_.SetEnabled(false);
  timer2_.SetEnabled(false);
  // The intervals and handlers are set while both timers are still disabled.
  timer1_.SetInterval(kTimer1Ms);
  timer1_.SetOnTimer([this] { Timer1Tick(); });
  timer2_.SetInterval(kTimer2Ms);
  timer2_.SetOnTimer([this] { Timer2Tick(); });
}

// visible_ is cleared first, so Notify ignores anything delivered while the device closes.
TParamSetController::~TParamSetController() {
  visible_ = false;
  timer1_.SetEnabled(false);
  timer2_.SetEnabled(false);
  CloseLink();
}

// Forgotten before it is closed: notifications delivered while the link ends find no device.
void TParamSetController::CloseLink() {
  // A second call does nothing, because device_ is already -1.
  const int device = device_;
  device_ = -1;
  if (device >= 0) manager_.CloseDevice(device);
}

// ---- showing and closing ----

void TParamSetController::Show() {
  // A link still open from before (shown again without closing) would hold its port for good.
  CloseLink();
  // Only a valid dotted IP from the settings replaces cardIp_, which is the fallback for refused
  // edits.
  const TCardLinkSettings link = LoadCardLinkSettings(settings_);
  if (DottedIpText(link.CardIPAddress)) cardIp_ = link.CardIPAddress;
  view_.SetLinkSettings(link);
  visible_ = true;
  // The buttons stay disabled until a parameter read succeeds in Reply.
  timer2Ticks_ = 0;
  state_.ButtonsEnabled = false;
  state_.Caption = G(kCaption);
  state_.OperationText.clear();
  state_.OutcomeText.clear();
  Changed();
}

void TParamSetController::Close() {
  // Timers and the link stop before saving, so no tick or notification runs after the dialog
  // closes.
  if (state_.ProgressVisible) HideProgress();
  visible_ = false;
  timer1_.SetEnabled(false);
  timer2_.SetEnabled(false);
  CloseLink();
  // A card IP that is no address is never kept: the last one that was stays.
  TCardLinkSettings link = view_.LinkSettings();
  if (!DottedIpText(link.CardIPAddress)) link.CardIPAddress = cardIp_;
  SaveCardLinkSettings(settings_, link);
}

// ---- the link ----

bool TParamSetController::CardIpEdited() {
  // A valid address is stored in its normalised form; an invalid one is replaced in the view by
  // the last good IP, and the user is told.
  TCardLinkSettings link = view_.LinkSettings();
  if (std::optional<std::string> ip = DottedIpText(link.CardIPAddress)) {
    cardIp_ = *ip;
    return true;
  }
  const std::string typed = link.CardIPAddress;
  link.CardIPAddress = cardIp_;
  view_.SetLinkSettings(link);
  RefuseIp(dialogs_, G("IP地址"), typed);
  return false;
}

bool TParamSetController::ParamIpsEdited() {
  TParamControls controls = view_.Controls();
  // Fields are checked in order. The first invalid one is reset to its last good value and the
  // check stops there, while fields before it have already been stored in paramIps_.
  for (size_t i = 0; i < paramIps_.size(); ++i) {
    std::string& text = controls.*kParamIpFields[i].Field;
    if (std::optional<std::string> ip = DottedIpText(text)) {
      paramIps_[i] = *ip;
      continue;
    }
    const std::string typed = text;
    text = paramIps_[i];
    view_.SetControls(controls);
    RefuseIp(dialogs_, G(kParamIpFields[i].Caption), typed);
    return false;
  }
  return true;
}

void TParamSetController::EstablishLink() {
  // The address the link would talk to is the one typed, or none at all.
  if (view_.LinkSettings().CommTypeIndex != 0 && !CardIpEdited()) return;
  state_.ButtonsEnabled = false;
  state_.ProgressCommand = G("建立通讯");
  state_.ProgressMessage.clear();
  // Establishing a link uses a non-modal progress window.
  if (!state_.ProgressVisible) ShowProgress(false);
  StartOperation(G(kReadingParams));
  // Any link left from an earlier attempt is closed before a new one opens.
  CloseLink();

  const TCardLinkSettings link = view_.LinkSettings();
  if (link.CommTypeIndex == 0) {
    state_.ProgressColour = clParamDarkBlue;
    // The search state is set only if the first port opened at the fastest speed.
    if (OpenSerial(kFirstSearchSpeed, link.locPort)) {
      search_ = kSearching;  // attempt 0
      retries_ = 0;
    }
    return;
  }

  // A network link runs no search, so its time-outs take the retry path of a command.
  search_ = 0;
  cardlink::TDeviceRecord record;
  record.LinkKind = options_.NetworkLinkKind;
  record.LocalPort = options_.LocalUdpPort;
  device_ = manager_.OpenDevice(record, 1, window_.Handle(), WM_PARAMSET_NOTIFY);
  if (device_ < 0) {
    SetMessage(G("无法建立网络连接,请检查网络是否正常!"), clParamRed);
    return;
  }
  const cardlink::TDeviceEntry* entry = manager_.GetDevice(device_);
  // The manager's entry gives the local port actually in use; the configured one is shown if the
  // entry is missing.
  const int localPort = entry ? entry->Record.LocalPort : options_.LocalUdpPort;
  SetMessage(G("正在通过端口") + Decimal(localPort) + G("与控制卡建立连接"));
  const TTarget t = Target();
  manager_.GetParams(device_, t.Address, options_.CardPort, t.Ip);
  retries_ = 0;
}

// Opens the serial link at one speed of the search and reads the parameters through it.
bool TParamSetController::OpenSerial(int speedIndex, int comPort) {
  cardlink::TDeviceRecord record;
  record.LinkKind = options_.SerialLinkKind;
  record.SpeedIndex = speedIndex;
  record.ComPort = comPort;
  device_ = manager_.OpenDevice(record, 1, window_.Handle(), WM_PARAMSET_NOTIFY);
  if (device_ < 0) {
    SetMessage(G(Format("无法打开串口%d,请检查是否被其他程序占用", comPort)), clParamRed);
    return false;
  }
  SetMessage(G("正在以") + std::string(SpeedName(speedIndex)) + G("与控制卡建立连接"));
  const TTarget t = Target();
  manager_.GetParams(device_, t.Address, options_.CardPort, t.Ip);
  return true;
}

void TParamSetController::NextSpeed() {
  // A progress window closed in the meantime stops the search here.
  if (!state_.ProgressVisible) return;
  // TimedOut has already raised the count; for example, after the first time-out the attempt is 1
  // and index 3 is opened.
  const int attempt = int(search_ & ~kSearching);
  if (attempt >= kSearchSpeeds) {
    SetMessage(G(kNoLink), clParamRed);
    state_.Caption = G(kCaption);
    Changed();
    return;
  }
  OpenSerial(kFirstSearchSpeed - attempt, view_.LinkSettings().locPort);
}

TParamSetController::TTarget TParamSetController::Target() const {
  const TCardLinkSettings link = view_.LinkSettings();
  // Read from the view on every call, so each command goes to what is typed now; the address is
  // narrowed to 8 bits, so 300 becomes 44.
  return TTarget{uint8_t(link.CardAddress), CutIp(link.CardIPAddress)};
}

// ---- the function buttons ----

void TParamSetController::QueryStatus() {
  // Each button only records its operation and sends the command; the result comes later as a
  // notification handled by Reply or TimedOut.
  StartOperation(G("查询控制卡状态"));
  const TTarget t = Target();
  manager_.Query(device_, t.Address, options_.CardPort, t.Ip);
}

void TParamSetController::AdjustTime() {
  StartOperation(G("校正控制卡时钟"));
  const TTarget t = Target();
  manager_.AdjustTime(device_, t.Address, options_.CardPort, t.Ip);
}

void TParamSetController::PowerOn() {
  StartOperation(G("打开显示屏电源"));
  const TTarget t = Target();
  manager_.SetPower(device_, t.Address, 1, options_.CardPort, t.Ip);
}

void TParamSetController::PowerOff() {
  StartOperation(G("关闭显示屏电源"));
  const TTarget t = Target();
  manager_.SetPower(device_, t.Address, 0, options_.CardPort, t.Ip);
}

void TParamSetController::ReadParams() {
  // Resetting the count gives this read its full set of retries.
  retries_ = 0;
  StartOperation(G(kReadingParams));
  const TTarget t = Target();
  manager_.GetParams(device_, t.Address, options_.CardPort, t.Ip);
}

void TParamSetController::AdjustBrightness() {
  // The current level is requested first; its answer updates BrightnessValue.
  BrightnessRead();
  view_.RunBrightnessDialog();
}

void TParamSetController::BrightnessAdjust(int value) {
  // The level sent stays in the dialog until the card tells its own.
  state_.BrightnessValue = std::clamp(value, 0, 7);
  StartOperation(G("调节显示屏亮度"));
  const TTarget t = Target();
  manager_.SetBrightness(device_, t.Address, uint32_t(std::max(value, 0)), options_.CardPort, t.Ip);
}

void TParamSetController::BrightnessRead() {
  StartOperation(G("读取显示屏亮度"));
  const TTarget t = Target();
  manager_.GetBrightness(device_, t.Address, options_.CardPort, t.Ip);
}

void TParamSetController::SetParams() {
  if (!ParamIpsEdited()) return;
  if (!Ask(G("不正确的参数会导致控制卡输出错误，您确定需要重新设置控制卡参数吗?"))) return;
  // block_ keeps the block that was sent, so exporting later writes the same bytes.
  block_ = BuildFromControls();
  const TTarget t = Target();
  manager_.SetParams(device_, t.Address, block_, options_.CardPort, t.Ip);
  StartOperation(G("设置控制卡参数"));
  state_.OutcomeText = G("正在等待控制卡应答......");
  state_.ProgressCommand = G("设置控制卡参数");
  state_.ProgressMessage = G(kWaitPower);
  state_.ProgressColour = clParamRed;
  // The modal wait ends with a card message, a time-out, or after the tick limit of timer2.
  StartWaiting();
  state_.ButtonsEnabled = false;
  ShowProgress(true);
}

void TParamSetController::UpdateFirmware() {
  const auto file = dialogs_.OpenFileName({G("请选择控制卡操作系统文件"), G("二进制文件|*.Bin"), "*.Bin"});
  if (!file) return;
  // Resetting the tick count and stopping timer1 keeps a pending auto-hide from closing this
  // transfer's progress window.
  timer2Ticks_ = 0;
  timer1_.SetEnabled(false);
  StartOperation(G("更新控制卡操作系统"));
  // The dialog returns a GBK name, which is converted to an OS path before it is read.
  const auto buffer = cardlink::LoadFirmwareBuffer(platform::OsPathFromGbk(*file));
  if (!buffer) {
    Refuse(G("您所选择的文件不是控制卡操作系统文件，请检查文件是否损坏!"));
    return;
  }
  state_.ProgressCommand = G("更新控制卡操作系统");
  SendTransfer(*buffer);
}

void TParamSetController::DownloadFonts() {
  const auto file = dialogs_.OpenFileName({"", G("字库文件|*.Dat"), "*.DAT"});
  if (!file) return;
  StartOperation(G("下载内置字库"));
  // The shared reader refuses what is no font set, and what is no regular file or too large.
  const auto buffer = cardlink::LoadFontSetBuffer(platform::OsPathFromGbk(*file));
  if (!buffer) {
    Refuse(G("所选择文件不是字库文件,请重新选择!"));
    return;
  }
  state_.ProgressCommand = G("更新控制卡内置字库");
  SendTransfer(*buffer);
}

// Sends a firmware or font-set buffer; the card's message on it ends the wait.
void TParamSetController::SendTransfer(const std::vector<uint8_t>& buffer) {
  // A success shortly before must not close the progress window of this transfer.
  timer1_.SetEnabled(false);
  // The outcome line shows this text until send-progress notifications replace it.
  state_.OutcomeText = state_.ProgressMessage = G(kTransferring);
  const TTarget t = Target();
  // Unlike the other commands, SendData takes the IP before the card address.
  manager_.SendData(device_, buffer, options_.CardPort, t.Ip, t.Address);
  state_.ButtonsEnabled = false;
  ShowProgress(true);
}

void TParamSetController::ExportParams() {
  if (!ParamIpsEdited()) return;
  const auto chosen = dialogs_.SaveFileName({G("请输入要保存的参数文件名"), G("参数文件|*.pam"), "*.pam"});
  if (!chosen) return;
  // The .pam extension is forced, and the existence check runs on the converted path, so the user
  // is asked before an existing file is overwritten.
  const std::string name = platform::SetFileExt(*chosen, ".pam");
  const std::string path = platform::OsPathFromGbk(name);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !Ask(G("文件") + name + G("已存在，是否覆盖?"))) return;
  block_ = BuildFromControls();
  if (!SaveParamFile(path, block_)) Tell(G("无法保存文件") + name + "!");
}

void TParamSetController::ImportParams() {
  // The user confirms before any file is chosen.
  if (!Ask(G("引入参数将覆盖当前参数设置，是否引入(Y/N)?"))) return;
  const auto file = dialogs_.OpenFileName({G("请选择要打开的参数文件名"), G("参数文件|*.pam"), "*.pam"});
  if (!file) return;
  const auto bytes = ReadParamFile(platform::OsPathFromGbk(*file));
  if (!bytes) {
    Tell(G("无法读取文件") + *file + "!");
    return;
  }
  // A shorter file replaces only its own length of the block.
  std::copy(bytes->begin(), bytes->end(), block_.begin());
  // The controls and paramIps_ are refreshed from the whole block, including any bytes the file
  // did not replace.
  FillControls();
}

bool TParamSetController::ProgressCloseQuery() {
  // The progress window cannot be closed while a wait is running on timer2.
  if (timer2_.Enabled()) return false;
  if (state_.ProgressVisible) HideProgress();
  return true;
}

// ---- notifications ----

intptr_t TParamSetController::HandleMessage(uint32_t message, uintptr_t wParam) {
  // wParam carries a pointer to the notification record, and zero is ignored. WM_PARAMSET_OPEN is
  // posted by TimedOut, so the next speed opens only after the current notification has returned.
  if (message == WM_PARAMSET_NOTIFY && wParam != 0)
    Notify(*reinterpret_cast<const cardlink::TNotifyRecord*>(wParam));
  else if (message == WM_PARAMSET_OPEN)
    NextSpeed();
  return 0;
}

void TParamSetController::Notify(const cardlink::TNotifyRecord& r) {
  // Notifications are dropped before Show and after Close.
  if (!visible_) return;
  switch (r.Code) {
    case cardlink::ncDataReceived: {
      SetOutcome(G("数据接收完成"));
      // A null pointer or a negative length saves an empty file; the data goes to DumpPath, which
      // defaults to Debug.dat.
      const size_t length = r.Data ? size_t(std::max(r.Length, 0)) : 0;
      platform::SaveFileAtomic(options_.DumpPath, r.Data, length);
      break;
    }
    case cardlink::ncSendDone:
      // The data has left; the wait now lasts until the card's own message arrives.
      SetMessage(G(kWaitPower), clParamRed);
      SetOutcome(G("数据传输完毕，等待主板应答！"));
      StartWaiting();
      break;
    case cardlink::ncReply:
      Reply(r);
      break;
    case cardlink::ncTimeout:
      TimedOut(r);
      break;
    case cardlink::ncCardMessage:
      CardMessage(r);
      break;
    case cardlink::ncSendProgress:
    case cardlink::ncReceiveProgress:
      // Length is the total size and Status is the count sent or received so far.
      SetOutcome(G("数据长度：") + Decimal(r.Length) +
                 (r.Code == cardlink::ncSendProgress ? G("     已发送: ") : G("     已接收: ")) + Decimal(r.Status));
      break;
    default:
      break;
  }
}

void TParamSetController::Reply(const cardlink::TNotifyRecord& r) {
  auto both = [&](std::string_view text) {
    SetMessage(text);
    SetOutcome(text);
  };
  // The case is chosen by the command that this reply answers.
  switch (r.AnsweredKind) {
    case cardlink::ckQuery:
      both(G("显示屏状态正常！"));
      break;
    case cardlink::ckSetTime:
      both(G("控制卡时钟已校正为计算机时间"));
      break;
    case cardlink::ckReadParams: {
      state_.ProgressColour = clParamGreen;
      const int speed = r.Device.SpeedIndex;
      if (r.Device.LinkKind == options_.NetworkLinkKind) {
        SetMessage(G("读取控制卡参数正常"));
        // The caption names the link kind together with the local port or the speed.
        state_.Caption = G("控制卡设置  [ 通讯方式: 网络通讯  本地端口: ") + Decimal(r.Device.LocalPort) + " ]";
      } else {
        // The speed of the link that answered: after the search it is the one found.
        SetMessage(G("读取控制卡参数正常，通讯速率为: ") + std::string(SpeedName(speed)));
        state_.Caption = G("控制卡设置  [ 通讯方式: 串口通讯  通讯速率: ") + std::string(SpeedName(speed)) + " ]";
      }
      // The search has ended, so later time-outs are handled as time-outs of commands.
      search_ = 0;
      // A short answer fills what came; the rest of the block is zero.
      block_.fill(0);
      if (r.Data && r.Length > 0)
        std::copy_n(r.Data, std::min<size_t>(size_t(r.Length), block_.size()), block_.begin());
      FillControls();
      state_.ButtonsEnabled = true;
      // timer1 hides the progress window 2 s after this success.
      timer1_.SetEnabled(true);
      state_.Error = false;
      // The outcome reads as the operation text, then the result, then the two-digit card address.
      SetOutcomeAddressed(G("正常"), r.CardAddress);
      break;
    }
    case cardlink::ckReadPower:
      // The power state is the answer's number; the status only ever tells a refusal.
      both(r.Number == 1 ? G(kPowerOn) : G(kPowerOff));
      break;
    case cardlink::ckSetPower:
      // kStatusAutomaticMode means the card refused because it manages its power itself.
      if (r.Status == cardlink::kStatusAutomaticMode)
        both(G("目前处于自动电源管理状态，不能手动开关电源!"));
      else
        both(r.Number == 1 ? G(kPowerOn) : G(kPowerOff));
      break;
    case cardlink::ckReadBrightness:
      both(G("显示屏当前亮度为：") + Decimal(r.Number));
      state_.BrightnessValue = r.Number;
      // cardBrightness_ remembers the last level the card reported, so it can be restored when a
      // change is refused.
      cardBrightness_ = r.Number;
      break;
    case cardlink::ckSetBrightness:
      if (r.Status == cardlink::kStatusAutomaticMode) {
        SetMessage(G("处于自动亮度调节模式，不能手动调节亮度!"));
        SetOutcome(G("处于自动亮度调节模式，不能手动调节亮度"));
        // Refused: the card keeps the level it had.
        if (cardBrightness_) state_.BrightnessValue = *cardBrightness_;
      } else {
        both(G("显示屏亮度已校正，当前亮度为：") + Decimal(r.Number));
        state_.BrightnessValue = r.Number;
        cardBrightness_ = r.Number;
      }
      break;
    default:
      break;
  }
  // This single Changed also publishes the fields set directly above, such as Caption and
  // ButtonsEnabled.
  Changed();
}

void TParamSetController::TimedOut(const cardlink::TNotifyRecord& r) {
  StopWaiting();
  // During a search, the time-out moves on to the next speed instead of failing.
  if (search_ & kSearching) {
    search_ = kSearching | ((search_ & ~kSearching) + 1);
    platform::PostMessageTo(window_.Handle(), WM_PARAMSET_OPEN);
  } else {
    // Only a command's time-out carries its data; a transfer's carries none.
    const bool paramsRead = r.Data && platform::LoadU16(r.Data) == cardlink::ckReadParams;
    if (paramsRead && retries_ < kParamReadRetries) {
      // The same read once more: nothing else changes.
      state_.OperationText = G(kReadingParams);
      Changed();
      const TTarget t = Target();
      manager_.GetParams(device_, t.Address, options_.CardPort, t.Ip);
      ++retries_;
      return;
    }
    SetMessage(G(kNoLink), clParamRed);
  }
  // Once retries are used up, or for any other command, the buttons stay disabled until a new link
  // is made.
  state_.Error = true;
  SetOutcomeAddressed(G("命令执行超时"), r.CardAddress);
  state_.ButtonsEnabled = false;
  Changed();
}

void TParamSetController::CardMessage(const cardlink::TNotifyRecord& r) {
  // Every card message ends the wait and enables the buttons; an unknown status leaves the texts
  // and Error as they were.
  state_.ButtonsEnabled = true;
  StopWaiting();
  auto outcome = [&](std::string_view text, bool error) {
    SetMessage(text, error ? clParamRed : clParamGreen);
    SetOutcome(text);
    state_.Error = error;
  };
  switch (r.Status) {
    case kProgramDone:
      outcome(G("程序下载成功！"), false);
      break;
    case kFontDone:
      outcome(G("字库下载成功！"), false);
      break;
    case kParamsDone:
      outcome(G("控制卡参数设置成功！"), false);
      break;
    case kFontFailed:
      outcome(G("字库下载失败，请重新下载！"), true);
      break;
    default:
      break;
  }
  // Only a success hides the progress window automatically; after a failure it stays until the
  // user closes it.
  if (!state_.Error) timer1_.SetEnabled(true);
  Changed();
}

// ---- timers ----

void TParamSetController::Timer1Tick() {
  // timer1 acts once: it disables itself on its first tick.
  timer1_.SetEnabled(false);
  if (state_.ProgressVisible) HideProgress();
}

void TParamSetController::Timer2Tick() {
  ++timer2Ticks_;
  // Odd ticks show the panel colour and even ticks red, which makes the progress window blink.
  state_.ProgressColour = (timer2Ticks_ % 2) ? clParamPanelFace : clParamRed;
  // The state fields are cleared directly rather than through HideProgress, so the view gets one
  // change before the message box appears.
  if (timer2Ticks_ > kWaitLimitMs / int(kTimer2Ms)) {
    state_.ProgressVisible = false;
    state_.ProgressModal = false;
    timer2_.SetEnabled(false);
    timer2Ticks_ = 0;
    state_.ButtonsEnabled = true;
    Changed();
    Tell(G("控制卡无应答，请检查控制卡！"));
    return;
  }
  Changed();
}

void TParamSetController::StartWaiting() {
  // Every wait gets its full time: a count left from an earlier wait does not shorten it.
  if (!timer2_.Enabled()) timer2Ticks_ = 0;
  timer1_.SetEnabled(false);
  timer2_.SetEnabled(true);
}

void TParamSetController::StopWaiting() { timer2_.SetEnabled(false); }

// ---- state ----

void TParamSetController::StartOperation(std::string_view operation) {
  // The operation text is replaced before the command is sent, so the reply's outcome line starts
  // with it.
  state_.OperationText = operation;
  // The outcome shown belongs to the operation before: it goes, with its colour.
  state_.OutcomeText.clear();
  state_.Error = false;
  Changed();
}

void TParamSetController::SetMessage(std::string_view text) {
  state_.ProgressMessage = text;
  Changed();
}

void TParamSetController::SetMessage(std::string_view text, uint32_t colour) {
  state_.ProgressColour = colour;
  SetMessage(text);
}

void TParamSetController::SetOutcome(std::string_view text) {
  state_.OutcomeText = text;
  Changed();
}

void TParamSetController::SetOutcomeAddressed(std::string_view what, int cardAddress) {
  char address[16];
  // Only the low byte is printed with two digits: 5 gives "05" and 260 gives "04".
  std::snprintf(address, sizeof address, "%02d", cardAddress & 0xFF);
  SetOutcome(state_.OperationText + std::string(what) + G("  控制卡地址=") + address);
}

void TParamSetController::ShowProgress(bool modal) {
  // A modal window replaces a visible non-modal one, so the view first sees it hidden.
  if (modal && state_.ProgressVisible) HideProgress();
  state_.ProgressVisible = true;
  state_.ProgressModal = modal;
  Changed();
}

void TParamSetController::HideProgress() {
  state_.ProgressVisible = false;
  state_.ProgressModal = false;
  Changed();
}

TParamBlock TParamSetController::BuildFromControls() {
  // The stamp combines the local time with a value from 0 to 63.
  return BuildParamBlock(view_.Controls(), ParamStamp(options_.LocalTime(), options_.Random()));
}

void TParamSetController::FillControls() {
  const TParamControls controls = ControlsFromBlock(block_);
  // paramIps_ follows the block, so a later refused edit restores the value the block held.
  for (size_t i = 0; i < paramIps_.size(); ++i) paramIps_[i] = controls.*kParamIpFields[i].Field;
  view_.SetControls(controls);
}

// Every change sends the whole state, not only the fields that changed.
void TParamSetController::Changed() { view_.StateChanged(state_); }

bool TParamSetController::Ask(const std::string& text) {
  // Only a Yes answer counts as consent; any other answer is a refusal.
  return dialogs_.MessageBox(text, MessageCaption(), TMessageIcon::Question, TMessageButtons::YesNo) ==
         TMessageAnswer::Yes;
}

void TParamSetController::Tell(const std::string& text) {
  dialogs_.MessageBox(text, MessageCaption(), TMessageIcon::Information, TMessageButtons::Ok);
}

void TParamSetController::Refuse(const std::string& text) {
  // A refusal marks the outcome as an error, shows the text in the dialog, and also reports it in
  // a message box.
  state_.Error = true;
  SetOutcome(text);
  Tell(text);
}

}  // namespace editor
