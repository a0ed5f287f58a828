#pragma once

#include <cstdint>
#include <string>

namespace pav {

// Integers in plain decimal: no sign for non-negative values, no leading zeros.
std::string numberToText(int64_t value);
// Floating-point values with at most 10 significant digits; whole values show no decimal
// point (120.0 gives "120"). NaN gives "NaN", infinities "Infinity" and "-Infinity".
std::string numberToText(double value);

} // namespace pav
