/*
 * Rebuilds the window's controls from text fields and sprites with the same font and texts,
 * measures them and records where each one sits, for tests that click and compare screen captures.
 * layOutControls stacks a column of controls beside the file list. entryLine, drawProgressLine and
 * drawFocusedField derive a file-list band or a reference picture from the same rules.
 */
#include "e2e/ControlLayout.h"

#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextField.h"

#include <algorithm>
#include <stdexcept>

namespace pav::test {

namespace {

// A text field with the settings every text of the window has.
TextFieldPtr windowText(const std::string& fontFile, const std::string& text, bool border = false)
{
    auto field = std::make_shared<TextField>();
    field->embedFonts = true;
    field->setDefaultTextFormat(TextFormat(
        fontFile, 12, 0xFF000000u, false, false, false, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0));
    field->multiline = true;
    field->setAutoSize(TextFieldAutoSize::LEFT);
    field->setBorder(border);
    field->setText(text);
    return field;
}

// A button: its label at 0, 0 with the outlined background drawn to the label's size.
SpritePtr windowButton(const std::string& fontFile, const std::string& label)
{
    auto button = std::make_shared<Sprite>();
    auto text = windowText(fontFile, label);
    button->addChild(text);
    // The size is read after the label is added and before drawing, so the rectangle matches the
    // label's autosized box.
    const double width = button->width(), height = button->height();
    button->graphics().lineStyle(1, 0x000000, 1.0);
    button->graphics().beginFill(0x00C000, 1.0);
    button->graphics().drawRect(0, 0, width, height);
    button->graphics().endFill();
    return button;
}

Box boxAt(const DisplayObject& object, double x, double y)
{
    return { x, y, object.width(), object.height() };
}

} // namespace

ControlLayout layOutControls(const LayoutInput& input)
{
    std::string listText = "..";
    for (const auto& entry : input.listing)
        listText += "\n" + entry;
    auto list = windowText(input.fontFile, listText, true);
    ControlLayout layout;
    layout.fileList = boxAt(*list, 0, 0);
    // Every line has the same height: with 4 lines and a text height of 60, each line is 15 high.
    layout.lineHeight = list->textHeight() / list->numLines();

    const std::string font = input.fontFile;
    auto appendLabel = windowText(font, "Append unique tiles");
    auto appendButton = windowButton(font, "Append unique tiles");
    const double columnX = layout.fileList.width + 6;
    double columnWidth = std::max(appendLabel->width(), appendButton->width());
    // The append button takes the top of the column, and the next control starts one label height
    // plus a 6-pixel gap below it.
    double y = appendLabel->height() + 6;
    layout.appendButton = boxAt(*appendButton, columnX, 0);

    // Each call returns the control's box at the current y, moves y past it by its height plus the
    // gap, and widens the column to fit the widest control.
    auto place = [&](const DisplayObject& control, double gap) {
        Box box = boxAt(control, columnX, y);
        y += control.height() + gap;
        columnWidth = std::max(columnWidth, control.width());
        return box;
    };
    // A gap of 0 puts each label directly above its field.
    place(*windowText(font, "Tileset Width"), 0);
    layout.tileSetWidthField = place(*windowText(font, input.tileSetWidthText, true), 6);
    place(*windowText(font, "Tile size"), 0);
    layout.tileSizeField = place(*windowText(font, input.tileSizeText, true), 6);
    layout.saveButton = place(*windowButton(font, "Save unique tiles"), 6);
    layout.saveCsvButton = place(*windowButton(font, "Create csv for maps"), 6);
    layout.convertButton = place(*windowButton(font, "Convert csv between tilesets"), 6);
    auto progress = windowText(font, input.progressText);
    layout.progressLine = boxAt(*progress, columnX, y);

    // The progress line is not placed, so its width joins the column width here; the view then
    // fills the stage from the column's right edge plus 6.
    const double viewX = columnX + std::max(columnWidth, progress->width()) + 6;
    layout.tilesetView = { viewX, 0, input.stageWidth - viewX, double(input.stageHeight) };
    return layout;
}

Box ControlLayout::entryLine(const LayoutInput& input, const std::string& name) const
{
    auto found = std::find(input.listing.begin(), input.listing.end(), name);
    if (found == input.listing.end())
        throw std::runtime_error(name + " is not in the file list");
    const double line = double(found - input.listing.begin()) + 1;
    return { fileList.x, line * lineHeight, fileList.width, lineHeight };
}

BitmapDataPtr drawProgressLine(const std::string& fontFile, const std::string& text)
{
    auto field = windowText(fontFile, text);
    auto stage = std::make_shared<Stage>(int(field->width()), int(field->height()));
    stage->opaqueBackground = 0xFFFFFF;
    stage->addChild(field);
    return render::renderStage(*stage);
}

BitmapDataPtr drawFocusedField(const std::string& fontFile, const std::string& text)
{
    auto field = windowText(fontFile, text, true);
    field->setType(TextFieldType::INPUT);
    auto stage = std::make_shared<Stage>(int(field->width()), int(field->height()));
    stage->opaqueBackground = 0xFFFFFF;
    stage->addChild(field);
    stage->setFocus(field);
    // The caret goes after the last byte of the text, once the field has the stage's focus.
    field->setCaretIndex(text.size());
    return render::renderStage(*stage);
}

} // namespace pav::test
