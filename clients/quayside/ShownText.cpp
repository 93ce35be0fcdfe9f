#include "ShownText.h"

#include <cstdio>

#include "platform/base/GbkText.h"

namespace quayside {

namespace {

void Escape(unsigned char byte, std::string& out) {
  char text[5];
  std::snprintf(text, sizeof text, "\\x%02X", byte);
  out += text;
}

bool PrintableAscii(unsigned char c) { return c == '\n' || (c >= 0x20 && c < 0x7F); }

// The code point of a well-formed UTF-8 sequence (no overlong form, no surrogate), else -1.
long CodePoint(std::string_view seq) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(seq[i]); };
  long c;
  long least;
  switch (seq.size()) {
    case 2:
      c = byte(0) & 0x1F;
      least = 0x80;
      break;
    case 3:
      c = byte(0) & 0x0F;
      least = 0x800;
      break;
    case 4:
      c = byte(0) & 0x07;
      least = 0x10000;
      break;
    default:
      return -1;
  }
  for (size_t i = 1; i < seq.size(); ++i) c = (c << 6) | (byte(i) & 0x3F);
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
  return c;
}

// A character that draws something or spaces: not a C1 control, not a line or paragraph
// separator, not a non-character.
bool PrintableCodePoint(long c) {
  if (c < 0xA0) return false;
  if (c == 0x2028 || c == 0x2029) return false;
  if ((c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF)) return false;
  return true;
}

}  // namespace

std::string PrintableUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      if (PrintableAscii(c))
        out += char(c);
      else
        Escape(c, out);
      ++i;
      continue;
    }
    const size_t n = platform::Utf8SequenceLength(utf8.substr(i));
    const std::string_view seq = utf8.substr(i, n);
    if (n > 1 && PrintableCodePoint(CodePoint(seq))) {
      out += seq;
      i += n;
    } else {
      Escape(c, out);
      ++i;
    }
  }
  return out;
}

std::string PrintableGbk(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  size_t i = 0;
  while (i < gbk.size()) {
    const auto c = static_cast<unsigned char>(gbk[i]);
    if (c < 0x80) {
      if (PrintableAscii(c))
        out += char(c);
      else
        Escape(c, out);
      ++i;
      continue;
    }
    if (platform::IsGbkLeadByte(c) && i + 1 < gbk.size()) {
      const std::string utf8 = platform::GbkToUtf8(gbk.substr(i, 2));
      const size_t n = utf8.empty() ? 0 : platform::Utf8SequenceLength(utf8);
      // One whole character, and not the replacement mark of a byte pair GBK does not know.
      if (n == utf8.size() && n > 1 && utf8 != "\xEF\xBF\xBD" &&
          PrintableCodePoint(CodePoint(utf8))) {
        out += utf8;
        i += 2;
        continue;
      }
    }
    Escape(c, out);
    ++i;
  }
  return out;
}

}  // namespace quayside
