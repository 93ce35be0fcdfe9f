#include "ShownText.h"

#include <cstdio>
#include <utility>

#include "platform/base/GbkText.h"

namespace quayside {

namespace {

void Escape(unsigned char byte, std::string& out) {
  char text[5];
  std::snprintf(text, sizeof text, "\\x%02X", byte);
  out += text;
}

// A character that draws something or spaces: not a C1 control, not a line or paragraph
// separator, not a non-character.
bool PrintableCodePoint(long c) {
  if (c < 0xA0) return false;
  if (c == 0x2028 || c == 0x2029) return false;
  if ((c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF)) return false;
  return true;
}

// Walks `text`: ASCII stays (its controls, but for the line feed, escaped); past ASCII,
// `character` gives the UTF-8 of the character the text starts with and how many bytes of it
// that took (0: no character starts there). Printable characters stay, every other byte is
// escaped on its own.
template <typename F>
std::string Printable(std::string_view text, F character) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '\n' || (c >= 0x20 && c < 0x7F))
        out += char(c);
      else
        Escape(c, out);
      ++i;
      continue;
    }
    const auto [utf8, used] = character(text.substr(i));
    if (used > 0 && PrintableCodePoint(platform::Utf8CodePoint(utf8))) {
      out += utf8;
      i += used;
    } else {
      Escape(c, out);
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string PrintableUtf8(std::string_view utf8) {
  return Printable(utf8, [](std::string_view s) {
    const size_t n = platform::Utf8SequenceLength(s);
    return std::pair(std::string(s.substr(0, n)), n);
  });
}

std::string PrintableGbk(std::string_view gbk) {
  return Printable(gbk, [](std::string_view s) {
    if (s.size() < 2 || !platform::IsGbkLeadByte(static_cast<unsigned char>(s[0])))
      return std::pair(std::string(), size_t(0));
    std::string utf8 = platform::GbkToUtf8(s.substr(0, 2));
    // One whole character, and not the replacement mark of a byte pair GBK does not know.
    if (utf8 == "\xEF\xBF\xBD" || platform::Utf8CodePoint(utf8) < 0) return std::pair(std::string(), size_t(0));
    return std::pair(std::move(utf8), size_t(2));
  });
}

}  // namespace quayside
