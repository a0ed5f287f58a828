#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/text/TextFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pav {

enum class TextFieldAutoSize { NONE, LEFT, CENTER, RIGHT };
enum class TextFieldType { DYNAMIC, INPUT };
enum class AntiAliasType { NORMAL, ADVANCED };

enum class EditKey { Backspace, Delete, Left, Right, Home, End };

// A box of text in one format. Lines break at line feeds (and carriage returns); there is no
// word wrapping. An auto-sized field is as large as its text plus a gutter of 2 pixels on
// every side. An input field is edited as a one-line value: a click puts the caret, typed
// and pasted text goes in at the caret (line breaks are left out), and the edit keys move
// and delete.
class TextField : public InteractiveObject {
public:
    static constexpr double gutter = 2;

    bool embedFonts = false;
    bool multiline = false;
    bool background = false;
    uint32_t backgroundColor = 0xFFFFFF;
    bool wordWrap = false;
    bool selectable = true;
    AntiAliasType antiAliasType = AntiAliasType::NORMAL;

    const TextFormat& defaultTextFormat() const { return m_format; }
    void setDefaultTextFormat(const TextFormat& format);
    TextFieldAutoSize autoSize() const { return m_autoSize; }
    void setAutoSize(TextFieldAutoSize value);
    bool border() const { return m_border; }
    void setBorder(bool value);
    uint32_t borderColor() const { return 0x000000; }
    TextFieldType type() const { return m_type; }
    void setType(TextFieldType value) { m_type = value; }

    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    void appendText(const std::string& text);

    int numLines() const;
    double textWidth() const;
    double textHeight() const;
    // The text of a line with its line break, if it has one; raises Error for a line index
    // outside the text.
    std::string getLineText(int lineIndex) const;

    // Editing, for the focused input field.
    size_t caretIndex() const { return m_caret; }
    void setCaretIndex(size_t index);
    void insertText(const std::string& typed);
    void pressKey(EditKey key);
    // The caret position nearest to a point in the field's own coordinates.
    size_t caretIndexAt(double localX, double localY) const;

    // For drawing: the lines without their breaks, the font, and where the caret stands.
    struct Line {
        size_t start; // byte offset of the line in the text
        size_t length; // bytes of the line without its break
        size_t breakLength;
        double width;
    };
    const std::vector<Line>& lines() const;
    double lineHeight() const;
    std::string fontName() const;
    int fontSize() const;
    uint32_t textColor() const;
    Point caretPosition() const;

    Rectangle localBounds() const override;

private:
    void changed();

    std::string m_text;
    TextFormat m_format;
    TextFieldAutoSize m_autoSize = TextFieldAutoSize::NONE;
    bool m_border = false;
    TextFieldType m_type = TextFieldType::DYNAMIC;
    size_t m_caret = 0;
    mutable bool m_layoutValid = false;
    mutable std::vector<Line> m_lines;
    mutable double m_textWidth = 0;
};

using TextFieldPtr = std::shared_ptr<TextField>;

} // namespace pav
