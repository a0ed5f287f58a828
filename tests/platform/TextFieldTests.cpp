/*
 * Tests TextField's line splitting, text measurement, auto-sizing, editing and caret handling,
 * along with the font engine calls the field uses. The fixture gives each test a fresh field with
 * the test font at size 14 in black. widthOf measures strings with the font engine directly, so
 * expected widths are independent of the field's own measuring. The editing tests use UTF-8
 * strings to check that the caret and deletions move by whole characters, never by single bytes.
 * They also check that caretIndexAt and caretPosition turn points into byte indexes and back
 * through the same line measurements.
 */
#include "fixtures/StdoutCapture.h"
#include "fixtures/TestSupport.h"
#include "platform/core/Error.h"
#include "platform/text/FontEngine.h"
#include "platform/text/TextField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using pav::EditKey;
using pav::TextField;
using pav::TextFieldAutoSize;
using pav::TextFormat;

// widthOf and SetUp must both use this size, or the expected widths would not match the field's.
constexpr int fontSize = 14;

TextFormat blackText(const std::string& font, double size)
{
    TextFormat format;
    format.font = font;
    format.size = size;
    format.color = 0x000000;
    return format;
}

// gtest builds a new fixture for each test, so the field starts with no text each time.
class TextFieldTest : public ::testing::Test {
protected:
    TextField field;

    void SetUp() override { field.setDefaultTextFormat(blackText(pav::test::fontPath(), fontSize)); }

    double widthOf(const std::string& line) const
    {
        return pav::text::textWidth(pav::test::fontPath(), fontSize, line);
    }
};

// --- Lines ---

struct LinesCase {
    std::string text;
    std::vector<std::string> lines; // as getLineText gives them
};

