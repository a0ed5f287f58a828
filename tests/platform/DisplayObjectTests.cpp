/*
 * Checks the display list through its public calls: how drawings, children, placement and scale
 * combine into bounds, how addChild, removeChild and contains keep the parent-child tree
 * consistent, how a Stage is found from any descendant and announces resizes, and how
 * localToGlobal and globalToLocal map points through a chain of placed and scaled sprites. Small
 * helpers build sprites and compare rectangles. The bounds and coordinate checks run tables of
 * named cases, each wrapped in SCOPED_TRACE so a failure names its case.
 */
#include "platform/core/Error.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using pav::DisplayObjectPtr;
using pav::Rectangle;
using pav::Sprite;
using pav::SpritePtr;

// Builds a sprite with the given placement; the defaults give an unmoved, unscaled sprite, so
// sprite() alone is a blank object.
SpritePtr sprite(double x = 0, double y = 0, double scaleX = 1, double scaleY = 1)
{
    auto made = std::make_shared<Sprite>();
    made->setX(x);
    made->setY(y);
    made->setScaleX(scaleX);
    made->setScaleY(scaleY);
    return made;
}

// Builds an unplaced sprite whose only drawing is one filled rectangle; x and y place the
// rectangle inside the sprite's own coordinates, not the sprite, so filled(3, 4, 10, 5) keeps the
// sprite at the origin with local bounds starting at 3, 4.
SpritePtr filled(double x, double y, double width, double height)
{
    auto made = sprite();
    // The fill is opened before drawRect and closed after it, because the table below expects a
    // rectangle drawn with neither an open fill nor an outline to add nothing to the bounds.
    made->graphics().beginFill(0xFF0000);
    made->graphics().drawRect(x, y, width, height);
    made->graphics().endFill();
    return made;
}

// Each field is compared with EXPECT_DOUBLE_EQ, which allows a few units of rounding in the last
// place, so scaled and half-pixel values need not match bit for bit.
void expectRectangle(const Rectangle& actual, const Rectangle& expected)
{
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
    EXPECT_DOUBLE_EQ(actual.width, expected.width);
    EXPECT_DOUBLE_EQ(actual.height, expected.height);
}

// --- Sizes and bounds ---

struct BoundsCase {
    std::string name;
    // A builder rather than a ready object, so each case gets a fresh tree, made only when the
    // loop reaches it.
    std::function<DisplayObjectPtr()> build;
    Rectangle expected; // in the parent's coordinates
};

