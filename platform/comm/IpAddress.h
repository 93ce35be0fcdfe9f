#pragma once
// Dotted IPv4 addresses as the link's UDP sockets take them: the one check every place that
// takes a card or server address from a person or a caller shares.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// `text` when it is exactly four decimal numbers 0-255 joined by dots (no blanks, no shortened
// forms, no octal, no names), as an address in network byte order.
std::optional<uint32_t> ParseIPv4(std::string_view text);

}  // namespace platform
