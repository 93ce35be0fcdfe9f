#include "IpAddress.h"

#include <arpa/inet.h>

#include <string>

namespace platform {

std::optional<uint32_t> ParseIPv4(std::string_view text) {
  // "255.255.255.255" is the longest; the copy is for the terminator inet_pton needs.
  if (text.empty() || text.size() > 15) return std::nullopt;
  const std::string copy(text);
  in_addr address{};
  if (::inet_pton(AF_INET, copy.c_str(), &address) != 1) return std::nullopt;
  return address.s_addr;
}

}  // namespace platform
