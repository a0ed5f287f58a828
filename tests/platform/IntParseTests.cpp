/*
 * Checks pav::parseInt and pav::parseIntOrZero on the shared text table plus the edge rows below,
 * then on long digit runs and on string views cut from longer buffers. Every row goes through both
 * functions, and parseIntOrZero must give 0 wherever parseInt gives no value.
 */
#include "fixtures/IntTextCases.h"
#include "platform/core/IntParse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pav::test::IntTextCase;

// Beyond the forms of the number fields.
const std::vector<IntTextCase> edgeCases = {
    // Decimal edges.
    {"2147483647", 2147483647},
    {"-2147483648", -2147483648},
    {"2147483648", 2147483647},
    {"-2147483649", -2147483648},
    {"\t\n\v\f\r 12", 12},
    {"-0", 0},
    {"+-5", std::nullopt},
    {" - 5", std::nullopt},
    {"\xA0"
     "5",
     std::nullopt},
    {"x28", std::nullopt},
    {"0", 0},
    {"00x1", 0},
    // Hexadecimal edges.
    {"0x-1", -1},
    {"0x+1f", 31},
    {"0x 1f", 31},
    {"0x\t-10", -16},
    {"0x0x1f", 31},
    {"0X0X10", 16},
    {"0xg", 0},
    {"0x1fz9", 31},
    {"0x7FFFFFFF", 2147483647},
    {"0x80000000", -2147483648},
    {"0x100000000", -1},
    {"0x-100000000", -1},
    {"0x-80000000", -2147483648},
    {"0xabcdef", 0xabcdef},
    {"0xABCDEF", 0xABCDEF},
};

// Copies the shared table, so the edge rows are appended to the copy and pav::test::intTextCases
// stays as it was.
std::vector<IntTextCase> parseCases()
{
    std::vector<IntTextCase> cases = pav::test::intTextCases;
    cases.insert(cases.end(), edgeCases.begin(), edgeCases.end());
    return cases;
}

TEST(IntParse, ReadsEveryFormOfTheTable)
{
    for (const auto& c : parseCases()) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(pav::parseInt(c.text), c.value);
        // A rejected row such as "+-5" must give 0 here.
        EXPECT_EQ(pav::parseIntOrZero(c.text), c.value.value_or(0));
    }
}

TEST(IntParse, LongDigitRunsSaturateWithoutOverflow)
{
    // 5000 nines lie far past 32 bits. Decimal text clamps to 2147483647 or -2147483648, and
    // hexadecimal of either sign comes out as -1, matching the 0x100000000 rows above.
    std::string nines(5000, '9');
    EXPECT_EQ(pav::parseInt(nines), 2147483647);
    EXPECT_EQ(pav::parseInt("-" + nines), -2147483648);
    EXPECT_EQ(pav::parseInt("0x" + std::string(5000, 'f')), -1);
    EXPECT_EQ(pav::parseInt("0x-" + std::string(5000, 'f')), -1);
}

TEST(IntParse, LeadingZerosDoNotCountTowardsOverflow)
{
    // With 5000 zeros ahead of the digits, counting the zeros as significant would saturate
    // instead of giving 42.
    EXPECT_EQ(pav::parseInt(std::string(5000, '0') + "42"), 42);
    EXPECT_EQ(pav::parseInt("-" + std::string(5000, '0') + "2147483648"), -2147483648);
    EXPECT_EQ(pav::parseInt("0x" + std::string(5000, '0') + "1f"), 31);
}

TEST(IntParse, StopsAtTheViewsEnd)
{
    // A view into a longer buffer must not read the digits after it.
    std::string buffer = "12345";
    // The view ends after "12", and the next one after "0x1f", although each buffer goes on with
    // more digits.
    EXPECT_EQ(pav::parseInt(std::string_view(buffer).substr(0, 2)), 12);
    std::string hex = "0x1fff";
    EXPECT_EQ(pav::parseInt(std::string_view(hex).substr(0, 4)), 31);
}

} // namespace
