// What the forms take from their fields and what they say when they refuse one: numbers as the
// card dialog and the coordinates take them, texts and names GBK cannot hold, and the printable
// form of what reaches the screen from files, the system or the keyboard.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "clients/quayside/FieldChecks.h"
#include "clients/quayside/ShownText.h"
#include "clients/quayside/StationData.h"
#include "platform/base/GbkText.h"

namespace quayside {
namespace {

TEST(FieldChecks, CoordinatesAreWholeNumbersOnACard) {
  struct TCase {
    const char* Typed;
    std::optional<int32_t> Value;
  };
  const TCase cases[] = {
      {"0", 0},
      {"127", 127},
      {" 12 ", 12},
      {"\xE3\x80\x80" "12\xE3\x80\x80", 12},  // ideographic spaces around it
      {"007", 7},
      {"65534", 65534},
      {"65535", std::nullopt},  // no card is wider than 65535: its last pixel is 65534
      {"99999999999", std::nullopt},
      {"4294967296", std::nullopt},  // would wrap to 0 in 32 bits
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
      {"-7", std::nullopt},
      {"+7", std::nullopt},
      {"1.5", std::nullopt},
      {"\xEF\xBC\x91\xEF\xBC\x92", std::nullopt},  // full-width "１２"
      {"0x10", std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    EXPECT_EQ(c.Value, WholeNumber(c.Typed, 0, MaxCoordinate));
    const std::string refusal = NumberRefusal("坐标X", c.Typed, 0, MaxCoordinate);
    if (c.Value)
      EXPECT_EQ("", refusal);
    else
      EXPECT_EQ("坐标X“" + PrintableUtf8(c.Typed) + "”必须是0至65534之间的整数", refusal);
  }
  EXPECT_EQ("坐标Y“99999999999”必须是0至65534之间的整数",
            NumberRefusal("坐标Y", "99999999999", 0, MaxCoordinate));
  // What was typed shows as typed, a control character as its escape.
  EXPECT_EQ("坐标X“１２”必须是0至65534之间的整数", NumberRefusal("坐标X", "１２", 0, MaxCoordinate));
  EXPECT_EQ("坐标X“1\\x092”必须是0至65534之间的整数", NumberRefusal("坐标X", "1\t2", 0, MaxCoordinate));
  // The card dialog's ranges.
  EXPECT_EQ(std::optional<int32_t>(1), WholeNumber("1", 1, MaxCardSide));
  EXPECT_EQ(std::nullopt, WholeNumber("0", 1, MaxCardSide));
  EXPECT_EQ(std::optional<int32_t>(255), WholeNumber("255", 0, MaxCardAddress));
  EXPECT_EQ(std::nullopt, WholeNumber("256", 0, MaxCardAddress));
}

TEST(FieldChecks, TextsAndNamesGbkCannotHoldAreRefused) {
  struct TCase {
    const char* Text;
    std::u32string Unsavable;
  };
  const TCase cases[] = {
      {"", U""},
      {"欢迎乘车 Welcome 1号站台", U""},
      {"€ 々 〇 ①", U""},  // in GBK (the euro as its single byte 0x80)
      {"站台\n第二行\t", U""},
      {"Seoul 서울 ✓ ok", U"서울✓"},
      {"站台한€", U"한"},
      {"서울 서울", U"서울"},  // each once
      {"🚄 G1234", U"🚄"},      // beyond the basic plane
      {"a\u200Bb", U"\u200B"},  // invisible: shown by its code
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::vector<char32_t> unsavable = CharsGbkCannotHold(c.Text);
    EXPECT_EQ(c.Unsavable, std::u32string(unsavable.begin(), unsavable.end()));
    const std::string refusal = GbkRefusal("显示内容", c.Text);
    bool lossless = false;
    platform::Utf8ToGbk(c.Text, &lossless);
    EXPECT_EQ(lossless, refusal.empty());
  }
  EXPECT_EQ("显示内容中有GBK编码无法保存的字符：서(U+C11C) 울(U+C6B8) ✓(U+2713)，请删去或换掉它们",
            GbkRefusal("显示内容", "Seoul 서울 ✓ ok"));
  EXPECT_EQ("显示卡1的显示名称中有GBK编码无法保存的字符：한(U+D55C)，请删去或换掉它们",
            GbkRefusal("显示卡1的显示名称", "站台한€"));
  EXPECT_EQ("字体名中有GBK编码无法保存的字符：\u200B(U+200B)，请删去或换掉它们",
            GbkRefusal("字体名", "a\u200Bb"));
  // Many: the first eight, and how many there are.
  EXPECT_EQ("显示内容中有GBK编码无法保存的字符：가(U+AC00) 나(U+B098) 다(U+B2E4) 라(U+B77C) "
            "마(U+B9C8) 바(U+BC14) 사(U+C0AC) 아(U+C544)等10个，请删去或换掉它们",
            GbkRefusal("显示内容", "가나다라마바사아자차"));
}

TEST(ShownText, OnlyPrintableCharactersReachTheScreen) {
  struct TCase {
    std::string In;
    std::string Utf8Out;  // as UTF-8
    std::string GbkOut;   // the same bytes taken as GBK
  };
  const TCase cases[] = {
      {"End tag of ITEM element not found", "End tag of ITEM element not found",
       "End tag of ITEM element not found"},
      {"line\nnext", "line\nnext", "line\nnext"},
      {"a\tb\rc\x7F", "a\\x09b\\x0Dc\\x7F", "a\\x09b\\x0Dc\\x7F"},
      {std::string("nul\0end", 7), "nul\\x00end", "nul\\x00end"},
      {"\xE7\xAB\x99", "站", "绔\\x99"},       // UTF-8 "站": as GBK, one pair and a stray byte
      {"\xB3\xB5", "\\xB3\\xB5", "车"},        // GBK "车": no UTF-8
      {"\xFF\xFE", "\\xFF\\xFE", "\\xFF\\xFE"},  // neither
      {"\xC2\x85", "\\xC2\\x85", "聟"},          // UTF-8 NEL, a C1 control
      {"\xED\xA0\x80", "\\xED\\xA0\\x80", "頎\\x80"},  // a UTF-8 surrogate
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.In);
    EXPECT_EQ(c.Utf8Out, PrintableUtf8(c.In));
    EXPECT_EQ(c.GbkOut, PrintableGbk(c.In));
  }
}

}  // namespace
}  // namespace quayside