TEST(DisplayBounds, SizesOfDrawingsChildrenAndPlacement)
{
    std::vector<BoundsCase> cases = {
        {"fill is exact", [] { return filled(0, 0, 10, 5); }, {0, 0, 10, 5}},
        {"fill away from the origin", [] { return filled(3, 4, 10, 5); }, {3, 4, 10, 5}},
        {"negative sizes are normalised", [] { return filled(10, 5, -10, -5); }, {0, 0, 10, 5}},
        {"1-px outline adds half a pixel each side",
         [] {
             // An outline adds half its width on each side: a 10 by 5 rectangle with a 1-pixel
             // line spans -0.5 to 10.5 and -0.5 to 5.5, giving 11 by 6.
             auto s = sprite();
             s->graphics().lineStyle(1);
             s->graphics().drawRect(0, 0, 10, 5);
             return s;
         },
         {-0.5, -0.5, 11, 6}},
        {"fill with outline",
         [] {
             auto s = sprite();
             s->graphics().lineStyle(1, 0x000000);
             s->graphics().beginFill(0xFFFFFF);
             s->graphics().drawRect(0, 0, 10, 5);
             return s;
         },
         {-0.5, -0.5, 11, 6}},
        {"thick outline",
         [] {
             auto s = sprite();
             // A 4-pixel line adds 2 on each side: -2 to 12 is 14 wide and -2 to 7 is 9 high.
             s->graphics().lineStyle(4);
             s->graphics().drawRect(0, 0, 10, 5);
             return s;
         },
         {-2, -2, 14, 9}},
        {"hairline counts as one pixel",
         [] {
             auto s = sprite();
             // A zero line width is expected to widen the bounds exactly like a 1-pixel line.
             s->graphics().lineStyle(0);
             s->graphics().drawRect(0, 0, 10, 5);
             return s;
         },
         {-0.5, -0.5, 11, 6}},
        {"outline turned off again draws nothing",
         [] {
             auto s = sprite();
             s->graphics().lineStyle(1);
             // lineStyle with no arguments turns the outline off again, so this rectangle has
             // neither line nor fill and adds nothing.
             s->graphics().lineStyle();
             s->graphics().drawRect(0, 0, 10, 5);
             return s;
         },
         {0, 0, 0, 0}},
        {"rectangle after endFill draws nothing",
         [] {
             auto s = sprite();
             s->graphics().beginFill(0x00FF00);
             // After endFill no fill is open, so the following rectangle adds nothing to the
             // bounds.
             s->graphics().endFill();
             s->graphics().drawRect(0, 0, 10, 5);
             return s;
         },
         {0, 0, 0, 0}},
        {"cleared drawing",
         [] {
             auto s = filled(0, 0, 10, 5);
             s->graphics().clear();
             return s;
         },
         {0, 0, 0, 0}},
        {"placed and scaled",
         [] {
             auto s = filled(0, 0, 10, 5);
             s->setX(3);
             s->setY(4);
             s->setScaleX(2);
             // The 10 by 5 fill scaled by 2 and 3 becomes 20 by 15, and its corner moves to the
             // sprite's position 3, 4.
             s->setScaleY(3);
             return s;
         },
         {3, 4, 20, 15}},
        {"mirrored by a negative scale",
         [] {
             auto s = filled(0, 0, 10, 5);
             s->setX(2);
             // With x = 2 and scaleX = -1, local 0 maps to 2 and local 10 maps to -8, so the
             // normalised box starts at -8 and is still 10 wide.
             s->setScaleX(-1);
             return s;
         },
         {-8, 0, 10, 5}},
        {"children apart",
         [] {
             auto s = sprite();
             s->addChild(filled(0, 0, 5, 5));
             auto far = filled(0, 0, 5, 5);
             far->setX(20);
             far->setY(10);
             // The children span 0 to 5 and 20 to 25 across, and 0 to 5 and 10 to 15 down, so
             // their union is 25 by 15.
             s->addChild(far);
             return s;
         },
         {0, 0, 25, 15}},
        {"nested scales multiply",
         [] {
             auto outer = sprite(10, 20, 2, 2);
             outer->graphics().beginFill(0);
             outer->graphics().drawRect(0, 0, 4, 4);
             auto inner = filled(0, 0, 10, 10);
             inner->setX(5);
             inner->setY(5);
             inner->setScaleX(0.5);
             inner->setScaleY(0.5);
             // In outer's space its own fill spans 0 to 4, and the half-scaled 10 by 10 child at
             // 5, 5 spans 5 to 10; the union 0 to 10 doubled by outer's scale is 20 by 20, placed
             // at 10, 20.
             outer->addChild(inner);
             return outer;
         },
         {10, 20, 20, 20}},
        {"outlined child in a scaled parent",
         [] {
             auto outer = sprite(0, 0, 2, 2);
             auto inner = sprite(1, 1);
             inner->graphics().lineStyle(1);
             inner->graphics().drawRect(0, 0, 10, 5);
             // The child's outlined box -0.5 to 10.5 by -0.5 to 5.5, shifted by 1, spans 0.5 to
             // 11.5 and 0.5 to 6.5; doubling gives 1 to 23 and 1 to 13, so the size is 22 by 12.
             outer->addChild(inner);
             return outer;
         },
         {1, 1, 22, 12}},
        {"empty sprite", [] { return sprite(5, 5, 3, 3); }, {5, 5, 0, 0}},
        {"scaled bitmap",
         [] {
             // A 7 by 3 bitmap scaled by 2 covers 14 by 6, moved to x = 1.
             auto bitmap = std::make_shared<pav::Bitmap>(std::make_shared<pav::BitmapData>(7, 3));
             bitmap->setX(1);
             bitmap->setScaleX(2);
             bitmap->setScaleY(2);
             return bitmap;
         },
         {1, 0, 14, 6}},
        {"bitmap without data", [] { return std::make_shared<pav::Bitmap>(); }, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = c.build();
        Rectangle bounds = object->boundsInParent();
        // For zero-size cases only the size is checked, since these cases do not pin the position
        // of an empty box; the empty sprite lists 5, 5, but that pair is never compared. The exact
        // comparison with 0 demands a true zero, not a near one.
        if (c.expected.width == 0 && c.expected.height == 0) {
            EXPECT_EQ(bounds.width, 0);
            EXPECT_EQ(bounds.height, 0);
        } else {
            expectRectangle(bounds, c.expected);
        }
        // width() and height() must equal the size of the bounds in the parent, so they include
        // the object's own scale and outlines, not just its local drawing.
        EXPECT_DOUBLE_EQ(object->width(), c.expected.width);
        EXPECT_DOUBLE_EQ(object->height(), c.expected.height);
    }
}

TEST(DisplayBounds, ChildBoundsFollowChangesOfTheChild)
{
    auto parent = sprite();
    auto child = filled(0, 0, 10, 10);
    parent->addChild(child);
    EXPECT_DOUBLE_EQ(parent->width(), 10);
    child->setX(15);
    // Moving the child to x = 15 leaves the parent 10 wide, because the width spans the content
    // rather than measuring from the parent's origin; localBounds shows the shift instead.
    EXPECT_DOUBLE_EQ(parent->width(), 10);
    expectRectangle(parent->localBounds(), {15, 0, 10, 10});
    child->setScaleY(4);
    // A 10-high child with scaleY 4 makes the parent 40 high, so a child's change must show in the
    // parent's size without any further call.
    EXPECT_DOUBLE_EQ(parent->height(), 40);
    parent->removeChild(child);
    EXPECT_DOUBLE_EQ(parent->width(), 0);
}

// --- The tree ---

TEST(DisplayTree, AddChildTakesTheChildFromItsFormerParent)
{
    // Adding a child that already has a parent moves it, so it is never in two child lists at
    // once.
    auto first = sprite(), second = sprite(), child = sprite();
    first->addChild(child);
    second->addChild(child);
    EXPECT_EQ(first->numChildren(), 0);
    EXPECT_EQ(second->numChildren(), 1);
    EXPECT_EQ(child->parent(), second.get());
    EXPECT_FALSE(first->contains(child.get()));
    EXPECT_TRUE(second->contains(child.get()));
}

TEST(DisplayTree, ReaddingAChildMovesItToTheTop)
{
    auto parent = sprite(), a = sprite(), b = sprite(), c = sprite();
    parent->addChild(a);
    parent->addChild(b);
    parent->addChild(c);
    // Re-adding a present child does not duplicate it; it moves to the last index, leaving b and c
    // shifted down.
    parent->addChild(a);
    ASSERT_EQ(parent->numChildren(), 3);
    EXPECT_EQ(parent->getChildAt(0), b);
    EXPECT_EQ(parent->getChildAt(1), c);
    EXPECT_EQ(parent->getChildAt(2), a);
    // Indices outside 0 to numChildren - 1, negative ones included, raise pav::Error.
    EXPECT_THROW(parent->getChildAt(3), pav::Error);
    EXPECT_THROW(parent->getChildAt(-1), pav::Error);
}

TEST(DisplayTree, AddChildRefusesNullAndCycles)
{
    auto root = sprite(), middle = sprite(), leaf = sprite();
    root->addChild(middle);
    middle->addChild(leaf);
    // A null child, the object itself, or any of its ancestors is refused, since each would break
    // the tree; leaf adding root would make root its own descendant.
    EXPECT_THROW(root->addChild(nullptr), pav::Error);
    EXPECT_THROW(leaf->addChild(leaf), pav::Error);
    EXPECT_THROW(leaf->addChild(root), pav::Error);
    EXPECT_THROW(middle->addChild(root), pav::Error);
    // The refused additions left the tree as it was.
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(middle->parent(), root.get());
    EXPECT_EQ(leaf->parent(), middle.get());
    EXPECT_EQ(leaf->numChildren(), 0);
}

TEST(DisplayTree, RemoveChildRaisesForAnythingButADirectChild)
{
    auto root = sprite(), child = sprite(), grandchild = sprite(), stranger = sprite();
    root->addChild(child);
    child->addChild(grandchild);
    // Only a direct child may be removed: the grandchild is refused although root contains it.
    EXPECT_THROW(root->removeChild(grandchild), pav::Error);
    EXPECT_THROW(root->removeChild(stranger), pav::Error);
    EXPECT_THROW(root->removeChild(nullptr), pav::Error);
    EXPECT_EQ(grandchild->parent(), child.get());

    // A successful removal hands back the child and clears its parent, so a second removal of it
    // raises.
    EXPECT_EQ(root->removeChild(child), child);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_THROW(root->removeChild(child), pav::Error);
    // The removed child keeps its own children.
    EXPECT_EQ(grandchild->parent(), child.get());
}

TEST(DisplayTree, ContainsItselfAndItsDescendantsOnly)
{
    auto root = sprite(), child = sprite(), grandchild = sprite(), stranger = sprite();
    root->addChild(child);
    child->addChild(grandchild);
    // contains counts the object itself as well as every descendant.
    EXPECT_TRUE(root->contains(root.get()));
    EXPECT_TRUE(root->contains(grandchild.get()));
    EXPECT_FALSE(child->contains(root.get()));
    EXPECT_FALSE(root->contains(stranger.get()));
    EXPECT_FALSE(root->contains(nullptr));
}

TEST(DisplayTree, AChildOutlivingItsParentHasNoParent)
{
    auto child = sprite();
    {
        auto parent = sprite();
        // This scope holds the parent's only shared pointer, so the parent goes away at the
        // closing brace while the child lives on.
        parent->addChild(child);
    }
    EXPECT_EQ(child->parent(), nullptr);
    // With no parent left the child is also off any stage.
    EXPECT_EQ(child->get_stage(), nullptr);
}

TEST(DisplayTree, TheStageIsKnownOnlyWhileOnIt)
{
    auto stage = std::make_shared<pav::Stage>(200, 100);
    auto holder = sprite(), leaf = sprite();
    holder->addChild(leaf);
    // Before the holder joins the stage neither get_stage nor stage finds one.
    EXPECT_EQ(leaf->get_stage(), nullptr);
    EXPECT_EQ(holder->stage(), nullptr);

    stage->addChild(holder);
    EXPECT_EQ(leaf->get_stage(), stage);
    EXPECT_EQ(holder->stage(), stage);
    // Both accessors on a descendant return the stage, and the stage reports itself.
    EXPECT_EQ(stage->get_stage(), stage);

    // Removing the holder takes the stage away from every object below it.
    stage->removeChild(holder);
    EXPECT_EQ(leaf->get_stage(), nullptr);
}

TEST(Stage, ResizeChangesTheSizeBeforeDispatchingResize)
{
    auto stage = std::make_shared<pav::Stage>(200, 100);
    std::vector<std::pair<int, int>> seen;
    // The listener reads the size from the stage, so the recorded pairs prove the size was already
    // updated when RESIZE was dispatched.
    stage->addEventListener(pav::Event::RESIZE, pav::Listener::function([&](pav::Event* event) {
                                EXPECT_EQ(event->target, stage.get());
                                seen.emplace_back(stage->stageWidth(), stage->stageHeight());
                            }));
    stage->resize(300, 150);
    // Resizing to the current size dispatches nothing; a change in one dimension alone, as in the
    // next call, is enough for an event.
    stage->resize(300, 150);
    stage->resize(300, 151);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{300, 150}, {300, 151}}));
}

