#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pav {

// The platform's integer parse. A text starting with "0x" or "0X" is read as unsigned
// hexadecimal (always a number; overflow gives 0xFFFFFFFF, "-" negates modulo 2^32, the
// 32 bits taken as signed). Any other text: leading white space, an optional sign, decimal
// digits up to the first other character, clamped to the 32-bit signed range; without a
// digit the result is no number.
std::optional<int32_t> parseInt(std::string_view text);

// parseInt where no number counts as 0, as the number fields and map cells read.
int32_t parseIntOrZero(std::string_view text);

} // namespace pav
