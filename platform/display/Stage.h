#pragma once

#include "platform/display/DisplayObjectContainer.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace pav {

class InteractiveObject;

enum class StageAlign { TOP, BOTTOM, LEFT, RIGHT, TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT, CENTER };
enum class StageScaleMode { EXACT_FIT, NO_BORDER, NO_SCALE, SHOW_ALL };

// The root of the display list: the window's drawing area, in window pixels.
class Stage : public DisplayObjectContainer {
public:
    Stage(int width, int height) : m_stageWidth(width), m_stageHeight(height) { }

    int stageWidth() const { return m_stageWidth; }
    int stageHeight() const { return m_stageHeight; }
    // Changes the stage's size, as the window does when it is resized, and dispatches RESIZE.
    void resize(int width, int height);

    StageAlign align = StageAlign::TOP_LEFT;
    StageScaleMode scaleMode = StageScaleMode::NO_SCALE;
    double frameRate = 30;
    std::optional<uint32_t> opaqueBackground;
    std::function<void()> onQuit;

    // The object that receives typed text, or null.
    std::shared_ptr<InteractiveObject> focus() const { return m_focus.lock(); }
    void setFocus(const std::shared_ptr<InteractiveObject>& object);

    std::shared_ptr<Stage> get_stage() const override;

private:
    int m_stageWidth;
    int m_stageHeight;
    std::weak_ptr<InteractiveObject> m_focus;
};

using StagePtr = std::shared_ptr<Stage>;

} // namespace pav
