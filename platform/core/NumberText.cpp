#include "platform/core/NumberText.h"

#include <cmath>
#include <cstdio>

namespace pav {

std::string numberToText(int64_t value)
{
    return std::to_string(value);
}

std::string numberToText(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // -2^63 <= value < 2^63: the whole value converts to int64 exactly (also turns -0 into 0).
    if (value == std::trunc(value) && value >= -9223372036854775808.0 && value < 9223372036854775808.0)
        return numberToText(static_cast<int64_t>(value));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

} // namespace pav
