#include "FieldChecks.h"

#include <algorithm>
#include <cstdio>

#include "clients/quayside/ShownText.h"
#include "platform/base/GbkText.h"

namespace quayside {

namespace {

// Blanks a field may have around a number: ASCII white space and the ideographic space a
// Chinese input method types.
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kSpace = "\xE3\x80\x80";  // U+3000
  for (bool cut = true; cut;) {
    cut = false;
    if (!text.empty() && std::string_view(" \t\r\n\v\f").find(text.front()) != text.npos) {
      text.remove_prefix(1);
      cut = true;
    } else if (text.substr(0, kSpace.size()) == kSpace) {
      text.remove_prefix(kSpace.size());
      cut = true;
    }
    if (!text.empty() && std::string_view(" \t\r\n\v\f").find(text.back()) != text.npos) {
      text.remove_suffix(1);
      cut = true;
    } else if (text.size() >= kSpace.size() &&
               text.substr(text.size() - kSpace.size()) == kSpace) {
      text.remove_suffix(kSpace.size());
      cut = true;
    }
  }
  return text;
}

char32_t DecodeUtf8(std::string_view seq) {
  const auto byte = [&](size_t i) { return char32_t(static_cast<unsigned char>(seq[i])); };
  switch (seq.size()) {
    case 1:
      return byte(0);
    case 2:
      return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
      return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
      return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
             (byte(3) & 0x3F);
  }
}

std::string EncodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

// The characters a refusal lists; more are counted.
constexpr size_t kListed = 8;

}  // namespace

std::optional<int32_t> WholeNumber(std::string_view typed, int32_t low, int32_t high) {
  const std::string_view text = Trimmed(typed);
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return int32_t(value);
}

std::string NumberRefusal(std::string_view field, std::string_view typed, int32_t low,
                          int32_t high) {
  if (WholeNumber(typed, low, high)) return {};
  return std::string(field) + "“" + PrintableUtf8(typed) + "”必须是" + std::to_string(low) +
         "至" + std::to_string(high) + "之间的整数";
}

std::vector<char32_t> CharsGbkCannotHold(std::string_view utf8) {
  std::vector<char32_t> chars;
  bool lossless = true;
  platform::Utf8ToGbk(utf8, &lossless);
  if (lossless) return chars;
  for (size_t i = 0; i < utf8.size();) {
    const size_t n = platform::Utf8SequenceLength(utf8.substr(i));
    const std::string_view seq = utf8.substr(i, n);
    i += n;
    bool kept = true;
    platform::Utf8ToGbk(seq, &kept);
    if (kept) continue;
    const char32_t c = DecodeUtf8(seq);
    if (std::find(chars.begin(), chars.end(), c) == chars.end()) chars.push_back(c);
  }
  return chars;
}

std::string GbkRefusal(std::string_view field, std::string_view utf8) {
  const std::vector<char32_t> chars = CharsGbkCannotHold(utf8);
  if (chars.empty()) return {};
  std::string listed;
  for (size_t i = 0; i < chars.size() && i < kListed; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "(U+%04X)", unsigned(chars[i]));
    if (i > 0) listed += " ";
    listed += PrintableUtf8(EncodeUtf8(chars[i])) + code;
  }
  if (chars.size() > kListed) listed += "等" + std::to_string(chars.size()) + "个";
  return std::string(field) + "中有GBK编码无法保存的字符：" + listed + "，请删去或换掉它们";
}

}  // namespace quayside
