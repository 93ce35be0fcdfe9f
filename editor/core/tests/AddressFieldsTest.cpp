// The one rule for typed card and server addresses and ports: what is taken, what is refused,
// and how a refusal is told.
#include "editor/core/AddressFields.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "editor/core/tests/Fakes.h"
#include "platform/base/GbkText.h"

namespace editor {
namespace {

using platform::Utf8ToGbk;

TEST(AddressFields, AnIpAddressIsFourNumbersUpTo255) {
  const std::pair<const char*, uint32_t> good[] = {
      {"0.0.0.0", 0},
      {"255.255.255.255", 0xFFFFFFFF},
      {"127.0.0.1", 0x7F000001},
      {" 192.168.0.99 ", 0xC0A80063},
  };
  for (const auto& [text, address] : good) EXPECT_EQ(ParseDottedIp(text), htonl(address)) << text;
  // DottedIpText gives back the accepted address in canonical form, with the surrounding blanks
  // dropped.
  EXPECT_EQ(DottedIpText(" 192.168.0.99 "), "192.168.0.99") << "kept without the blanks";
  EXPECT_EQ(DottedIpText("127.0.0.1"), "127.0.0.1");
  // Shortened, octal-looking, hexadecimal and named forms are other addresses or none: refused.
  for (const char* bad : {"", " ", "999.1.1.1", "256.0.0.0", "1.2.3", "1.2.3.4.5", "1..2.3", "1.2.3.", "01.2.3.4",
                          "1.2.3.-4", "0x7f.0.0.1", "127.1", "1234.1.1.1", "localhost", "::1", "1.2.3.4x",
                          "1.2.3.4/24", "1 .2.3.4", "255.255.255.2555"}) {
    // Each refused text must be refused by both functions alike, so the two can never disagree on
    // what is an address.
    EXPECT_EQ(ParseDottedIp(bad), std::nullopt) << bad;
    EXPECT_EQ(DottedIpText(bad), std::nullopt) << bad;
  }
}

TEST(AddressFields, APortIs1To65535AndZeroOnlyWhereTheSystemPicks) {
  struct TCase {
    const char* Text;
    std::optional<int> Remote, Local;
  };
  // Each case gives the result for a remote port and for a local port, and an empty optional means
  // the text is refused. "0" is the only text whose two results differ. Signs, hexadecimal,
  // decimals, inner blanks and overlong digit strings are refused for both uses.
  const TCase cases[] = {
      {"1", 1, 1},           {"6666", 6666, 6666}, {"65535", 65535, 65535}, {" 8888 ", 8888, 8888},
      {"0", {}, 0},          {"65536", {}, {}},    {"70000", {}, {}},       {"-1", {}, {}},
      {"", {}, {}},          {"0x1F90", {}, {}},   {"+80", {}, {}},         {"80.0", {}, {}},
      {"99999999999", {}, {}}, {"80 80", {}, {}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ParsePort(c.Text, TPortUse::Remote), c.Remote) << c.Text;
    EXPECT_EQ(ParsePort(c.Text, TPortUse::Local), c.Local) << c.Text;
  }
  EXPECT_FALSE(IsPortNumber(0, TPortUse::Remote));
  EXPECT_TRUE(IsPortNumber(0, TPortUse::Local));
  // The value is 4294967376, which would pass as port 80 if it were cut to its low bits. It must
  // be refused.
  EXPECT_FALSE(IsPortNumber(int64_t(1) << 32 | 80, TPortUse::Local)) << "never cut to 32 or 16 bits";
}

TEST(AddressFields, ARefusalNamesTheFieldAndWhatWasTyped) {
  test::TFakeDialogs dialogs;
  RefuseIp(dialogs, Utf8ToGbk("远程服务器IP地址"), "999.1.1.1");
  RefusePort(dialogs, Utf8ToGbk("本地端口号"), "-5", TPortUse::Local);
  RefusePort(dialogs, Utf8ToGbk("远程端口号"), "0", TPortUse::Remote);
  ASSERT_EQ(dialogs.Boxes.size(), 3u);
  for (const auto& box : dialogs.Boxes) {
    EXPECT_EQ(box.Caption, Utf8ToGbk("提示信息"));
    EXPECT_EQ(box.Icon, TMessageIcon::Warning);
    EXPECT_EQ(box.Buttons, TMessageButtons::Ok);
  }
  // rfind(..., 0) == 0 checks that the message begins with the field's name followed by the typed
  // text in quotes.
  EXPECT_EQ(dialogs.Boxes[0].Text.rfind(Utf8ToGbk("远程服务器IP地址“999.1.1.1”"), 0), 0u);
  EXPECT_EQ(dialogs.Boxes[1].Text.rfind(Utf8ToGbk("本地端口号“-5”"), 0), 0u);
  // The stated range follows the use: a local port's message says 0 to 65535, and a remote port's
  // message says 1 to 65535.
  EXPECT_NE(dialogs.Boxes[1].Text.find(Utf8ToGbk("0至65535")), std::string::npos) << "a local port may be 0";
  EXPECT_NE(dialogs.Boxes[2].Text.find(Utf8ToGbk("1至65535")), std::string::npos);
}

}  // namespace
}  // namespace editor
