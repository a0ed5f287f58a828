// The numeric-field parse, checked against the C library's conversions it is modelled on.
#include "platform/core/IntParse.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool isHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// strtoll in base 10 up to the first NUL (the parse stops there too), clamped to 32 bits.
std::optional<int32_t> decimalReference(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    if (end == begin)
        return std::nullopt;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

// The text after "0x": white space, a sign, another optional "0x", hex digits; read as
// strtoull would, saturating at 32 bits before the sign is applied.
int32_t hexReference(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && text[at] != '\0' && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // strtoull would skip more white space or take a second sign; the parse takes neither.
    if (at >= text.size() || !isHexDigit(text[at]))
        return 0;
    errno = 0;
    const unsigned long long magnitude = std::strtoull(text.c_str() + at, nullptr, 16);
    if (errno == ERANGE || magnitude > UINT32_MAX)
        return int32_t(UINT32_MAX);
    const uint32_t value = negative ? 0u - uint32_t(magnitude) : uint32_t(magnitude);
    return int32_t(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<int32_t> parsed = pav::parseInt(text);
    const bool hex = size >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::optional<int32_t> expected
        = hex ? std::optional<int32_t>(hexReference(text.substr(2))) : decimalReference(text);
    if (parsed != expected)
        std::abort();
    if (pav::parseIntOrZero(text) != parsed.value_or(0))
        std::abort();
    return 0;
}
