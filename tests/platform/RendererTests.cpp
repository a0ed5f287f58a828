/*
 * Each test builds a small stage, usually with a white background, adds sprites, bitmaps or text
 * fields, and calls render::renderStage. It then checks the result in one of two ways: against an
 * expected BitmapData made by painting inclusive boxes onto a white canvas, or by counting dark
 * pixels or finding the box they span. The helpers whiteStage, placed and textField set up each
 * scene, and expectedPicture builds the reference picture. The last test builds its scene inside
 * Lib::create on the headless backend, then checks sampled pixels of the backend's screenshot.
 */
#include "fixtures/Headless.h"
#include "fixtures/Pixels.h"
#include "fixtures/TestSupport.h"
#include "platform/app/Lib.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextField.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using pav::BitmapData;
using pav::BitmapDataPtr;
using pav::test::colorIs;
using pav::test::extentOf;
using pav::test::PixelBox;
using pav::test::samePixels;

// Opaque white with its alpha byte, as BitmapData pixels and samePixels references hold it;
// whiteStage sets the same colour without alpha as the stage background.
constexpr uint32_t white = 0xFFFFFFFF;

// Rendering over white lets each expected picture start from white and list only the painted
// boxes.
std::shared_ptr<pav::Stage> whiteStage(int width, int height)
{
    auto stage = std::make_shared<pav::Stage>(width, height);
    stage->opaqueBackground = 0xFFFFFF;
    return stage;
}

// Scale defaults to 1 on both axes; a negative scale mirrors the drawing about the sprite's
// position, as the mirrored fill case below relies on.
pav::SpritePtr placed(double x, double y, double scaleX = 1, double scaleY = 1)
{
    auto sprite = std::make_shared<pav::Sprite>();
    sprite->setX(x);
    sprite->setY(y);
    sprite->setScaleX(scaleX);
    sprite->setScaleY(scaleY);
    return sprite;
}

// Auto-sized from the left, so width() and height() follow the text's measured size; several tests
// read them back after rendering to locate the field's box.
pav::TextFieldPtr textField(const std::string& text, double x, double y)
{
    auto field = std::make_shared<pav::TextField>();
    field->setDefaultTextFormat(pav::TextFormat(pav::test::fontPath(), 16, 0x000000));
    field->setAutoSize(pav::TextFieldAutoSize::LEFT);
    field->setText(text);
    field->setX(x);
    field->setY(y);
    return field;
}

// A picture of the stage's size in the background colour, with the given boxes filled.
BitmapData expectedPicture(int width, int height, const std::vector<std::pair<PixelBox, uint32_t>>& boxes)
{
    // PixelBox edges are inclusive, so a box from left 3 to right 7 fills 7 - 3 + 1 = 5 columns.
    // Boxes are painted in list order, so a later box overwrites an earlier one; outlines are
    // drawn as an outer box with a white inner box on top.
    BitmapData picture(width, height, false, white);
    for (const auto& [box, color] : boxes)
        picture.fillRect(
            {double(box.left), double(box.top), double(box.right - box.left + 1), double(box.bottom - box.top + 1)},
            color);
    return picture;
}

// --- Drawings ---

struct FillCase {
    std::string name;
    double x, y, scaleX, scaleY;
    pav::Rectangle rect;
    // The inclusive pixel box the fill must cover exactly; every other pixel of the 40 × 30 stage
    // must stay white.
    PixelBox expected;
};

