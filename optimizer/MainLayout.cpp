/*
 * Places the column of controls beside the file list and scales the tileset view to fill the rest
 * of the stage. OnResize redraws the selection and the button backgrounds, then stacks the
 * controls downward while tracking the widest. It then sets the view after that column and fits
 * the bitmap into it.
 */
#include "optimizer/Main.h"

#include <algorithm>

using namespace pav;

void Main::DrawButtonBackground(Sprite& button)
{
    Graphics& g = button.graphics();
    g.clear();
    g.lineStyle(1, 0x000000, 1.0);
    g.beginFill(0x00C000, 1.0);
    // Measured after the clear, so the size is the label's and never grows from run to run.
    double height = button.height();
    double width = button.width();
    g.drawRect(0, 0, width, height);
    g.endFill();
}

void Main::OnResize(Event*)
{
    DrawInputFileSelection();
    DrawButtonBackground(*m_addUniqueTilesButton);

    const double columnX = m_inputFiles->x() + m_inputFiles->width() + 6;
    double columnWidth = m_appendTilesLabel->width();
    // All controls share one left edge, six pixels to the right of the file list.
    for (DisplayObject* control : std::initializer_list<DisplayObject*>{
             m_convertCSVButton.get(), m_saveCSVButton.get(), m_saveButton.get(), m_progressLabel.get(),
             m_tileSizeField.get(), m_tileSizeLabel.get(), m_tileWidthLabel.get(), m_tileSetWidthField.get(),
             m_addUniqueTilesButton.get()})
        control->setX(columnX);

    double y = m_appendTilesLabel->height() + 6;
    columnWidth = std::max(columnWidth, m_addUniqueTilesButton->width());

    auto place = [&](DisplayObject& control, double gap) {
        control.setY(y);
        y += control.height() + gap;
        columnWidth = std::max(columnWidth, control.width());
    };
    place(*m_tileWidthLabel, 0);
    place(*m_tileSetWidthField, 6);
    place(*m_tileSizeLabel, 0);
    place(*m_tileSizeField, 6);
    for (Sprite* button : {m_saveButton.get(), m_saveCSVButton.get(), m_convertCSVButton.get()}) {
        // Each background is redrawn before place reads the height, so every button is placed at
        // its label's size.
        DrawButtonBackground(*button);
        place(*button, 6);
    }
    m_progressLabel->setY(y);

    // The view starts past the widest control or the progress text, whichever is wider.
    const double viewX = columnX + std::max(columnWidth, m_progressLabel->width()) + 6;
    m_uniqueTiles->setX(viewX);

    const auto stage = OwnStage();
    const double stageWidth = stage->stageWidth(), stageHeight = stage->stageHeight();
    Graphics& frame = m_uniqueTiles->graphics();
    frame.clear();
    frame.lineStyle(1, 0x000000, 1.0);
    frame.drawRect(0, 0, stageWidth - viewX, stageHeight);

    if (m_uniqueTilesBmp && m_uniqueTilesBmp->bitmapData()) {
        const auto& data = *m_uniqueTilesBmp->bitmapData();
        m_uniqueTilesBmp->setScaleX((stageWidth - viewX) / double(data.width()));
        m_uniqueTilesBmp->setScaleY(stageHeight / double(data.height()));
        // The smaller scale is used on both axes, so the tileset keeps its proportions. A 100 by
        // 400 bitmap in a 300 by 200 area gets scales of 3 and 0.5, then 0.5 on both, which draws
        // it 50 by 200 pixels.
        if (m_uniqueTilesBmp->scaleX() > m_uniqueTilesBmp->scaleY())
            m_uniqueTilesBmp->setScaleX(m_uniqueTilesBmp->scaleY());
        else
            m_uniqueTilesBmp->setScaleY(m_uniqueTilesBmp->scaleX());
    }
}
