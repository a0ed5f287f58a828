/*
 * Tests small core pieces. thrownToText must turn any caught exception into text. The trace tests
 * cover the output format, the macro and whole lines under threads, plus traceFileName. Further
 * tests cover numberToText for integers and doubles, Rectangle::unionWith, and the Dynamic value
 * type's conversions, calls and object casts. The trace tests run under TraceTest, which captures
 * standard output for the fixture's life and reads it back with written(). Most tests are tables
 * of cases run under SCOPED_TRACE, so a failure names its case.
 */
#include "fixtures/StdoutCapture.h"
#include "fixtures/TestSupport.h"
#include "platform/core/Dynamic.h"
#include "platform/core/Error.h"
#include "platform/core/Geometry.h"
#include "platform/core/NumberText.h"
#include "platform/core/Trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

// --- Errors ---

struct ThrownCase {
    // Case label, the callable that throws, and the text thrownToText must return.
    std::string name;
    std::function<void()> raise;
    std::string expected;
};

TEST(ThrownToText, ConvertsEveryKindOfThrownValue)
{
    // Errors, thrown text, literals and std::exception types give their message. Values with no
    // text, such as 42 or 1.5, give an empty string, as does a null exception_ptr.
    std::vector<ThrownCase> cases = {
        {"Error", [] { throw pav::Error("broken"); }, "broken"},
        {"empty Error", [] { throw pav::Error(); }, ""},
        {"thrown text", [] { throw pav::ThrownText("not found"); }, "not found"},
        {"literal", [] { throw "literal text"; }, "literal text"},
        {"std::exception", [] { throw std::runtime_error("runtime"); }, "runtime"},
        {"derived std::exception", [] { throw std::out_of_range("range"); }, "range"},
        {"integer", [] { throw 42; }, ""},
        {"double", [] { throw 1.5; }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Catching into an exception_ptr keeps the thrown value alive after the catch block, so
        // thrownToText can inspect it.
        std::exception_ptr thrown;
        try {
            c.raise();
        } catch (...) {
            thrown = std::current_exception();
        }
        ASSERT_TRUE(thrown);
        EXPECT_EQ(pav::thrownToText(thrown), c.expected);
    }
    EXPECT_EQ(pav::thrownToText(nullptr), "");
}

TEST(ThrownToText, ErrorIsAStdExceptionWithItsMessage)
{
    try {
        throw pav::Error("through the base");
    } catch (const std::exception& error) {
        // Error derives from std::exception, and what() returns the same text as its message.
        EXPECT_STREQ(error.what(), "through the base");
    }
}

// --- Trace ---

// Standard output goes to a file for the fixture's life.
class TraceTest : public ::testing::Test {
protected:
    // What reached standard output so far, without flushing any stream.
    std::string written() const { return m_output.peek(); }

private:
    pav::test::StdoutCapture m_output;
};

TEST_F(TraceTest, WritesFileLineMessageAndExtras)
{
    // Each line reads file:line: message, followed by each extra after a comma, empty extras
    // included. A null message prints "null", and the calls without a file give "?:0".
    pav::trace("Main", 12, std::string("hello"));
    pav::trace("Main", 13, std::string("with extras"), {"a", "b c", ""});
    pav::trace("Other", -1, std::nullopt);
    pav::trace("Other", 2, std::nullopt, {"x"});
    pav::trace(std::string("no position"));
    pav::trace(std::nullopt);
    EXPECT_EQ(written(),
              "Main:12: hello\n"
              "Main:13: with extras,a,b c,\n"
              "Other:-1: null\n"
              "Other:2: null,x\n"
              "?:0: no position\n"
              "?:0: null\n");
}

TEST_F(TraceTest, MacroGivesThisFilesNameAndLine)
{
    // The macro reports the line where it is used, hence __LINE__ + 1. The file part is this
    // file's name without folders or extension.
    int line = __LINE__ + 1;
    PAV_TRACE(std::string("here"));
    EXPECT_EQ(written(), "CoreTests:" + std::to_string(line) + ": here\n");
}

TEST_F(TraceTest, EachLineArrivesWholeWhileOthersTrace)
{
    // Long lines from several threads: a line written in pieces would be cut by another.
    const int threads = 8, perThread = 100;
    // Two runs of 3000 dots make each line over 6000 bytes long.
    const std::string padding(3000, '.');
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                pav::trace("T" + std::to_string(t), i, padding, {std::to_string(t), padding});
        });
    }
    for (auto& worker : workers)
        worker.join();

    // Each line is parsed back into its thread and number, rebuilt, and must match exactly. The
    // set must then hold 800 distinct pairs, so no line was cut, merged or lost.
    std::istringstream lines(written());
    std::string line;
    std::set<std::string> seen;
    while (std::getline(lines, line)) {
        auto colon = line.find(':');
        ASSERT_NE(colon, std::string::npos);
        // The thread number runs from after the leading 'T' up to the first colon.
        std::string thread = line.substr(1, colon - 1);
        // The trace number lies between the first and second colons.
        std::string number = line.substr(colon + 1, line.find(':', colon + 1) - colon - 1);
        ASSERT_EQ(line, "T" + thread + ":" + number + ": " + padding + "," + thread + "," + padding);
        seen.insert(thread + "/" + number);
    }
    EXPECT_EQ(seen.size(), size_t(threads * perThread));
}

