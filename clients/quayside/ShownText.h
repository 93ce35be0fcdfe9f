#pragma once
// Texts that reach the screen from outside (a file's bytes in a parse error, a system's error
// text, what was typed) show only printable characters: a byte that is no character of its
// encoding, or a control character, shows as an escape "\xNN" instead of a replacement mark or
// nothing. Line feeds stay (a box shows them as line breaks).
#include <string>
#include <string_view>

namespace quayside {

// UTF-8 in and out.
std::string PrintableUtf8(std::string_view utf8);
// GBK in (the files' text), UTF-8 out.
std::string PrintableGbk(std::string_view gbk);

}  // namespace quayside
