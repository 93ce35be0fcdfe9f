/*
 * Turns link notifications into screen status changes and user prompts. QueuedLinkOf reduces a
 * screen's link settings to the fields a notify record carries, and NotificationMatches compares
 * the two; FindNotifiedScreen uses that to pick the screen a record is about. NextStatusStep works
 * out the step in two stages: NextStepOf and Answer map the record to a status, action, block and
 * timer flag, and then, for a screen in a send phase, the status and any parameter retry are
 * dropped unless the record is the outcome that phase waits for. The remaining functions read
 * record data and build GBK question and dialog texts.
 */
#include "ScreenStatus.h"

#include <algorithm>
#include <cstring>

#include "link/Packet.h"
#include "link/tsSender.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/GbkText.h"

namespace model {

using cardlink::TNotifyRecord;

TQueuedLink QueuedLinkOf(const TLEDScreen& screen) {
  const TCommunication& link = screen.Communicate();
  TQueuedLink q;
  q.LinkKind = int32_t(link.CommunicationType());
  // Only the low byte of the address is kept, the same mask NotificationMatches puts on the
  // record's address, so both sides compare as one byte.
  q.Address = screen.Address() & 0xFF;
  if (link.CommunicationType() == ctNetWork) {
    q.Port = link.MatchPort();
    // The IP is cut to the size of the record's CardIp field, so a stored address compares equal
    // to the longest IP a record can carry.
    q.Ip = link.IP().substr(0, sizeof cardlink::TNotifyRecord{}.CardIp);
  } else {
    q.Port = link.ComPort();
  }
  return q;
}

bool NotificationMatches(const TQueuedLink& link, const TNotifyRecord& record) {
  if (link.Address != (record.CardAddress & 0xFF)) return false;
  if (link.LinkKind != record.Device.LinkKind) return false;
  switch (link.LinkKind) {
    case ctNetWork: {
      // CardIp may fill its whole field without a terminator, so strnlen keeps the view inside the
      // array.
      const std::string_view ip(record.CardIp, strnlen(record.CardIp, sizeof record.CardIp));
      return link.Port == record.Device.LocalPort && platform::GbkSameText(link.Ip, ip);
    }
    case ctCom:
    case ct485:  // an RS-485 line is one serial port, as for RS-232
      return link.Port == record.Device.ComPort;
  }
  // Any other link kind matches no record.
  return false;
}

bool NotificationMatches(const TLEDScreen& screen, const TNotifyRecord& record) {
  return NotificationMatches(QueuedLinkOf(screen), record);
}

TLEDScreen* FindNotifiedScreen(const std::vector<TLEDScreen*>& screens,
                               const TNotifyRecord& record) {
  // Progress records never name a screen. Among the others, the first screen in `screens` whose
  // link matches wins, so of two screens on the same link the earlier one always gets the record.
  if (record.Code == cardlink::ncSendProgress || record.Code == cardlink::ncReceiveProgress)
    return nullptr;
  for (TLEDScreen* screen : screens)
    if (NotificationMatches(*screen, record)) return screen;
  return nullptr;
}

namespace {

TStatusStep Answer(const TNotifyRecord& record, int32_t status) {
  TStatusStep step;
  switch (record.AnsweredKind) {
    case cardlink::ckQuery:
      step.Status = ssNotKnown;
      break;
    case cardlink::ckSetTime:
      step.Status = ssClockSet;
      break;
    case cardlink::ckReadParams:
      step.Block = abParams;
      // A read-parameters reply moves the screen on only while it is reading for a send or a
      // download. In any other status the step carries just the block, and the status stays as it
      // is.
      if (status == ssReadingForSend || status == ssReadingForDownload) {
        step.Status = status == ssReadingForSend ? ssWaitingToSend : ssWaitingToDownload;
        step.EnableTimer = true;
      }
      break;
    case cardlink::ckReadPower:
      step.Status = ssPowerRead;
      step.Power = record.Number;
      break;
    case cardlink::ckSetPower:
      // In automatic mode the record's number is not taken as a power value; the same rule holds
      // for brightness below.
      if (record.Status == cardlink::kStatusAutomaticMode) {
        step.Status = ssAutoPower;
      } else {
        step.Status = ssPowerSet;
        step.Power = record.Number;
      }
      break;
    case cardlink::ckReadBrightness:
      step.Status = ssBrightRead;
      step.Bright = record.Number;
      break;
    case cardlink::ckSetBrightness:
      if (record.Status == cardlink::kStatusAutomaticMode) {
        step.Status = ssAutoBright;
      } else {
        step.Status = ssBrightSet;
        step.Bright = record.Number;
      }
      break;
    case cardlink::ckReadPowerSchedule:
      step.Block = abPowerSchedule;
      step.Status = ssPowerScheduleRead;
      break;
    case cardlink::ckReadBrightnessSchedule:
      step.Block = abBrightSchedule;
      step.Status = ssBrightScheduleRead;
      break;
    case AnswerBlockKind:
      step.Block = abAnswerBlock;
      break;
    default:  // schedule writes, the cascade, free commands: the card's message or data follows
      break;
  }
  return step;
}

TStatusStep NextStepOf(const TNotifyRecord& record, int32_t status, int32_t tag, bool cascade) {
  TStatusStep step;
  switch (record.Code) {
    case cardlink::ncDataReceived: {
      const bool program = IsProgramData(record.Data, record.Length);
      step.Status = program ? ssDisplayRead : ssDataReceived;
      step.Action = program ? saAskSimulate : saAskSave;
      break;
    }
    case cardlink::ncSendDone:
      step.Status = ssSendDone;
      if (cascade) step.Action = saCascade;
      step.EnableTimer = true;
      break;
    case cardlink::ncReply:
      step = Answer(record, status);
      break;
    case cardlink::ncTimeout:
      step.EnableTimer = true;
      // `tag` counts parameter retries: while it is below MaxParamRetries the read is retried, and
      // once it reaches it the screen times out.
      if ((status == ssReadingForSend || status == ssReadingForDownload) && tag < MaxParamRetries)
        step.Action = saRetryParams;
      else
        step.Status = ssTimedOut;
      break;
    case cardlink::ncCardMessage:
      if (record.Status == PowerScheduleMessage)
        step.Status = ssPowerScheduleDone;
      else if (record.Status == BrightScheduleMessage)
        step.Status = ssBrightScheduleDone;
      break;
    default:  // progress
      break;
  }
  return step;
}

// The kind of the command a time-out gives up, or -1 for a transfer (which carries no data).
int32_t TimedOutKind(const TNotifyRecord& record) {
  // The first two bytes of a time-out's data hold the command kind. A record without data stands
  // for a transfer.
  return record.Data ? int32_t(platform::LoadU16(record.Data)) : -1;
}

// Whether `record` is an outcome of what a screen in the send phase `status` waits for.
bool IsSendOutcome(const TNotifyRecord& record, int32_t status) {
  switch (status) {
    case ssReadingForSend:
    case ssReadingForDownload:
      return (record.Code == cardlink::ncReply && record.AnsweredKind == cardlink::ckReadParams) ||
             (record.Code == cardlink::ncTimeout && TimedOutKind(record) == cardlink::ckReadParams);
    case ssSending:
      // A time-out with no data (kind -1) ends a transfer, so only such a time-out is an outcome
      // of sending.
      return record.Code == cardlink::ncSendDone ||
             (record.Code == cardlink::ncTimeout && TimedOutKind(record) < 0);
    default:  // waiting or building: nothing of it is on the link yet
      return false;
  }
}

}  // namespace

bool IsSendPhase(int32_t status) {
  switch (status) {
    case ssReadingForSend:
    case ssReadingForDownload:
    case ssWaitingToSend:
    case ssWaitingToDownload:
    case ssBuilding:
    case ssSending:
      return true;
    default:
      return false;
  }
}

TStatusStep NextStatusStep(const TNotifyRecord& record, int32_t status, int32_t tag, bool cascade) {
  TStatusStep step = NextStepOf(record, status, tag, cascade);
  // For example, a screen in ssSending that gets a query reply: NextStepOf yields ssNotKnown,
  // IsSendOutcome is false, so the status is dropped. Action, block and timer flag are kept.
  if (IsSendPhase(status) && !IsSendOutcome(record, status)) {
    step.Status.reset();
    if (step.Action == saRetryParams) step.Action = saNone;
  }
  return step;
}

bool IsProgramData(const uint8_t* data, int32_t length) {
  // At least two bytes are needed to read the kind.
  if (!data || length < 2) return false;
  const uint16_t kind = platform::LoadU16(data);
  return kind == cardlink::ctProgramSend || kind == cardlink::ctProgramDownload;
}

std::span<const uint8_t> NotifiedData(const TNotifyRecord& record) {
  // A null pointer or a length of zero or less gives an empty span.
  if (!record.Data || record.Length <= 0) return {};
  return {record.Data, size_t(record.Length)};
}

void CopyAnswer(std::span<uint8_t> destination, std::span<const uint8_t> data) {
  // Copies as much as both sides hold. With a 10-byte destination and 4 bytes of data, the first 4
  // are written and the other 6 are left as they were.
  const size_t n = std::min(destination.size(), data.size());
  if (n) std::memcpy(destination.data(), data.data(), n);
}

namespace {

// The screen's Text between a double quote and a blank on each side, as the questions have it.
std::string Quoted(std::string_view head, std::string_view text, std::string_view tail) {
  std::string s(head);
  s += "\" ";
  s += text;
  s += "\" ";
  s += tail;
  return s;
}

}  // namespace

const std::string& QuestionCaption() {
  // Converted to GBK once on the first call, and every caller shares that string; the question
  // texts below work the same way.
  static const std::string s = platform::Utf8ToGbk("提示信息");
  return s;
}

std::string SimulateQuestion(std::string_view screenText) {
  static const std::string head = platform::Utf8ToGbk("已读出");
  static const std::string tail = platform::Utf8ToGbk("的显示数据，是否进行模拟显示(Y/N)?");
  return Quoted(head, screenText, tail);
}

std::string SaveQuestion(std::string_view screenText) {
  static const std::string head = platform::Utf8ToGbk("有来自于");
  static const std::string tail = platform::Utf8ToGbk("的数据，是否保存这些数据(Y/N)?");
  return Quoted(head, screenText, tail);
}

const std::string& SaveFilter() {
  static const std::string s = platform::Utf8ToGbk("所有文件类型|*.*");
  return s;
}

const std::string& SaveFileName() {
  // Plain ASCII, so no conversion is needed.
  static const std::string s = "*.*";
  return s;
}

}  // namespace model
