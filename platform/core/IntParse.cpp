/*
 * Reads text as a 32-bit integer. parseInt takes the hexadecimal path when the text begins exactly
 * with "0x" or "0X" and otherwise reads signed decimal with clamping. Only the decimal path can
 * report no number; parseIntOrZero turns that into 0.
 */
#include "platform/core/IntParse.h"

namespace pav {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

size_t skipSpace(std::string_view text, size_t at)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

// The text after a leading "0x": read as C's unsigned hexadecimal conversion does, so a
// value too large for 32 bits saturates (the sign is then not applied).
int32_t parseHex(std::string_view text)
{
    // The text after the prefix may itself carry white space, a sign and a second "0x", so "0x-1F"
    // gives -31.
    size_t at = skipSpace(text, 0);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X'))
        at += 2;
    uint32_t value = 0;
    bool overflow = false;
    for (; at < text.size(); ++at) {
        int digit = hexDigit(text[at]);
        if (digit < 0)
            break;
        // Above 0x0FFFFFFF another 4-bit shift would lose high bits, so the value is marked as
        // overflowed and the remaining digits are only consumed.
        if (value > (UINT32_MAX >> 4))
            overflow = true;
        else
            value = (value << 4) | static_cast<uint32_t>(digit);
    }
    // "0xFFFFFFFFF" (nine digits) overflows to 0xFFFFFFFF, read as -1; "0x-10" negates modulo 2^32
    // to 0xFFFFFFF0, which is -16.
    if (overflow)
        value = UINT32_MAX;
    else if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

} // namespace

std::optional<int32_t> parseInt(std::string_view text)
{
    // Only a prefix at the very start counts: " 0x1F" takes the decimal path, stops at the "x" and
    // gives 0.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return parseHex(text.substr(2));

    size_t at = skipSpace(text, 0);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Stops growing just past the 32-bit range, so any number of digits is safe.
    constexpr int64_t limit = int64_t(INT32_MAX) + 1;
    int64_t value = 0;
    bool anyDigit = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        anyDigit = true;
        // Once past the limit, digits are skipped: "99999999999" stops growing at 9999999999 and
        // then clamps to INT32_MAX.
        if (value <= limit)
            value = value * 10 + (text[at] - '0');
    }
    if (!anyDigit)
        return std::nullopt;
    if (negative)
        return value >= limit ? INT32_MIN : static_cast<int32_t>(-value);
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

int32_t parseIntOrZero(std::string_view text)
{
    return parseInt(text).value_or(0);
}

} // namespace pav