TEST(Renderer, AFilledRectangleCoversExactlyItsPixels)
{
    // Worked cases: rect {3,2,5,4} covers columns 3..7 and rows 2..5. Moved to (10,10) with scale
    // 2 × 3, width 5 becomes 10 pixels (10..19) and height 3 becomes 9 (10..18). An edge at 0.4 or
    // 0.6 includes only pixels whose centres (0.5, 1.5, ...) fall inside, giving columns 0..1 and
    // rows 1..2. Off-stage parts are clipped at 0 and at 39 × 29. Mirrored, 0..5 maps to 15..20,
    // which is pixels 15..19.
    std::vector<FillCase> cases = {
        {"at the origin", 0, 0, 1, 1, {3, 2, 5, 4}, {3, 2, 7, 5}},
        {"moved and scaled", 10, 10, 2, 3, {0, 0, 5, 3}, {10, 10, 19, 18}},
        {"fractional edges by pixel centres", 0, 0, 1, 1, {0.4, 0.6, 2, 2}, {0, 1, 1, 2}},
        {"partly off the stage", 0, 0, 1, 1, {-5, -5, 10, 10}, {0, 0, 4, 4}},
        {"to the stage's far edges", 30, 20, 1, 1, {0, 0, 100, 100}, {30, 20, 39, 29}},
        {"mirrored", 20, 0, -1, 1, {0, 0, 5, 2}, {15, 0, 19, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stage = whiteStage(40, 30);
        auto sprite = placed(c.x, c.y, c.scaleX, c.scaleY);
        sprite->graphics().beginFill(0xCC2200);
        sprite->graphics().drawRect(c.rect.x, c.rect.y, c.rect.width, c.rect.height);
        stage->addChild(sprite);
        auto picture = pav::render::renderStage(*stage);
        // The picture's name carries the case's index, found by subtracting the address of the
        // first case from this one.
        EXPECT_TRUE(samePixels(*picture, expectedPicture(40, 30, {{c.expected, 0xFFCC2200}}),
                               "fill-" + std::to_string(&c - &cases[0])));
    }
}

TEST(Renderer, AOnePixelOutlineCoversBothEdgeRowsAndColumns)
{
    auto stage = whiteStage(30, 20);
    auto sprite = placed(0, 0);
    sprite->graphics().lineStyle(1, 0x000000);
    sprite->graphics().drawRect(0, 0, 10, 5);
    auto moved = placed(15, 10);
    moved->graphics().lineStyle(1, 0x0000FF);
    moved->graphics().drawRect(0, 0, 3, 3);
    stage->addChild(sprite);
    stage->addChild(moved);
    auto picture = pav::render::renderStage(*stage);

    // A one-pixel line round a 10 × 5 rectangle covers both edge columns 0 and 10 and both edge
    // rows 0 and 5, so the box is 11 × 6 with its 9 × 4 inside left white. The 3 × 3 rectangle at
    // (15,10) likewise fills columns and rows 15..18 and 10..13.
    BitmapData expected = expectedPicture(30, 20,
                                          {{{0, 0, 10, 5}, 0xFF000000},
                                           {{1, 1, 9, 4}, white},
                                           {{15, 10, 18, 13}, 0xFF0000FF},
                                           {{16, 11, 17, 12}, white}});
    EXPECT_TRUE(samePixels(*picture, expected, "outline"));
    // The drawing's measured width matches what is drawn.
    EXPECT_DOUBLE_EQ(sprite->width(), 11);
}

struct StrokeCase {
    std::string name;
    double thickness;
    double x, y, scaleX, scaleY;
    pav::Rectangle rect;
    PixelBox outer, inner; // the line covers outer less inner
};

TEST(Renderer, OutlinesAreAsThickAsTheirMeasuredBounds)
{
    // Worked cases: thickness 1 round a 10-wide rectangle at x 5 spans 5..15, and thickness 3
    // spans 4..16 with its inside starting at 7. Scaled by 2, a 1-pixel line becomes 2 pixels
    // wide, so the outer box is 1..12 and the inside 3..10. A hairline (thickness 0) stays one
    // pixel even when scaled: 2..12 outside, 3..11 inside. A 6-pixel line round a 2 × 2 rectangle
    // leaves no inside, which the inverted box {1,1,0,0} marks.
    std::vector<StrokeCase> cases = {
        {"one pixel", 1, 5, 5, 1, 1, {0, 0, 10, 5}, {5, 5, 15, 10}, {6, 6, 14, 9}},
        {"hairline", 0, 5, 5, 1, 1, {0, 0, 10, 5}, {5, 5, 15, 10}, {6, 6, 14, 9}},
        {"two pixels", 2, 5, 5, 1, 1, {0, 0, 10, 6}, {4, 4, 15, 11}, {6, 6, 13, 9}},
        {"three pixels", 3, 5, 5, 1, 1, {0, 0, 10, 5}, {4, 4, 16, 11}, {7, 7, 13, 8}},
        {"four pixels", 4, 5, 5, 1, 1, {0, 0, 10, 8}, {3, 3, 16, 14}, {7, 7, 12, 10}},
        {"scaled by two", 1, 2, 2, 2, 2, {0, 0, 5, 3}, {1, 1, 12, 8}, {3, 3, 10, 6}},
        {"a hairline stays thin when scaled", 0, 2, 2, 2, 2, {0, 0, 5, 3}, {2, 2, 12, 8}, {3, 3, 11, 7}},
        {"thicker than the rectangle", 6, 10, 10, 1, 1, {0, 0, 2, 2}, {7, 7, 14, 14}, {1, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stage = whiteStage(30, 24);
        auto sprite = placed(c.x, c.y, c.scaleX, c.scaleY);
        sprite->graphics().lineStyle(c.thickness, 0x000000);
        sprite->graphics().drawRect(c.rect.x, c.rect.y, c.rect.width, c.rect.height);
        stage->addChild(sprite);
        auto picture = pav::render::renderStage(*stage);
        std::vector<std::pair<PixelBox, uint32_t>> boxes = {{c.outer, 0xFF000000}};
        // An inner box whose left exceeds its right means no white hole is painted.
        if (c.inner.left <= c.inner.right)
            boxes.push_back({c.inner, white});
        EXPECT_TRUE(samePixels(*picture, expectedPicture(30, 24, boxes), "stroke-" + std::to_string(&c - &cases[0])));
        // What is drawn is what the sprite measures.
        if (c.thickness >= 1) {
            // Width and height are checked only for thickness 1 and up; hairline cases skip these
            // checks.
            EXPECT_DOUBLE_EQ(sprite->width(), c.outer.right - c.outer.left + 1);
            EXPECT_DOUBLE_EQ(sprite->height(), c.outer.bottom - c.outer.top + 1);
        }
    }
}

TEST(Renderer, ATranslucentOutlineBlendsEachPixelOnce)
{
    auto stage = whiteStage(10, 10);
    auto sprite = placed(2, 2);
    sprite->graphics().lineStyle(1, 0x000000, 0.5);
    sprite->graphics().drawRect(0, 0, 5, 5);
    stage->addChild(sprite);
    auto picture = pav::render::renderStage(*stage);
    // Half-transparent black over white gives 0x80 per channel, and the last argument to
    // samePixels allows a difference of 1. Blending a pixel twice, such as a corner where two
    // sides meet, would give about 0x40 there and fail.
    BitmapData expected = expectedPicture(10, 10, {{{2, 2, 7, 7}, 0xFF808080}, {{3, 3, 6, 6}, white}});
    EXPECT_TRUE(samePixels(*picture, expected, "translucent-outline", 1));
}

TEST(Renderer, ObjectsAtNoRealPositionDrawNothingAndDoNotHang)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // NaN, both infinities and values far beyond any pixel range are each tried as a position, a
    // drawn coordinate and a scale.
    for (double value : {nan, inf, -inf, 1e300, -1e300}) {
        SCOPED_TRACE(value);
        auto stage = whiteStage(20, 20);
        auto filledSprite = placed(value, 0);
        filledSprite->graphics().beginFill(0xFF0000);
        filledSprite->graphics().drawRect(0, 0, 5, 5);
        auto outlined = placed(0, value);
        outlined->graphics().lineStyle(3, 0xFF0000);
        outlined->graphics().drawRect(0, 0, 5, 5);
        auto drawnAtValue = placed(0, 0);
        drawnAtValue->graphics().beginFill(0xFF0000);
        drawnAtValue->graphics().drawRect(value, value, 5, 5);
        auto scaled = placed(0, 0, value, value);
        scaled->graphics().beginFill(0xFF0000);
        scaled->graphics().drawRect(1, 1, 5, 5);
        auto bitmap = std::make_shared<pav::Bitmap>(std::make_shared<BitmapData>(4, 4, false, 0xFFFF0000));
        bitmap->setX(value);
        auto text = textField("far away", 0, 0);
        text->setY(value);
        text->setBorder(true);
        for (const pav::DisplayObjectPtr& object :
             std::vector<pav::DisplayObjectPtr>{filledSprite, outlined, drawnAtValue, scaled, bitmap, text})
            stage->addChild(object);
        auto picture = pav::render::renderStage(*stage);
        // 20 × 20 = 400, so not one pixel may be touched by any of the six objects.
        EXPECT_EQ(pav::test::countPixels(*picture, colorIs(0xFFFFFF)), 400);
    }
}

TEST(Renderer, AFillWithAnOutlineDrawsTheOutlineOnTop)
{
    auto stage = whiteStage(12, 8);
    auto sprite = placed(1, 1);
    sprite->graphics().lineStyle(1, 0x000000);
    sprite->graphics().beginFill(0x00FF00);
    sprite->graphics().drawRect(0, 0, 6, 4);
    stage->addChild(sprite);
    auto picture = pav::render::renderStage(*stage);
    // The 6 × 4 rectangle at (1,1) with its line spans columns 1..7 and rows 1..5, so the line
    // overwrites the fill's edge pixels and green remains only on 2..6 by 2..4.
    EXPECT_TRUE(samePixels(*picture, expectedPicture(12, 8, {{{1, 1, 7, 5}, 0xFF000000}, {{2, 2, 6, 4}, 0xFF00FF00}}),
                           "framed"));
}

TEST(Renderer, PartlyTransparentFillsBlendWithTheBackground)
{
    auto stage = whiteStage(4, 4);
    auto sprite = placed(0, 0);
    sprite->graphics().beginFill(0x000000, 0.5);
    sprite->graphics().drawRect(0, 0, 2, 2);
    // A fill with alpha 0 must leave its 2 × 2 box white, so the expected picture lists only the
    // half-black box.
    sprite->graphics().beginFill(0xFF0000, 0);
    sprite->graphics().drawRect(2, 2, 2, 2);
    stage->addChild(sprite);
    auto picture = pav::render::renderStage(*stage);
    // 50% black over white is 0x808080 within the tolerance of 1 given last.
    EXPECT_TRUE(samePixels(*picture, expectedPicture(4, 4, {{{0, 0, 1, 1}, 0xFF808080}}), "half", 1));
}

TEST(Renderer, TheStageBackgroundAndHiddenObjects)
{
    // Not whiteStage: a non-white background shows whether it fills the picture.
    auto stage = std::make_shared<pav::Stage>(6, 4);
    stage->opaqueBackground = 0x123456;
    auto hidden = placed(0, 0);
    hidden->graphics().beginFill(0xFF0000);
    hidden->graphics().drawRect(0, 0, 6, 4);
    hidden->setVisible(false);
    stage->addChild(hidden);
    auto picture = pav::render::renderStage(*stage);
    EXPECT_EQ(picture->width(), 6);
    EXPECT_EQ(picture->height(), 4);
    // 6 × 4 = 24; the hidden red sprite would cover every pixel if it were drawn.
    EXPECT_EQ(pav::test::countPixels(*picture, colorIs(0x123456)), 24);
}

TEST(Renderer, ChildrenDrawInTheirParentsPlaceAndOrder)
{
    auto stage = whiteStage(40, 20);
    auto parent = placed(10, 5, 2, 2);
    auto under = placed(0, 0);
    under->graphics().beginFill(0x0000FF);
    under->graphics().drawRect(0, 0, 4, 4);
    auto over = placed(2, 2);
    over->graphics().beginFill(0xFF0000);
    over->graphics().drawRect(0, 0, 4, 4);
    parent->addChild(under);
    parent->addChild(over);
    stage->addChild(parent);
    auto picture = pav::render::renderStage(*stage);
    // The parent's move to (10,5) and scale 2 apply to its children: under's 4 × 4 square becomes
    // 10..17 by 5..12, and over, placed at (2,2), maps to (14,9) and covers 14..21 by 9..16. Being
    // added later, it is drawn over the overlap.
    EXPECT_TRUE(samePixels(
        *picture, expectedPicture(40, 20, {{{10, 5, 17, 12}, 0xFF0000FF}, {{14, 9, 21, 16}, 0xFFFF0000}}), "nested"));
}

// --- Bitmaps ---

TEST(Renderer, AScaledBitmapUsesTheNearestPixel)
{
    // Pixels go row by row: red, green on the top row, then blue and a fully transparent pixel
    // below.
    auto data = std::make_shared<BitmapData>(2, 2, true,
                                             std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00000000});
    auto stage = whiteStage(16, 12);
    auto bitmap = std::make_shared<pav::Bitmap>(data);
    bitmap->setX(5);
    bitmap->setY(3);
    bitmap->setScaleX(3);
    bitmap->setScaleY(3);
    stage->addChild(bitmap);
    auto picture = pav::render::renderStage(*stage);
    BitmapData expected = expectedPicture(
        16, 12, {{{5, 3, 7, 5}, 0xFFFF0000}, {{8, 3, 10, 5}, 0xFF00FF00}, {{5, 6, 7, 8}, 0xFF0000FF}});
    EXPECT_TRUE(samePixels(*picture, expected, "scaled-bitmap"));
}

TEST(Renderer, BitmapAlphaBlendsAndOpaqueBitmapsCoverAll)
{
    auto stage = whiteStage(4, 1);
    auto partial = std::make_shared<pav::Bitmap>(
        std::make_shared<BitmapData>(2, 1, true, std::vector<uint32_t>{0x80000000, 0x00FF0000}));
    auto opaque = std::make_shared<pav::Bitmap>(
        std::make_shared<BitmapData>(2, 1, false, std::vector<uint32_t>{0x000000FF, 0x0000FF00}));
    opaque->setX(2);
    stage->addChild(partial);
    stage->addChild(opaque);
    auto picture = pav::render::renderStage(*stage);
    // The transparent bitmap blends half-black over white to about 0x7F and leaves its alpha-0 red
    // pixel white. The opaque bitmap's pixels show in full colour even though their alpha bytes
    // are 0.
    EXPECT_TRUE(samePixels(*picture,
                           BitmapData(4, 1, false, std::vector<uint32_t>{0xFF7F7F7F, white, 0xFF0000FF, 0xFF00FF00}),
                           "bitmap-alpha", 1));
}

TEST(Renderer, ADisposedBitmapDrawsNothing)
{
    auto data = std::make_shared<BitmapData>(4, 4, false, 0xFF000000);
    auto stage = whiteStage(4, 4);
    stage->addChild(std::make_shared<pav::Bitmap>(data));
    // Disposed after being added to the stage, so the bitmap is in the display list when the
    // render runs.
    data->dispose();
    auto picture = pav::render::renderStage(*stage);
    // All 4 × 4 = 16 pixels must stay white.
    EXPECT_EQ(pav::test::countPixels(*picture, colorIs(0xFFFFFF)), 16);
}

// --- Text ---

TEST(Renderer, TextIsDrawnDarkInsideItsField)
{
    auto stage = whiteStage(200, 60);
    auto field = textField("Hello, pixels", 20, 10);
    stage->addChild(field);
    auto picture = pav::render::renderStage(*stage);
    auto dark = extentOf(*picture, pav::test::isDark);
    ASSERT_TRUE(dark) << "no dark pixel";
    // Glyphs start at least 2 pixels inside the field's left and top edges.
    EXPECT_GE(dark->left, 20 + 2);
    EXPECT_GE(dark->top, 10 + 2);
    EXPECT_LE(dark->right, 20 + int(field->width()) - 1);
    EXPECT_LE(dark->bottom, 10 + int(field->height()) - 1);
    // The text spans most of its measured width.
    EXPECT_GE(dark->right - dark->left + 1, int(field->textWidth() * 0.8));
    // More than 40 dark pixels shows the glyphs are filled in, not only a few stray dots.
    EXPECT_GT(pav::test::countPixels(*picture, pav::test::isDark), 40);
}

TEST(Renderer, EveryLineOfTextIsDrawnOnItsOwnRow)
{
    auto stage = whiteStage(200, 120);
    auto field = textField("first\n\nthird", 0, 0);
    stage->addChild(field);
    auto picture = pav::render::renderStage(*stage);
    const int lineHeight = int(field->lineHeight());
    auto rowHasDark = [&](int line) {
        // Line i covers rows 2 + i × lineHeight up to, but not including, 2 + (i + 1) ×
        // lineHeight, below the field's 2-pixel inset at y 0.
        for (int y = 2 + line * lineHeight; y < 2 + (line + 1) * lineHeight; ++y)
            for (int x = 0; x < 200; ++x)
                if (pav::test::isDark(picture->getPixel32(x, y)))
                    return true;
        return false;
    };
    EXPECT_TRUE(rowHasDark(0));
    // The empty middle line must draw nothing; a dark pixel here would mean a line was drawn on
    // the wrong row.
    EXPECT_FALSE(rowHasDark(1));
    EXPECT_TRUE(rowHasDark(2));
}

TEST(Renderer, AFieldsBorderAndBackgroundFollowItsBox)
{
    auto stage = whiteStage(130, 130);
    auto field = std::make_shared<pav::TextField>();
    field->setX(10);
    field->setY(20);
    field->setBorder(true);
    field->background = true;
    field->backgroundColor = 0xFFEE00;
    stage->addChild(field);
    auto picture = pav::render::renderStage(*stage);
    // Not auto-sized: the field is 100 × 100.
    BitmapData expected
        = expectedPicture(130, 130, {{{10, 20, 109, 119}, 0xFF000000}, {{11, 21, 108, 118}, 0xFFFFEE00}});
    // The 100 × 100 field at (10,20) has its border on 10..109 by 20..119, and the yellow
    // background fills the inside, 11..108 by 21..118.
    EXPECT_TRUE(samePixels(*picture, expected, "field-border"));
}

TEST(Renderer, AnAutoSizedBorderFramesTheText)
{
    auto stage = whiteStage(200, 60);
    auto field = textField("Framed", 5, 5);
    field->setBorder(true);
    stage->addChild(field);
    auto picture = pav::render::renderStage(*stage);
    // Only pure black pixels count here, so the anti-aliased grey edges of glyphs are left out and
    // the extent is the border's box.
    auto frame = extentOf(*picture, colorIs(0x000000));
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, (PixelBox{5, 5, 5 + int(field->width()) - 1, 5 + int(field->height()) - 1}));
    for (int x = frame->left; x <= frame->right; ++x) {
        // getPixel gives the colour without alpha, so 0 is black; every pixel of the border's top
        // and bottom rows must be black.
        EXPECT_EQ(picture->getPixel(x, frame->top), 0u) << x;
        EXPECT_EQ(picture->getPixel(x, frame->bottom), 0u) << x;
    }
}

TEST(Renderer, TheFocusedInputFieldShowsItsCaret)
{
    auto stage = whiteStage(60, 40);
    auto field = textField("", 10, 10);
    field->setType(pav::TextFieldType::INPUT);
    stage->addChild(field);
    auto unfocused = pav::render::renderStage(*stage);
    // An empty input field that does not have focus draws no caret, so there are no dark pixels at
    // all.
    EXPECT_EQ(pav::test::countPixels(*unfocused, pav::test::isDark), 0);

    stage->setFocus(field);
    auto focused = pav::render::renderStage(*stage);
    auto caret = extentOf(*focused, pav::test::isDark);
    ASSERT_TRUE(caret);
    // The caret is one pixel wide at x 12, which is the field's x of 10 plus the 2-pixel inset,
    // and it spans one line height downward from y 12.
    EXPECT_EQ(caret->left, 12);
    EXPECT_EQ(caret->right, 12);
    EXPECT_EQ(caret->top, 12);
    EXPECT_EQ(caret->bottom, 12 + int(field->lineHeight()) - 1);
}

// --- A whole picture ---

TEST(HeadlessScreenshot, ShowsTextAFramedRectangleAndAScaledBitmap)
{
    auto& backend = pav::test::installHeadless();
    pav::TextFieldPtr title;
    pav::SpritePtr frame;
    // The size 240 × 140 and background 0xEEEEEE passed here are the values the screenshot checks
    // below expect.
    pav::Lib::create(
        [&] {
            const auto& stage = backend.stage();
            title = textField("Pavrelle headless", 20, 16);
            title->setBorder(true);
            stage->addChild(title);

            frame = placed(20, 60);
            frame->graphics().lineStyle(1, 0x000000);
            frame->graphics().beginFill(0x3399FF);
            frame->graphics().drawRect(0, 0, 120, 60);
            stage->addChild(frame);

            std::vector<uint32_t> checks;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    checks.push_back((x + y) % 2 ? 0xFFFFAA00 : 0xFF660099);
            auto bitmap = std::make_shared<pav::Bitmap>(std::make_shared<BitmapData>(4, 4, true, checks));
            bitmap->setX(180);
            bitmap->setY(60);
            bitmap->setScaleX(8);
            bitmap->setScaleY(8);
            stage->addChild(bitmap);
        },
        240, 140, 30, 0xEEEEEE, 0, "Screenshot");

    auto shot = backend.screenshot();
    ASSERT_TRUE(shot);
    pav::image::writePngFile(*shot, (pav::test::screenshotFolder() / "headless.png").string());
    EXPECT_EQ(shot->width(), 240);
    EXPECT_EQ(shot->height(), 140);

    EXPECT_EQ(shot->getPixel(1, 1), 0xEEEEEEu);
    // The frame's outline and fill.
    EXPECT_EQ(shot->getPixel(20, 60), 0x000000u);
    EXPECT_EQ(shot->getPixel(140, 120), 0x000000u);
    EXPECT_EQ(shot->getPixel(80, 90), 0x3399FFu);
    // The bitmap's corners: 8 × 8 blocks.
    EXPECT_EQ(shot->getPixel(180, 60), 0x660099u);
    // The corner block spans 180..187 and 60..67; x 188 starts the orange block next to it. The
    // last block, source (3,3), is purple and spans 204..211 by 84..91, and x 212 is past the
    // bitmap, where the background shows.
    EXPECT_EQ(shot->getPixel(187, 67), 0x660099u);
    EXPECT_EQ(shot->getPixel(188, 60), 0xFFAA00u);
    EXPECT_EQ(shot->getPixel(211, 91), 0x660099u);
    EXPECT_EQ(shot->getPixel(212, 60), 0xEEEEEEu);
    // The title's text lies inside its border.
    pav::BitmapData titleArea(int(title->width()) - 2, int(title->height()) - 2, false, white);
    // The copy starts one pixel in from the title's top-left corner at (20,16) and is 2 pixels
    // smaller than the field, so it holds the area inside the border, without the border itself.
    titleArea.copyPixels(*shot, {21, 17, titleArea.width() + 0.0, titleArea.height() + 0.0}, {0, 0});
    EXPECT_GT(pav::test::countPixels(titleArea, pav::test::isDark), 40);
    EXPECT_EQ(shot->getPixel(20, 16), 0x000000u);

    // Called only after every check on the screenshot has run.
    pav::Lib::resetForTesting();
}

} // namespace