TEST_F(TextFieldTest, LinesKeepTheirBreakButTheLastHasNone)
{
    // The break stays at the end of its line. "\r\n" counts as one break, and a lone "\r" is a
    // break too. Text ending in a break has an empty last line, so "\n\n" gives 3 lines, and even
    // empty text has one line.
    std::vector<LinesCase> cases = {
        {"", {""}},
        {"one", {"one"}},
        {"one\ntwo", {"one\n", "two"}},
        {"one\n", {"one\n", ""}},
        {"\n\n", {"\n", "\n", ""}},
        {"a\r\nb", {"a\r\n", "b"}},
        {"a\rb\nc", {"a\r", "b\n", "c"}},
        {"a\n\r\nb", {"a\n", "\r\n", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        field.setText(c.text);
        ASSERT_EQ(field.numLines(), int(c.lines.size()));
        for (int i = 0; i < field.numLines(); ++i)
            EXPECT_EQ(field.getLineText(i), c.lines[size_t(i)]) << "line " << i;
        // Indexes one past the last line, or negative, throw pav::Error rather than returning
        // text.
        EXPECT_THROW(field.getLineText(field.numLines()), pav::Error);
        EXPECT_THROW(field.getLineText(-1), pav::Error);
    }
}

TEST_F(TextFieldTest, TextHeightIsLinesTimesLineHeight)
{
    const double lineHeight = field.lineHeight();
    ASSERT_GT(lineHeight, 0);
    for (const std::string text : {"", "x", "x\ny", "x\ny\nz\n", "\n\n\n\n"}) {
        SCOPED_TRACE(::testing::PrintToString(text));
        field.setText(text);
        // Line counts here are 1, 1, 2, 4 and 5, because a trailing break adds an empty last line.
        EXPECT_DOUBLE_EQ(field.textHeight(), field.numLines() * lineHeight);
    }

    TextFormat spaced = blackText(pav::test::fontPath(), fontSize);
    // Leading adds to every line's height: with leading 3, two lines measure 2 × (lineHeight + 3).
    spaced.leading = 3;
    field.setDefaultTextFormat(spaced);
    field.setText("a\nb");
    EXPECT_DOUBLE_EQ(field.lineHeight(), lineHeight + 3);
    EXPECT_DOUBLE_EQ(field.textHeight(), 2 * (lineHeight + 3));
}

TEST_F(TextFieldTest, TextWidthIsTheWidestLine)
{
    field.setText("short\na much longer line\nmid");
    EXPECT_DOUBLE_EQ(field.textWidth(), widthOf("a much longer line"));
    EXPECT_GT(widthOf("a much longer line"), widthOf("short"));
    field.setText("");
    EXPECT_DOUBLE_EQ(field.textWidth(), 0);
}

TEST_F(TextFieldTest, AutoSizedFieldsAreTheTextPlusTheGutter)
{
    field.setText("Hello, world");
    // Without auto-sizing, the field keeps a 100 × 100 size whatever its text.
    EXPECT_DOUBLE_EQ(field.width(), 100);
    EXPECT_DOUBLE_EQ(field.height(), 100);

    field.setAutoSize(TextFieldAutoSize::LEFT);
    // With auto-sizing, the size is the rounded-up text size plus 4, which is 2 pixels of gutter
    // on each side.
    EXPECT_DOUBLE_EQ(field.width(), std::ceil(field.textWidth()) + 4);
    EXPECT_DOUBLE_EQ(field.height(), std::ceil(field.textHeight()) + 4);

    field.setScaleX(2);
    // width() includes the field's scale, so scale 2 doubles the auto-sized width.
    EXPECT_DOUBLE_EQ(field.width(), 2 * (std::ceil(field.textWidth()) + 4));
}

TEST_F(TextFieldTest, AnEmptyAutoSizedFieldIsOneLineHigh)
{
    field.setAutoSize(TextFieldAutoSize::LEFT);
    field.setText("");
    // Empty text gives ceil(0) + 4 = 4 wide, but one line high, since even empty text has a line.
    EXPECT_DOUBLE_EQ(field.width(), 4);
    EXPECT_DOUBLE_EQ(field.height(), std::ceil(field.lineHeight()) + 4);
}

TEST(FontEngine, OffsetsOfMultiByteCharactersStayAtTheirStart)
{
    const std::string font = pav::test::fontPath();
    const std::string line = "a\xC3\xA9"
                             "b"; // a, é, b
    auto offsets = pav::text::characterOffsets(font, 14, line);
    // There is one offset per byte boundary, 0 through 4, for the 4 bytes of "a", the two bytes of
    // é, and "b".
    ASSERT_EQ(offsets.size(), line.size() + 1);
    const int a = pav::text::textWidth(font, 14, "a");
    const int ae = pav::text::textWidth(font, 14, "a\xC3\xA9");
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[1], a);
    // Index 2 falls inside é, between its two bytes, so its offset stays at é's start, equal to
    // the width of "a".
    EXPECT_EQ(offsets[2], a);
    EXPECT_EQ(offsets[3], ae);
    EXPECT_EQ(offsets[4], pav::text::textWidth(font, 14, line));
    EXPECT_LT(offsets[1], offsets[3]);
    EXPECT_LT(offsets[3], offsets[4]);

    auto metrics = pav::text::fontMetrics(font, 14);
    EXPECT_GT(metrics.ascent, 0);
    EXPECT_LT(metrics.ascent, metrics.lineHeight);
    // An empty line draws nothing and returns null rather than an empty bitmap.
    EXPECT_EQ(pav::text::renderLine(font, 14, 0x000000, ""), nullptr);
    auto drawn = pav::text::renderLine(font, 14, 0x000000, line);
    ASSERT_TRUE(drawn);
    // The drawn line is exactly as wide as its measured width, the last offset.
    EXPECT_EQ(drawn->width(), offsets[4]);
    EXPECT_TRUE(drawn->transparent());
}

TEST_F(TextFieldTest, ALongerLineMakesTheFieldWider)
{
    field.setAutoSize(TextFieldAutoSize::LEFT);
    field.setText("abc");
    double narrow = field.width();
    double lowOnly = field.height();
    field.appendText("def");
    EXPECT_EQ(field.text(), "abcdef");
    EXPECT_GT(field.width(), narrow);
    // Appending to the same line widens the field but leaves its height unchanged.
    EXPECT_DOUBLE_EQ(field.height(), lowOnly);

    double oneLine = field.width();
    field.appendText("\nx");
    EXPECT_EQ(field.numLines(), 2);
    // "x" on the new line is narrower than "abcdef", so the widest line, and with it the width,
    // stays the same.
    EXPECT_DOUBLE_EQ(field.width(), oneLine);
    EXPECT_GT(field.height(), lowOnly);
}

TEST_F(TextFieldTest, ChangingTheFormatRemeasures)
{
    field.setAutoSize(TextFieldAutoSize::LEFT);
    field.setText("measure me");
    double small = field.textWidth();
    double smallLine = field.lineHeight();
    field.setDefaultTextFormat(blackText(pav::test::fontPath(), 2 * fontSize));
    // Doubling the size must more than 1.5× both measures; the loose bound allows for rounding in
    // the font's metrics.
    EXPECT_GT(field.textWidth(), 1.5 * small);
    EXPECT_GT(field.lineHeight(), 1.5 * smallLine);
}

TEST(TextFieldFont, AMissingFontFileStillMeasures)
{
    // A name of its own each run: a font is looked for, and its failure traced, once.
    static int run = 0;
    const std::string missing = "no/such/font-file-" + std::to_string(++run) + ".ttf";
    TextField field;
    field.setDefaultTextFormat(blackText(missing, 12));
    field.setAutoSize(TextFieldAutoSize::LEFT);
    pav::test::StdoutCapture capture;
    field.setText("still measured");
    double width = field.textWidth();
    double height = field.textHeight();
    std::string traced = capture.finish();
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_DOUBLE_EQ(field.width(), std::ceil(width) + 4);
    // The trace names the missing path in quotes.
    EXPECT_NE(traced.find("\"" + missing + "\""), std::string::npos) << traced;

    field.appendText(" and longer");
    // Measuring still tracks the text after the font failed to load.
    EXPECT_GT(field.textWidth(), width);
}

TEST(TextFieldFont, AFieldWithoutAFormatUsesTheDefaultFont)
{
    TextField field;
    field.setText("default");
    EXPECT_GT(field.textWidth(), 0);
    EXPECT_GT(field.lineHeight(), 0);
}

// --- Editing ---

TEST_F(TextFieldTest, InsertTextGoesInAtTheCaret)
{
    field.setText("hello");
    // setText leaves the caret at the end of the text, byte 5 here.
    EXPECT_EQ(field.caretIndex(), 5u);
    field.insertText("!");
    EXPECT_EQ(field.text(), "hello!");
    field.setCaretIndex(0);
    field.insertText(">>");
    EXPECT_EQ(field.text(), ">>hello!");
    EXPECT_EQ(field.caretIndex(), 2u);
    // Indexes past the end are clamped to the text's size.
    field.setCaretIndex(100);
    EXPECT_EQ(field.caretIndex(), field.text().size());
}

TEST_F(TextFieldTest, TypedLineBreaksAndControlCharactersAreLeftOut)
{
    field.setText("");
    field.insertText("a\nb\rc\r\nd");
    // Each of "\n", "\r" and "\r\n" is dropped, so the field stays one line and the caret lands
    // after "d" at byte 4.
    EXPECT_EQ(field.text(), "abcd");
    EXPECT_EQ(field.numLines(), 1);
    EXPECT_EQ(field.caretIndex(), 4u);
    field.insertText("\n");
    EXPECT_EQ(field.text(), "abcd");
    // The control character 0x7F is dropped, while é is kept as a character.
    field.insertText("é\x7f");
    EXPECT_EQ(field.text(), "abcdé");
}

struct KeyCase {
    std::string name;
    std::string text;
    size_t caret;
    std::vector<EditKey> keys;
    std::string expectedText;
    size_t expectedCaret;
};

TEST_F(TextFieldTest, EditKeysMoveAndDeleteWholeCharacters)
{
    const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"; // a, é, €, 😀, z: 1+2+3+4+1 bytes
    std::vector<KeyCase> cases = {
        {"backspace at the end", "abc", 3, {EditKey::Backspace}, "ab", 2},
        {"backspace at the start", "abc", 0, {EditKey::Backspace}, "abc", 0},
        {"delete in the middle", "abc", 1, {EditKey::Delete}, "ac", 1},
        {"delete at the end", "abc", 3, {EditKey::Delete}, "abc", 3},
        {"left and right", "abc", 1, {EditKey::Right, EditKey::Right, EditKey::Right, EditKey::Left}, "abc", 2},
        {"left at the start", "abc", 0, {EditKey::Left}, "abc", 0},
        {"home and end", "abc", 1, {EditKey::End}, "abc", 3},
        {"home", "abc", 2, {EditKey::Home}, "abc", 0},
        {"backspace over a 4-byte character",
         mixed,
         10,
         {EditKey::Backspace},
         "a\xC3\xA9\xE2\x82\xAC"
         "z",
         6},
        {"backspace over every character",
         mixed,
         10,
         {EditKey::Backspace, EditKey::Backspace, EditKey::Backspace},
         "az",
         1},
        {"delete a 2-byte character", mixed, 1, {EditKey::Delete}, "a\xE2\x82\xAC\xF0\x9F\x98\x80z", 1},
        {"delete a 3-byte character", mixed, 3, {EditKey::Delete}, "a\xC3\xA9\xF0\x9F\x98\x80z", 3},
        {"left over multi-byte characters", mixed, 11, {EditKey::Left, EditKey::Left, EditKey::Left}, mixed, 3},
        {"right over multi-byte characters",
         mixed,
         0,
         {EditKey::Right, EditKey::Right, EditKey::Right, EditKey::Right},
         mixed,
         10},
        {"end then home", mixed, 3, {EditKey::End, EditKey::Home}, mixed, 0},
        {"home and end stay in the caret's line", "ab\ncd\nef", 4, {EditKey::Home}, "ab\ncd\nef", 3},
        {"end of a middle line", "ab\ncd\nef", 3, {EditKey::End}, "ab\ncd\nef", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field.setText(c.text);
        field.setCaretIndex(c.caret);
        // The caret must be set as given before the keys are pressed, or a failure could come from
        // clamping instead of from the keys.
        ASSERT_EQ(field.caretIndex(), c.caret);
        for (EditKey key : c.keys)
            field.pressKey(key);
        EXPECT_EQ(field.text(), c.expectedText);
        EXPECT_EQ(field.caretIndex(), c.expectedCaret);
    }
}

TEST_F(TextFieldTest, TheCaretNeverStandsInsideACharacter)
{
    const std::string text = "\xE2\x82\xAC\xE2\x82\xAC"; // €€
    field.setText(text);
    // Bytes 1 and 2 lie inside the first €, so the caret moves back to that character's start at
    // 0.
    for (size_t index : {1u, 2u}) {
        field.setCaretIndex(index);
        EXPECT_EQ(field.caretIndex(), 0u) << index;
    }
    field.setCaretIndex(4);
    // Index 4 lies inside the second €, which starts at 3.
    EXPECT_EQ(field.caretIndex(), 3u);
    field.insertText("x");
    EXPECT_EQ(field.text(),
              "\xE2\x82\xAC"
              "x\xE2\x82\xAC");
}

TEST_F(TextFieldTest, CaretIndexAtTakesTheNearestCharacterBoundary)
{
    field.setText("abcdef\nxyz");
    const double gutter = TextField::gutter;
    const double lineHeight = field.lineHeight();
    // Each row's y is taken at the middle of its line, below the top gutter.
    const double firstRow = gutter + lineHeight / 2, secondRow = gutter + 1.5 * lineHeight;
    struct Case {
        std::string name;
        double x, y;
        size_t expected;
    };
    // Each point takes the nearest boundary between characters: 0.4 past the end of "abc" gives 3,
    // and 0.4 short of the end of "abcd" gives 4. The second line starts at byte 7, so just past
    // "x" gives 8 and far right gives 10. Points above the field fall on the first line, and
    // points below the last line fall on the last.
    std::vector<Case> cases = {
        {"left of the text", -50, firstRow, 0},
        {"at the start", gutter, firstRow, 0},
        {"just after a boundary", gutter + widthOf("abc") + 0.4, firstRow, 3},
        {"just before a boundary", gutter + widthOf("abcd") - 0.4, firstRow, 4},
        {"right of the line", 1000, firstRow, 6},
        {"second line", gutter + widthOf("x") + 0.2, secondRow, 8},
        {"end of the second line", 1000, secondRow, 10},
        {"above the field", gutter + widthOf("ab"), -100, 2},
        {"below the last line", 1000, 1000, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(field.caretIndexAt(c.x, c.y), c.expected);
    }
}

TEST_F(TextFieldTest, CaretIndexAtSkipsTheInsidesOfCharacters)
{
    const std::string text = "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"; // two 4-byte characters
    field.setText(text);
    const double y = TextField::gutter + 1;
    const double full = widthOf(text);
    // x sweeps from 10% before the text to 10% past it in 5% steps, and only the boundaries 0, 4
    // and 8 may come back.
    for (int step = -2; step <= 22; ++step) {
        double x = TextField::gutter + full * step / 20.0;
        size_t index = field.caretIndexAt(x, y);
        EXPECT_TRUE(index == 0 || index == 4 || index == 8) << "x " << x << " gave " << index;
    }
}

TEST_F(TextFieldTest, TheCaretPositionFollowsTheCaret)
{
    field.setText("ab\ncd");
    field.setCaretIndex(0);
    EXPECT_DOUBLE_EQ(field.caretPosition().x, TextField::gutter);
    EXPECT_DOUBLE_EQ(field.caretPosition().y, TextField::gutter);
    field.setCaretIndex(2);
    EXPECT_DOUBLE_EQ(field.caretPosition().x, TextField::gutter + widthOf("ab"));
    field.setCaretIndex(4);
    EXPECT_DOUBLE_EQ(field.caretPosition().x, TextField::gutter + widthOf("c"));
    EXPECT_DOUBLE_EQ(field.caretPosition().y, TextField::gutter + field.lineHeight());
}

} // namespace
