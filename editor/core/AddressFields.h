#pragma once
// The card and server addresses and ports the user types, checked where they are typed with one
// rule for every field: the inspector's link settings, the card-settings dialog's IP fields and
// the remote-server dialog. An IPv4 address is four decimal numbers 0-255 joined by dots
// ("192.168.0.99"); nothing else is taken and no name is ever looked up. A port is 1-65535; 0
// only where it means "a port the system picks" (the local port of a link).
//
// A refused value is told in a message box that names the field; the field keeps the value it
// had. Texts are GBK, like every text of the editor.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace editor {

class TDialogs;

// A dotted IPv4 address in network byte order; blanks around it are ignored.
std::optional<uint32_t> ParseDottedIp(std::string_view text);
// The address as it is kept: the text without the blanks around it; nothing when it is no
// dotted IPv4 address.
std::optional<std::string> DottedIpText(std::string_view text);

enum class TPortUse : uint8_t {
  Remote,  // where a card or a server listens: 1-65535
  Local,   // a link's own port: 0-65535, 0 letting the system pick a free one
};
bool IsPortNumber(int64_t value, TPortUse use);
// A decimal port number (blanks around it ignored) that IsPortNumber takes.
std::optional<int> ParsePort(std::string_view text, TPortUse use);

// How every refusal of a typed value begins: the field's caption, then the typed text in
// Chinese quotes (字段“text”).
std::string TypedInField(std::string_view field, std::string_view text);

// Why `text` is refused for the field captioned `field`.
std::string IpRefusal(std::string_view field, std::string_view text);
std::string PortRefusal(std::string_view field, std::string_view text, TPortUse use);
// Tells the user so: a message box "提示信息" with a warning.
void RefuseIp(TDialogs& dialogs, std::string_view field, std::string_view text);
void RefusePort(TDialogs& dialogs, std::string_view field, std::string_view text, TPortUse use);

}  // namespace editor
