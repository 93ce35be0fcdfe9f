/*
 * Validates text typed into the forms before it is kept or sent. WholeNumber and NumberRefusal
 * take decimal fields, and the GBK helpers find characters the GBK files cannot store. Both GBK
 * helpers share SequencesGbkCannotHold. GbkRefusal turns its result into an operator message,
 * naming at most kListed characters and counting the rest.
 */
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
  // Each pass strips at most one blank from each end, and passes repeat until one removes nothing.
  // For example, U+3000 followed by " 12 ": pass one drops U+3000 and the trailing space, pass two
  // drops the leading space, pass three changes nothing, leaving "12".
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

// The characters of `utf8` GBK cannot hold, each once, as their UTF-8 sequences.
std::vector<std::string_view> SequencesGbkCannotHold(std::string_view utf8) {
  std::vector<std::string_view> found;
  bool lossless = true;
  platform::Utf8ToGbk(utf8, &lossless);
  // Converting the whole text first spares the per-character walk for the usual input that GBK can
  // hold.
  if (lossless) return found;
  for (size_t i = 0; i < utf8.size();) {
    const std::string_view seq = utf8.substr(i, platform::Utf8SequenceLength(utf8.substr(i)));
    i += seq.size();
    bool kept = true;
    platform::Utf8ToGbk(seq, &kept);
    // Each sequence is converted alone, so only the offending characters are kept. A linear search
    // drops repeats while keeping the order of first appearance.
    if (!kept && std::find(found.begin(), found.end(), seq) == found.end()) found.push_back(seq);
  }
  return found;
}

// The characters a refusal lists; more are counted.
constexpr size_t kListed = 8;

}  // namespace

std::optional<int32_t> WholeNumber(std::string_view typed, int32_t low, int32_t high) {
  const std::string_view text = Trimmed(typed);
  // At most ten digits fit in int64_t without overflow, since 9999999999 is well within range, and
  // anything longer is out of any int32_t range anyway.
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    // Any non-digit rejects the whole field, including a sign, so "12abc" and "-1" both fail.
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
  for (std::string_view seq : SequencesGbkCannotHold(utf8)) {
    const long c = platform::Utf8CodePoint(seq);
    chars.push_back(c < 0 ? U'\uFFFD' : char32_t(c));  // a broken byte: no character
  }
  return chars;
}

std::string GbkRefusal(std::string_view field, std::string_view utf8) {
  const std::vector<std::string_view> chars = SequencesGbkCannotHold(utf8);
  if (chars.empty()) return {};
  std::string listed;
  for (size_t i = 0; i < chars.size() && i < kListed; ++i) {
    if (i > 0) listed += " ";
    listed += PrintableUtf8(chars[i]);
    if (const long c = platform::Utf8CodePoint(chars[i]); c >= 0) {
      char code[24];
      // %04lX pads to at least four hex digits: 0xE9 prints as "(U+00E9)" and 0x1F600 as
      // "(U+1F600)". A broken sequence, with a negative code point, gets no code.
      std::snprintf(code, sizeof code, "(U+%04lX)", c);
      listed += code;
    }
  }
  // Past eight characters the message adds the total count, so with 11 bad characters it lists 8
  // and ends with "等11个".
  if (chars.size() > kListed) listed += "等" + std::to_string(chars.size()) + "个";
  return std::string(field) + "中有GBK编码无法保存的字符：" + listed + "，请删去或换掉它们";
}

}  // namespace quayside
