/*
 * Carries out the station client's actions on its card and item lists. Start makes the
 * notification window, opens the UDP link and loads both files; the button methods change items_
 * and current_ and save through SaveItemFile, and SendNow and Tick go out through Send and the
 * library device. A file that did not load is moved aside by KeepDamagedAside, and its blocked
 * flag makes MayWrite refuse saves until that file is gone or can be moved. Every status text goes
 * through Status, which escapes what is not printable.
 */
#include "StationModel.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "clients/quayside/NotifyTexts.h"
#include "clients/quayside/ShownText.h"
#include "clients/quayside/StationFiles.h"
#include "platform/comm/UdpSocket.h"

namespace quayside {

namespace {

const std::string kCardFileKind = "显示卡配置文件";
const std::string kItemFileKind = "数据文件";

// A path without '/' gives npos from find_last_of, and npos + 1 wraps to 0, so the whole path is
// returned.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Why the library could not open the UDP port: what binding it here says now.
std::string UdpPortReason(uint16_t port) {
  // Binding a fresh socket to the same port repeats the failure LED_Open met and reads its error
  // text; if the bind works now, the cause cannot be told.
  platform::TUdpSocket probe;
  if (probe.Bind(port, platform::UdpLinkAddress())) return "原因不明";
  return probe.Error();
}

}  // namespace

TStationModel::TStationModel(std::string folder, const TSecondsClock& clock, TStatusSink status)
    : folder_(std::move(folder)),
      clock_(clock),
      status_(std::move(status)),
      daily_(clock.NowSeconds()) {}

TStationModel::~TStationModel() {
  if (device_ >= 0) LED_Close(device_);
  if (window_ != 0) LED_DestroyWindow(window_);
}

std::string TStationModel::CardFile() const { return folder_ + "/" + CardFileName; }
std::string TStationModel::ItemFile() const { return folder_ + "/" + ItemFileName; }

void TStationModel::Start(TMessageBoxes* boxes) {
  // The daily rule is made again from the clock's time at start, not the time the model was
  // constructed.
  daily_ = TDailySendRule(clock_.NowSeconds());
  // The window is created only once, so a second Start reuses it.
  if (window_ == 0) window_ = LED_CreateWindow(&TStationModel::WindowProc, this);
  if (std::string why; !OpenLink(&why)) Status(why);

  std::string reason;
  if (!LoadCards(CardFile(), cards_, &reason))
    KeepDamagedAside(CardFile(), kCardFileKind, reason, cardFileBlocked_, boxes);
  if (!LoadItems(ItemFile(), items_, &reason))
    KeepDamagedAside(ItemFile(), kItemFileKind, reason, itemFileBlocked_, boxes);
  // With no items the selection stays -1 and current_ keeps whatever it held.
  selected_ = -1;
  if (!items_.empty()) Select(0);
}

bool TStationModel::OpenLink(std::string* why) {
  if (device_ >= 0) return true;
  TDeviceRecord record;
  // Every record field not set below is zero.
  std::memset(&record, 0, sizeof record);
  record.LinkKind = LED_LINK_UDP;
  record.LocalPort = LocalPort;
  device_ = LED_Open(&record, 1, window_, NotifyMessage);
  if (device_ >= 0) return true;
  // Any negative handle is stored as -1, the value the other methods treat as no link.
  device_ = -1;
  if (why) *why = "无法打开端口" + std::to_string(LocalPort) + ": " + UdpPortReason(LocalPort);
  return false;
}

intptr_t TStationModel::WindowProc(void* self, TLEDWindow, uint32_t message, uintptr_t wParam,
                                   intptr_t) {
  // A zero wParam would be a null record pointer, so it is dropped.
  if (message != NotifyMessage || wParam == 0) return 0;
  // The library's record is reused by the next notification: copy it whole at once.
  TNotifyRecord record;
  std::memcpy(&record, reinterpret_cast<const void*>(wParam), sizeof record);
  static_cast<TStationModel*>(self)->Notify(record);
  return 0;
}

void TStationModel::Notify(const TNotifyRecord& record) {
  const std::string text = NotifyText(record);
  if (!text.empty()) Status(text);
}

void TStationModel::Status(std::string_view utf8) {
  if (status_) status_(PrintableUtf8(utf8));
}

std::vector<std::string> TStationModel::CardNames() const {
  std::vector<std::string> names;
  names.reserve(cards_.size());
  for (const TStationCard& card : cards_) names.push_back(card.Name);
  return names;
}

void TStationModel::Select(int index) {
  if (index < 0 || size_t(index) >= items_.size()) return;
  current_ = items_[size_t(index)];
  selected_ = index;
}

void TStationModel::Add(const TDisplayItem& form) {
  current_ = form;
  items_.push_back(current_);
  // The new item is the last one, so selecting it makes selected_ its index and current_ its copy.
  Select(int(items_.size()) - 1);
  Status("已添加第" + std::to_string(items_.size()) + "条，还没有保存");
}

TStationModel::TSaveOutcome TStationModel::Modify(const TDisplayItem& form) {
  // Without a selection neither current_ nor the list changes.
  if (selected_ < 0) return soNothing;
  current_ = form;
  items_[size_t(selected_)] = current_;
  return SaveItemFile() ? soSaved : soFailed;
}

bool TStationModel::Delete(TMessageBoxes& boxes) {
  if (selected_ < 0) return false;
  if (boxes.AskYesNoCancel("确定要删除该条记录吗!") != anYes) return false;
  const int removed = selected_;
  items_.erase(items_.begin() + removed);
  selected_ = -1;
  // Deleting index 2 of 5 selects index 1; deleting index 0 selects the new first item, or leaves
  // none when the list is now empty.
  if (removed > 0)
    Select(removed - 1);
  else if (!items_.empty())
    Select(0);
  // A failed save here shows only in the status bar and SaveError; Delete still returns true.
  SaveItemFile();
  return true;
}

bool TStationModel::SendNow(const TDisplayItem& form) {
  if (selected_ < 0) return false;
  current_ = form;
  Send(current_);
  return true;
}

bool TStationModel::ReplaceCards(std::vector<TStationCard> cards) {
  // The list in memory is replaced even when the save is refused or fails.
  cards_ = std::move(cards);
  std::string error;
  if (!MayWrite(CardFile(), kCardFileKind, cardFileBlocked_, error)) {
    Status(error);
    return false;
  }
  if (!SaveCards(CardFile(), cards_, &error)) {
    Status("保存显示卡配置失败: " + error);
    return false;
  }
  Status(kCardFileKind + CardFileName + "已保存");
  return true;
}

void TStationModel::Tick() {
  // Each due index is sent with its 1-based number: index 0 gives the prefix "定时发送第1条: ".
  for (size_t index : daily_.Tick(clock_.NowSeconds(), items_))
    Send(items_[index], "定时发送第" + std::to_string(index + 1) + "条: ");
}

TSendResult TStationModel::Send(const TDisplayItem& item, const std::string& prefix) {
  // The port may have been freed since the last try.
  if (std::string why; !OpenLink(&why)) {
    Status(prefix + why + "，无法发送");
    return srNoLink;
  }
  const TSendResult result = SendItem(device_, item, cards_);
  // Clearing device_ makes the next Send call OpenLink again.
  if (result == srNoLink) device_ = -1;  // the library no longer knows it: open it again next time
  // Nothing went out: without a word here the user would take the silence for a send.
  if (result != srSent) Status(prefix + RefusalText(result, item, cards_));
  return result;
}

bool TStationModel::SaveItemFile() {
  std::string error;
  if (!MayWrite(ItemFile(), kItemFileKind, itemFileBlocked_, error)) {
    saveError_ = PrintableUtf8(error);
    Status(error);
    return false;
  }
  if (!SaveItems(ItemFile(), items_, &error)) {
    saveError_ = PrintableUtf8("保存数据文件失败: " + error);
    Status(saveError_);
    return false;
  }
  Status(kItemFileKind + ItemFileName + "已保存");
  return true;
}

void TStationModel::KeepDamagedAside(const std::string& path, const std::string& what,
                                     const std::string& reason, bool& blocked,
                                     TMessageBoxes* boxes) {
  std::string error;
  const std::string aside = SetAside(path, &error);
  // The file counts as blocked exactly when SetAside gave back no new path.
  blocked = aside.empty();
  std::string text = what + BaseName(path) + "已损坏或无法读取（" + reason + "），没有读入；";
  if (blocked)
    text += "也无法把它改名保存（" + error + "），在它被移走之前不会写入这个文件。";
  else
    text += "原文件已改名为" + BaseName(aside) + "保存，不会被覆盖。";
  Status(text);
  // Status escapes the text it is given, but the box takes the text as passed, so it is escaped
  // here as well.
  if (boxes) boxes->Show(PrintableUtf8(text), biStop);
}

bool TStationModel::MayWrite(const std::string& path, const std::string& what, bool& blocked,
                             std::string& refusal) {
  if (!blocked) return true;
  // Moved away meanwhile, or it can be moved now: the save may go ahead.
  struct stat st;
  std::string error;
  // A file that no longer exists, or one SetAside can move now, lifts the block; any other result
  // leaves it blocked and quotes SetAside's error.
  if ((::lstat(path.c_str(), &st) != 0 && errno == ENOENT) || !SetAside(path, &error).empty()) {
    blocked = false;
    return true;
  }
  refusal = what + BaseName(path) + "已损坏且无法改名保存（" + error + "），没有写入它";
  return false;
}

}  // namespace quayside
