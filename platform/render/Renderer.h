#pragma once

#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"

namespace pav::render {

// Draws the stage and everything on it into target (its top-left corner is the stage's
// origin): the stage's background, sprites' drawings, bitmaps scaled to the nearest pixel,
// text fields with their backgrounds, borders, text and the focused field's caret.
void renderStage(const Stage& stage, BitmapData& target);

// A new opaque bitmap of the stage's size with the stage drawn into it.
BitmapDataPtr renderStage(const Stage& stage);

} // namespace pav::render