TEST(TraceFileName, StripsFoldersAndTheLastExtension)
{
    // Both slash kinds separate folders, even when mixed. Only the part after the last dot of the
    // final name is dropped, so dir.d/Main keeps Main and Main.test.cpp gives Main.test.
    struct Case {
        std::string path, expected;
    } cases[] = {
        {"a/b/Main.cpp", "Main"},
        {"a\\b\\Main.cpp", "Main"},
        {"a/b\\c/Mixed.h", "Mixed"},
        {"Main.cpp", "Main"},
        {"Main", "Main"},
        {"dir.d/Main", "Main"},
        {"src/Main.test.cpp", "Main.test"},
        {"/abs/path/File.cc", "File"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(pav::traceFileName(c.path), c.expected);
    }
}

// --- Number text ---

TEST(NumberText, Integers)
{
    EXPECT_EQ(pav::numberToText(int64_t(0)), "0");
    EXPECT_EQ(pav::numberToText(int64_t(-42)), "-42");
    // Both int64 extremes must print exactly, including the minimum, whose magnitude has no
    // positive int64.
    EXPECT_EQ(pav::numberToText(std::numeric_limits<int64_t>::max()), "9223372036854775807");
    EXPECT_EQ(pav::numberToText(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

TEST(NumberText, FloatingPointValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Non-integral values use 10 significant digits with trailing zeros dropped, switching to
    // exponent form when they need more digits. For example, 0.1 + 0.2 gives 0.3 and 12345678901.5
    // gives 1.23456789e+10. Integral values print whole up to -2^63, while 2^63 already uses
    // exponent form. -0 prints as 0.
    struct Case {
        double value;
        std::string expected;
    } cases[] = {
        {120.0, "120"},
        {0.5, "0.5"},
        {-2.25, "-2.25"},
        {1.0 / 3.0, "0.3333333333"},
        {-2.0 / 3.0, "-0.6666666667"},
        {0.1 + 0.2, "0.3"},
        {123456.789, "123456.789"},
        {0.0, "0"},
        {-0.0, "0"},
        {1e15, "1000000000000000"},
        {-9223372036854775808.0, "-9223372036854775808"},
        {9223372036854775808.0, "9.223372037e+18"},
        {1e21, "1e+21"},
        {1e-7, "1e-07"},
        {12345678901.5, "1.23456789e+10"},
        {std::nan(""), "NaN"},
        {inf, "Infinity"},
        {-inf, "-Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(pav::numberToText(c.value), c.expected);
    }
}

// --- Geometry ---

TEST(Rectangle, UnionHoldsBothAndIgnoresEmptySides)
{
    // The union must contain both rectangles. A side with zero or negative width or height counts
    // as empty, and the other side is returned unchanged; when both are empty, the other is
    // returned. For example, "apart" spans x from -5 to 12 and y from -3 to 3, giving width 17 and
    // height 6.
    struct Case {
        std::string name;
        pav::Rectangle a, b, expected;
    } cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {"apart", {-5, 2, 1, 1}, {10, -3, 2, 4}, {-5, -3, 17, 6}},
        {"inside", {0, 0, 10, 10}, {2, 2, 1, 1}, {0, 0, 10, 10}},
        {"this empty", {100, 100, 0, 5}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"other empty", {1, 2, 3, 4}, {-50, -50, 5, 0}, {1, 2, 3, 4}},
        {"negative size is empty", {1, 2, 3, 4}, {-50, -50, -5, 10}, {1, 2, 3, 4}},
        {"both empty", {7, 7, 0, 0}, {8, 8, 0, -1}, {8, 8, 0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = c.a.unionWith(c.b);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
    }
}

// --- Dynamic ---

class Thing : public pav::Object { };

// One value and what toInt, toText and toBool must give for it.
struct DynamicCase {
    std::string name;
    pav::Dynamic value;
    int32_t asInt;
    std::string asText;
    bool asBool;
};

TEST(Dynamic, ConvertsEveryKind)
{
    const double inf = std::numeric_limits<double>::infinity();
    pav::DynamicFunction function = [](const std::vector<pav::Dynamic>&) { return pav::Dynamic(); };
    // toInt truncates toward zero and saturates at the int32 limits (1e12 gives 2147483647), and
    // NaN and infinities give 0. Text reads its leading number, taking a 0x prefix as hex, and a
    // plain word gives 0. toBool is false for null, zero, NaN, empty text and a null object, but
    // true for any non-empty text, even "0".
    std::vector<DynamicCase> cases = {
        {"null", pav::Dynamic(), 0, "null", false},
        {"true", true, 1, "true", true},
        {"false", false, 0, "false", false},
        {"int", int32_t(-7), -7, "-7", true},
        {"zero int", int32_t(0), 0, "0", false},
        {"double", 3.9, 3, "3.9", true},
        {"negative double", -3.9, -3, "-3.9", true},
        {"whole double", 120.0, 120, "120", true},
        {"zero double", 0.0, 0, "0", false},
        {"large double", 1e12, 2147483647, "1000000000000", true},
        {"large negative double", -1e12, -2147483648, "-1000000000000", true},
        {"NaN", std::nan(""), 0, "NaN", false},
        {"infinity", inf, 0, "Infinity", true},
        {"negative infinity", -inf, 0, "-Infinity", true},
        {"number text", "42px", 42, "42px", true},
        {"hex text", "0x10", 16, "0x10", true},
        {"word", "abc", 0, "abc", true},
        {"text zero", "0", 0, "0", true},
        {"empty text", "", 0, "", false},
        {"object", std::make_shared<Thing>(), 0, "[object]", true},
        {"null object", std::shared_ptr<Thing>(), 0, "null", false},
        {"function", function, 0, "[function]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.toInt(), c.asInt);
        EXPECT_EQ(c.value.toText(), c.asText);
        EXPECT_EQ(c.value.toBool(), c.asBool);
    }
}

TEST(Dynamic, CallsFunctionsWithTheirArguments)
{
    // Adds the toInt of every argument, so each kind of value can be passed in.
    pav::Dynamic sum(pav::DynamicFunction([](const std::vector<pav::Dynamic>& arguments) {
        int32_t total = 0;
        for (const auto& argument : arguments)
            total += argument.toInt();
        return pav::Dynamic(total);
    }));
    // 2, plus 40 read from the text, plus 1 from true, gives 43. No arguments give 0.
    EXPECT_EQ(sum.call({int32_t(2), "40", true}).toInt(), 43);
    EXPECT_EQ(sum.call({}).toInt(), 0);
}

TEST(Dynamic, CallingAnythingElseRaisesError)
{
    // An empty DynamicFunction counts as not a function, as do null, number, text and object
    // values.
    std::vector<pav::Dynamic> notFunctions
        = {pav::Dynamic(), int32_t(1), "f", std::make_shared<Thing>(), pav::DynamicFunction()};
    for (const auto& value : notFunctions) {
        SCOPED_TRACE(value.toText());
        try {
            value.call({});
            ADD_FAILURE() << "no error raised";
        } catch (const pav::Error& error) {
            EXPECT_EQ(error.message, "Value is not a function");
        }
    }
}

TEST(Dynamic, ToObjectChecksTheType)
{
    class Other : public pav::Object { };
    auto thing = std::make_shared<Thing>();
    pav::Dynamic value(thing);
    // toObject returns the same shared object when the held type matches, and nullptr for another
    // Object type or for a value that holds no object.
    EXPECT_EQ(value.toObject<Thing>(), thing);
    EXPECT_EQ(value.toObject<Other>(), nullptr);
    EXPECT_EQ(pav::Dynamic(int32_t(1)).toObject<Thing>(), nullptr);
}

} // namespace
