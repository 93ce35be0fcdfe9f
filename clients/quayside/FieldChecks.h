#pragma once
// What the forms take from a field before anything is kept or sent, and what they say when a
// field holds what cannot be: the card dialog's numbers and names, the main form's coordinates,
// text and font. Typed text is UTF-8 here; the files hold GBK.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quayside {

// A whole decimal number in `low`..`high` (low >= 0), blanks around it allowed; nothing else:
// no sign, no letters after it ("12abc" is not 12), no full-width digits.
std::optional<int32_t> WholeNumber(std::string_view typed, int32_t low, int32_t high);

// Why the field `field` does not hold a whole number in `low`..`high`, showing what was typed:
// 坐标X“abc”必须是0至65534之间的整数. Empty when it does.
std::string NumberRefusal(std::string_view field, std::string_view typed, int32_t low,
                          int32_t high);

// The characters of `utf8` that GBK cannot hold, each once, in the order they first appear.
std::vector<char32_t> CharsGbkCannotHold(std::string_view utf8);

// Why what was typed into `field` cannot be kept in the GBK files, listing the characters at
// fault with their code points (an invisible one shows by its code); empty when every
// character can be kept. Nothing is changed to "?" behind the operator's back.
std::string GbkRefusal(std::string_view field, std::string_view utf8);

}  // namespace quayside
