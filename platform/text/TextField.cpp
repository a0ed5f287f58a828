/*
 * Keeps a text field's string and a byte-indexed caret, and edits them. Lines are laid out lazily:
 * lines() splits the text at "\r", "\n" and "\r\n" and measures each line through FontEngine. It
 * caches the result until changed() marks the layout stale. Every edit and format change goes
 * through changed(), which also keeps the caret inside the text and asks for a redraw. Caret moves
 * step over UTF-8 continuation bytes, so the caret always lands on a character boundary.
 */
#include "platform/text/TextField.h"

#include "platform/core/Error.h"
#include "platform/display/Invalidation.h"
#include "platform/text/FontEngine.h"

#include <algorithm>
#include <cmath>

namespace pav {

namespace {

constexpr double unsizedWidth = 100;
constexpr double unsizedHeight = 100;

bool isContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

// The text may have shrunk, so the caret is capped at its new length.
void TextField::changed()
{
    m_layoutValid = false;
    m_caret = std::min(m_caret, m_text.size());
    invalidateDisplay();
}

void TextField::setDefaultTextFormat(const TextFormat& format)
{
    m_format = format;
    changed();
}

// Neither autoSize nor the border affects the line layout, so only a redraw is needed.
void TextField::setAutoSize(TextFieldAutoSize value)
{
    m_autoSize = value;
    invalidateDisplay();
}

void TextField::setBorder(bool value)
{
    m_border = value;
    invalidateDisplay();
}

void TextField::setText(const std::string& text)
{
    m_text = text;
    m_caret = m_text.size();
    changed();
}

void TextField::appendText(const std::string& text)
{
    // The caret stays where it was, which is still inside the longer text.
    m_text += text;
    changed();
}

std::string TextField::fontName() const
{
    return m_format.font.value_or("_sans");
}

int TextField::fontSize() const
{
    // The size is rounded and clamped: 12.6 gives 13, 1000 gives 512, and NaN or infinity gives
    // 12.
    double size = m_format.size.value_or(12);
    return std::isfinite(size) ? std::clamp(int(std::lround(size)), 1, 512) : 12;
}

uint32_t TextField::textColor() const
{
    // Only the low 24 bits, the RGB part, are kept.
    return m_format.color.value_or(0) & 0xFFFFFF;
}

double TextField::lineHeight() const
{
    return text::fontMetrics(fontName(), fontSize()).lineHeight + m_format.leading.value_or(0);
}

const std::vector<TextField::Line>& TextField::lines() const
{
    if (m_layoutValid)
        return m_lines;
    // "a\r\nb\rc" gives the lines "a" (break 2), "b" (break 1) and "c" (break 0). Empty text or a
    // trailing break adds an empty last line, so there is always at least one line, which
    // caretIndexAt relies on.
    m_lines.clear();
    m_textWidth = 0;
    size_t start = 0;
    const std::string name = fontName();
    const int size = fontSize();
    while (true) {
        size_t end = m_text.find_first_of("\r\n", start);
        size_t length = (end == std::string::npos ? m_text.size() : end) - start;
        size_t breakLength = 0;
        if (end != std::string::npos)
            breakLength = (m_text[end] == '\r' && end + 1 < m_text.size() && m_text[end + 1] == '\n') ? 2 : 1;
        double width = text::textWidth(name, size, m_text.substr(start, length));
        m_lines.push_back(Line{start, length, breakLength, width});
        m_textWidth = std::max(m_textWidth, width);
        if (end == std::string::npos)
            break;
        start = end + breakLength;
    }
    m_layoutValid = true;
    return m_lines;
}

int TextField::numLines() const
{
    return static_cast<int>(lines().size());
}

double TextField::textWidth() const
{
    lines();
    return m_textWidth;
}

double TextField::textHeight() const
{
    return numLines() * lineHeight();
}

std::string TextField::getLineText(int lineIndex) const
{
    const auto& all = lines();
    if (lineIndex < 0 || lineIndex >= int(all.size()))
        throw Error("The supplied index is out of bounds.");
    const Line& line = all[size_t(lineIndex)];
    // The line's break characters are returned with it.
    return m_text.substr(line.start, line.length + line.breakLength);
}

Rectangle TextField::localBounds() const
{
    // Without auto-sizing the bounds stay 100 × 100, whatever the text.
    if (m_autoSize == TextFieldAutoSize::NONE)
        return {0, 0, unsizedWidth, unsizedHeight};
    return {0, 0, std::ceil(textWidth()) + 2 * gutter, std::ceil(textHeight()) + 2 * gutter};
}

void TextField::setCaretIndex(size_t index)
{
    index = std::min(index, m_text.size());
    // An index inside a multi-byte character moves back to that character's first byte.
    while (index > 0 && index < m_text.size() && isContinuationByte(m_text[index]))
        --index;
    m_caret = index;
    invalidateDisplay();
}

void TextField::insertText(const std::string& typed)
{
    std::string clean;
    for (char c : typed) {
        // Control characters, including newline, tab and DEL, are dropped. Bytes from 0x80 up are
        // kept, so UTF-8 text passes through.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            clean += c;
    }
    if (clean.empty())
        return;
    m_text.insert(m_caret, clean);
    m_caret += clean.size();
    changed();
}

void TextField::pressKey(EditKey key)
{
    auto previous = [&](size_t index) {
        if (index == 0)
            return index;
        --index;
        while (index > 0 && isContinuationByte(m_text[index]))
            --index;
        return index;
    };
    auto next = [&](size_t index) {
        if (index >= m_text.size())
            return m_text.size();
        ++index;
        while (index < m_text.size() && isContinuationByte(m_text[index]))
            ++index;
        return index;
    };
    switch (key) {
    case EditKey::Backspace:
        if (m_caret > 0) {
            size_t from = previous(m_caret);
            m_text.erase(from, m_caret - from);
            m_caret = from;
            changed();
        }
        break;
    case EditKey::Delete:
        if (m_caret < m_text.size()) {
            m_text.erase(m_caret, next(m_caret) - m_caret);
            changed();
        }
        break;
    case EditKey::Left:
        setCaretIndex(previous(m_caret));
        break;
    case EditKey::Right:
        setCaretIndex(next(m_caret));
        break;
    case EditKey::Home:
    case EditKey::End: {
        for (const Line& line : lines()) {
            // A caret just before a line's break still belongs to that line.
            if (m_caret >= line.start && m_caret <= line.start + line.length) {
                setCaretIndex(key == EditKey::Home ? line.start : line.start + line.length);
                break;
            }
        }
        break;
    }
    }
}

size_t TextField::caretIndexAt(double localX, double localY) const
{
    const auto& all = lines();
    double height = lineHeight();
    // The row comes from y, clamped so that a click above or below the text lands on the first or
    // last line.
    int index = height > 0 ? int(std::floor((localY - gutter) / height)) : 0;
    const Line& line = all[size_t(std::clamp(index, 0, int(all.size()) - 1))];
    auto offsets = text::characterOffsets(fontName(), fontSize(), m_text.substr(line.start, line.length));
    double x = localX - gutter;
    size_t best = 0;
    for (size_t i = 0; i < offsets.size(); ++i) {
        // Offsets inside a multi-byte character are skipped. The offset at the line's end can
        // always be chosen.
        if (i > 0 && i < line.length && isContinuationByte(m_text[line.start + i]))
            continue;
        // Ties keep the earlier boundary.
        if (std::abs(offsets[i] - x) < std::abs(offsets[best] - x))
            best = i;
    }
    return line.start + best;
}

Point TextField::caretPosition() const
{
    const auto& all = lines();
    for (size_t i = 0; i < all.size(); ++i) {
        const Line& line = all[i];
        // A caret between "\r" and "\n" matches the next line. There its column comes out as 0, so
        // the caret is drawn at that line's start.
        if (m_caret <= line.start + line.length || i + 1 == all.size()) {
            size_t column = std::min(m_caret - std::min(m_caret, line.start), line.length);
            double x = text::textWidth(fontName(), fontSize(), m_text.substr(line.start, column));
            return {gutter + x, gutter + double(i) * lineHeight()};
        }
    }
    return {gutter, gutter};
}

} // namespace pav
