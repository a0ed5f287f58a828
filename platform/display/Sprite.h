#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"

namespace pav {

class Sprite : public DisplayObjectContainer {
public:
    Graphics& graphics() { return m_graphics; }
    const Graphics& graphics() const { return m_graphics; }

    // A sprite in button mode shows the hand cursor when useHandCursor is also on.
    bool buttonMode() const { return m_buttonMode; }
    void setButtonMode(bool value) { m_buttonMode = value; }
    bool useHandCursor() const { return m_useHandCursor; }
    void setUseHandCursor(bool value) { m_useHandCursor = value; }

protected:
    Rectangle ownBounds() const override { return m_graphics.bounds(); }

private:
    Graphics m_graphics;
    bool m_buttonMode = false;
    bool m_useHandCursor = true;
};

class MovieClip : public Sprite { };

using SpritePtr = std::shared_ptr<Sprite>;

} // namespace pav
