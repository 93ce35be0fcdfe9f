/*
 * Picks the status-bar text for a notification from the sending library. The notification's Code
 * chooses between send done, answer and time-out. For an answer, its Kind names the command
 * answered, and Status and Number shape the power and brightness replies.
 */
#include "NotifyTexts.h"

#include <cstdio>


namespace quayside {

namespace {

// The command kinds an answer can carry. Any other Kind shows nothing.
enum : int32_t {
  kQuery = 4,
  kClock = 6,
  kGetPower = 9,
  kSetPower = 10,
  kGetBrightness = 11,
  kSetBrightness = 12,
};

std::string AnswerText(const TNotifyRecord& r) {
  switch (r.Kind) {
    case kQuery:
      return "显示屏状态应答正常!";
    case kClock:
      return "时间已校正";
    case kGetPower:
    case kSetPower:
      // Only a set command is refused in automatic mode. A get reports Number whatever the status.
      if (r.Kind == kSetPower && r.Status == LED_STATUS_AUTOMATIC)
        return "处于自动开关屏模式，不能进行电源操作";
      return r.Number == 1 ? "电源已打开" : "电源已关闭";
    case kGetBrightness:
    case kSetBrightness: {
      if (r.Kind == kSetBrightness && r.Status == LED_STATUS_AUTOMATIC)
        return "处于自动亮度调节模式，不能进行亮度调节";
      char text[64];
      std::snprintf(text, sizeof text, "显示屏亮度为: %d", int(r.Number));
      return text;
    }
    default:
      return {};
  }
}

}  // namespace

std::string NotifyText(const TNotifyRecord& record) {
  switch (record.Code) {
    case LED_NOTIFY_SEND_DONE:
      return "发送完成!";
    case LED_NOTIFY_ANSWER:
      return AnswerText(record);
    case LED_NOTIFY_TIMEOUT:
      return record.Status < 0 ? std::string() : "传送超时!";
    default:
      return {};
  }
}

}  // namespace quayside
