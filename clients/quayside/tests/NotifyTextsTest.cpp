// What the status bar says for each notification.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "clients/quayside/NotifyTexts.h"

namespace quayside {
namespace {

// Zeroes the whole record first, so any field not set here reads as 0 rather than as leftover
// bytes; kind, status and number default to 0.
TNotifyRecord Record(int32_t code, int32_t kind = 0, int32_t status = 0, int32_t number = 0) {
  TNotifyRecord r;
  std::memset(&r, 0, sizeof r);
  r.Code = code;
  r.Kind = kind;
  r.Status = status;
  r.Number = number;
  return r;
}

// An empty text means the status bar gets nothing. For answers, Kind picks the text. Status 99
// gets its own text for kinds 10 and 12, but not for kinds 9 and 11. Kind 9 reads Number 0 as off,
// kind 10 reads Number 2 as off, and Number 1 is on for both.
TEST(NotifyTexts, ByCodeAndCommand) {
  struct TCase {
    TNotifyRecord Record;
    const char* Text;
  };
  const TCase cases[] = {
      {Record(LED_NOTIFY_SEND_DONE), "发送完成!"},
      {Record(LED_NOTIFY_TIMEOUT, 4), "传送超时!"},
      // A send the library refused: the sender said why when it called; no time-out happened.
      {Record(LED_NOTIFY_TIMEOUT, 0, LED_RESULT_BAD_ADDRESS), ""},
      {Record(LED_NOTIFY_ANSWER, 4, 1), "显示屏状态应答正常!"},
      {Record(LED_NOTIFY_ANSWER, 6, 1), "时间已校正"},
      {Record(LED_NOTIFY_ANSWER, 9, 1, 1), "电源已打开"},
      {Record(LED_NOTIFY_ANSWER, 9, 1, 0), "电源已关闭"},
      {Record(LED_NOTIFY_ANSWER, 9, 99, 1), "电源已打开"},  // 99 only for setting
      {Record(LED_NOTIFY_ANSWER, 10, 1, 1), "电源已打开"},
      {Record(LED_NOTIFY_ANSWER, 10, 1, 2), "电源已关闭"},
      {Record(LED_NOTIFY_ANSWER, 10, 99, 1), "处于自动开关屏模式，不能进行电源操作"},
      {Record(LED_NOTIFY_ANSWER, 11, 1, 7), "显示屏亮度为: 7"},
      {Record(LED_NOTIFY_ANSWER, 11, 99, 15), "显示屏亮度为: 15"},
      {Record(LED_NOTIFY_ANSWER, 12, 1, -3), "显示屏亮度为: -3"},
      {Record(LED_NOTIFY_ANSWER, 12, 99, 3), "处于自动亮度调节模式，不能进行亮度调节"},
      {Record(LED_NOTIFY_ANSWER, 7, 1), ""},
      {Record(LED_NOTIFY_ANSWER, 17, 1), ""},
      {Record(LED_NOTIFY_DATA_RECEIVED), ""},
      {Record(LED_NOTIFY_CARD_MESSAGE, 0, 2), ""},
      {Record(LED_NOTIFY_SEND_PROGRESS, 0, 512), ""},
      {Record(LED_NOTIFY_RECEIVE_PROGRESS), ""},
      {Record(0), ""},
  };
  // The failure message prints the code, kind and status, which is enough to find the failing row.
  for (const TCase& c : cases)
    EXPECT_EQ(c.Text, NotifyText(c.Record))
        << "code " << c.Record.Code << " kind " << c.Record.Kind << " status " << c.Record.Status;
}

}  // namespace
}  // namespace quayside