// --- Coordinates ---

struct Placement {
    // One level's placement, in the same order as the sprite() arguments.
    double x, y, scaleX, scaleY;
};

struct CoordinateCase {
    std::string name;
    // The first placement is added directly to the stage; each later one becomes a child of the
    // one before.
    std::vector<Placement> chain; // from the stage's child down to the object
    pav::Point local;
    pav::Point global;
};

TEST(DisplayCoordinates, LocalToGlobalAndBack)
{
    std::vector<CoordinateCase> cases = {
        {"unplaced", {{0, 0, 1, 1}}, {3, 4}, {3, 4}},
        {"moved", {{10, 20, 1, 1}}, {1, 2}, {11, 22}},
        {"moved and scaled", {{10, 20, 2, 3}}, {1, 2}, {12, 26}},
        {"two levels", {{100, 50, 2, 2}, {10, 10, 0.5, 0.5}}, {4, 4}, {124, 74}},
        {"mirrored", {{50, 0, -1, 1}, {5, 5, 1, 1}}, {1, 1}, {44, 6}},
        {"three levels",
         {{1, 2, 2, 2}, {3, 4, 3, 3}, {5, 6, 0.5, 0.25}},
         {8, 8},
         {1 + 2 * (3 + 3 * 9), 2 + 2 * (4 + 3 * 8)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stage = std::make_shared<pav::Stage>(400, 300);
        // Starts at the stage and walks down, so each new sprite is added under the previous one
        // and the last becomes the object checked.
        pav::DisplayObjectContainer* parent = stage.get();
        SpritePtr object;
        // Holds every level's sprite so the whole chain stays alive for the checks, whatever the
        // tree itself holds.
        std::vector<SpritePtr> keep;
        for (const auto& p : c.chain) {
            object = sprite(p.x, p.y, p.scaleX, p.scaleY);
            parent->addChild(object);
            parent = object.get();
            keep.push_back(object);
        }
        pav::Point global = object->localToGlobal(c.local);
        EXPECT_DOUBLE_EQ(global.x, c.global.x);
        EXPECT_DOUBLE_EQ(global.y, c.global.y);
        // Maps the expected global point back; EXPECT_NEAR allows rounding from undoing scales
        // such as 0.25 or -1.
        pav::Point back = object->globalToLocal(c.global);
        EXPECT_NEAR(back.x, c.local.x, 1e-9);
        EXPECT_NEAR(back.y, c.local.y, 1e-9);
    }
}

TEST(DisplayCoordinates, OffTheStageTheRootIsTheOrigin)
{
    // Off the stage the root's parent space serves as global: 0, 0 in leaf is 1, 1 in root, then
    // 10 + 2 * 1 = 12 on each axis.
    auto root = sprite(10, 10, 2, 2), leaf = sprite(1, 1);
    root->addChild(leaf);
    pav::Point global = leaf->localToGlobal({0, 0});
    EXPECT_DOUBLE_EQ(global.x, 12);
    EXPECT_DOUBLE_EQ(global.y, 12);
}

} // namespace
