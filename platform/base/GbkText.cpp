/*
 * Converts text between GBK and UTF-8 through iconv, and compares, cuts, prefix-tests and
 * case-maps GBK text byte by byte. Each thread keeps one converter per direction. Convert stops at
 * the first byte it cannot convert; the callers insert a replacement (U+FFFD into UTF-8, '?' into
 * GBK), skip the bad input and call again until the input is used up. The GBK helpers treat a lead
 * byte and the byte after it as one character, so only single-byte ASCII letters are folded or
 * mapped, and a cut never splits a pair.
 */
#include "GbkText.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace platform {
namespace {

// One converter per direction and thread; iconv descriptors are not thread-safe.
class TConverter {
 public:
  // Throws when iconv_open fails, so every converter holds a usable descriptor; copying is deleted
  // so that iconv_close runs only once per descriptor.
  TConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  ~TConverter() { iconv_close(cd_); }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;

  // Converts as much as it can; stops at the first invalid or incomplete sequence and
  // returns how many input bytes it consumed.
  size_t Convert(std::string_view in, std::string& out, bool& stopped) {
    // Resets the shift state so that an earlier call that stopped midway cannot affect this one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* inp = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char buf[1024];
    stopped = false;
    while (inLeft > 0) {
      char* outp = buf;
      size_t outLeft = sizeof buf;
      size_t r = iconv(cd_, &inp, &inLeft, &outp, &outLeft);
      out.append(buf, size_t(outp - buf));
      // E2BIG only means the 1024-byte buffer filled, so the loop drains it and goes on. Any other
      // error stops with inp at the offending byte, and the output made before it is already
      // appended.
      if (r == size_t(-1) && errno != E2BIG) {
        stopped = true;
        break;
      }
    }
    return in.size() - inLeft;
  }

 private:
  iconv_t cd_;
};

TConverter& FromGbk() {
  thread_local TConverter c("UTF-8", "GBK");
  return c;
}

TConverter& ToGbk() {
  thread_local TConverter c("GBK", "UTF-8");
  return c;
}

inline unsigned char FoldAscii(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

}  // namespace

// Requires a non-empty s. Returns 1 for ASCII, for bytes that cannot lead a sequence, and for
// truncated or broken sequences, so callers always advance. For example, "\xE5\x8C" wants 3 bytes
// but has 2, giving 1.
size_t Utf8SequenceLength(std::string_view s) {
  unsigned char c = static_cast<unsigned char>(s[0]);
  size_t n = 1;
  if (c >= 0xF0 && c <= 0xF4) n = 4;
  else if (c >= 0xE0 && c <= 0xEF) n = 3;
  else if (c >= 0xC2 && c <= 0xDF) n = 2;
  if (n > s.size()) return 1;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
  return n;
}

long Utf8CodePoint(std::string_view sequence) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(sequence[i]); };
  // Accepts only input that is exactly one well-formed sequence; anything else gives -1.
  if (sequence.empty() || platform::Utf8SequenceLength(sequence) != sequence.size()) return -1;
  long c;
  long least;
  switch (sequence.size()) {
    case 1:
      return byte(0) < 0x80 ? long(byte(0)) : -1;
    case 2:
      c = byte(0) & 0x1F;
      least = 0x80;
      break;
    case 3:
      c = byte(0) & 0x0F;
      least = 0x800;
      break;
    default:
      c = byte(0) & 0x07;
      least = 0x10000;
      break;
  }
  for (size_t i = 1; i < sequence.size(); ++i) c = (c << 6) | (byte(i) & 0x3F);
  // Rejects overlong forms, values above U+10FFFF and surrogates. For example, E0 80 80 decodes to
  // 0, which is below 0x800, giving -1.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
  return c;
}

std::string GbkToUtf8(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  while (!gbk.empty()) {
    bool stopped = false;
    size_t used = FromGbk().Convert(gbk, out, stopped);
    gbk.remove_prefix(used);
    if (!stopped) break;
    // One GBK byte is replaced per stop, and conversion resumes at the byte after it.
    out += "\xEF\xBF\xBD";  // U+FFFD for the byte that would not convert
    gbk.remove_prefix(1);
  }
  return out;
}

std::string Utf8ToGbk(std::string_view utf8, bool* lossless) {
  std::string out;
  out.reserve(utf8.size());
  bool all = true;
  while (!utf8.empty()) {
    bool stopped = false;
    size_t used = ToGbk().Convert(utf8, out, stopped);
    utf8.remove_prefix(used);
    if (!stopped) break;
    all = false;
    out += '?';
    // Skips the whole failing UTF-8 sequence, so each unconvertible character becomes a single
    // '?'.
    utf8.remove_prefix(Utf8SequenceLength(utf8));
  }
  if (lossless) *lossless = all;
  return out;
}

int GbkCompareText(std::string_view a, std::string_view b) {
  size_t i = 0;
  // Trail bytes are never folded, because a GBK trail byte can fall in the 'a'..'z' range.
  bool inDouble = false;  // the previous byte of both strings was the same lead byte
  while (i < a.size() && i < b.size()) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (!inDouble) {
      ca = FoldAscii(ca);
      cb = FoldAscii(cb);
    }
    if (ca != cb) return int(ca) - int(cb);
    // Equal bytes: a lead byte (unfolded) means the next byte is a trail byte in both strings.
    inDouble = !inDouble && IsGbkLeadByte(ca);
    ++i;
  }
  // When one string is a prefix of the other, the shorter one sorts first.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string_view GbkPrefix(std::string_view gbk, size_t maxBytes) {
  if (gbk.size() <= maxBytes) return gbk;
  size_t end = 0;
  while (end < gbk.size()) {
    // A lead byte in the last position counts as one byte. With maxBytes 3 and two double-byte
    // characters, end stops at 2.
    const size_t step = IsGbkLeadByte(static_cast<unsigned char>(gbk[end])) && end + 1 < gbk.size() ? 2 : 1;
    if (end + step > maxBytes) break;
    end += step;
  }
  return gbk.substr(0, end);
}

bool GbkStartsText(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  // A prefix that ends in the middle of a character of `text` does not match.
  size_t i = 0;
  while (i < prefix.size()) {
    // Steps through the characters of text, not of prefix, so a prefix whose end splits one of
    // text's pairs fails.
    size_t unit = IsGbkLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i + unit > prefix.size()) return false;
    i += unit;
  }
  return GbkCompareText(text.substr(0, prefix.size()), prefix) == 0;
}

namespace {
std::string MapAscii(std::string_view text, bool upper) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsGbkLeadByte(c)) {
      // Skips the trail byte so it is not case-mapped, even when it has the value of an ASCII
      // letter.
      ++i;  // trail byte stays as it is
      continue;
    }
    if (upper && c >= 'a' && c <= 'z') out[i] = char(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') out[i] = char(c + 32);
  }
  return out;
}
}  // namespace

std::string GbkUpperCase(std::string_view text) { return MapAscii(text, true); }
std::string GbkLowerCase(std::string_view text) { return MapAscii(text, false); }

}  // namespace platform
