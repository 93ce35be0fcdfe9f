/*
 * Checks the IPv4 addresses and port numbers the user types, and builds the GBK warning messages
 * shown when one is refused. Parsing first strips surrounding spaces. An address then goes to the
 * platform IPv4 parser; a port is read with std::from_chars and checked against the range for its
 * use. Each refusal joins the field caption, the quoted typed text and a reason into one warning
 * message box.
 */
#include "AddressFields.h"

#include <charconv>

#include "editor/core/Dialogs.h"
#include "platform/base/GbkText.h"
#include "platform/comm/IpAddress.h"

namespace editor {

namespace {

// Only the space character is stripped, so tabs or other whitespace remain and make the text fail
// to parse; an all-space text becomes empty.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string TypedInField(std::string_view field, std::string_view text) {
  // The quote marks are converted from UTF-8 so the whole message stays GBK; field and text are
  // taken as already GBK.
  return std::string(field) + platform::Utf8ToGbk("“") + std::string(text) + platform::Utf8ToGbk("”");
}

std::optional<uint32_t> ParseDottedIp(std::string_view text) {
  return platform::ParseIPv4(Trimmed(text));
}

std::optional<std::string> DottedIpText(std::string_view text) {
  if (!ParseDottedIp(text)) return std::nullopt;
  return std::string(Trimmed(text));
}

bool IsPortNumber(int64_t value, TPortUse use) {
  // Local ports may be 0 and remote ones start at 1: 0 passes for Local but not for Remote, and
  // 65536 fails for both.
  return value >= (use == TPortUse::Local ? 0 : 1) && value <= 65535;
}

std::optional<int> ParsePort(std::string_view text, TPortUse use) {
  text = Trimmed(text);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Empty text, a value too large for int, or trailing characters all refuse. For "80x",
  // from_chars stops at the x, so end falls short of the text's end. A leading minus is read and
  // then fails the range check; a leading plus is not read at all.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!IsPortNumber(value, use)) return std::nullopt;
  return value;
}

std::string IpRefusal(std::string_view field, std::string_view text) {
  return TypedInField(field, text) +
         platform::Utf8ToGbk("不是有效的IP地址，请输入以“.”分隔的四个0至255之间的数，如192.168.0.99");
}

std::string PortRefusal(std::string_view field, std::string_view text, TPortUse use) {
  return TypedInField(field, text) +
         platform::Utf8ToGbk(use == TPortUse::Local
                                 ? "不是有效的端口号，请输入0至65535之间的数（0为由系统自动分配端口）"
                                 : "不是有效的端口号，请输入1至65535之间的数");
}

void RefuseIp(TDialogs& dialogs, std::string_view field, std::string_view text) {
  dialogs.MessageBox(IpRefusal(field, text), MessageCaption(), TMessageIcon::Warning, TMessageButtons::Ok);
}

void RefusePort(TDialogs& dialogs, std::string_view field, std::string_view text, TPortUse use) {
  dialogs.MessageBox(PortRefusal(field, text, use), MessageCaption(), TMessageIcon::Warning,
                     TMessageButtons::Ok);
}

}  // namespace editor
