#pragma once

#include "platform/display/Stage.h"
#include "platform/text/TextField.h"

#include <functional>
#include <memory>
#include <string>

namespace pav {

enum class Cursor { Arrow, Hand, IBeam };

// The interactive object that receives the mouse at a stage point: the topmost one under it
// whose mouseEnabled is on (objects with it off let the mouse through), or the stage itself.
std::shared_ptr<InteractiveObject> hitTest(const Stage& stage, Point stagePoint);

// Turns a window's raw input into the stage's events, the same way for every backend: a
// press and a release on the same object make a click, a press on an input field focuses it,
// typed text and edit keys go to the focused field. Whatever a listener raises is handed to
// the error reporter, so the loop goes on.
class StageInput {
public:
    using ErrorReporter = std::function<void(const std::string&)>;

    StageInput(StagePtr stage, ErrorReporter reportError);

    void mouseDown(double x, double y);
    void mouseUp(double x, double y);
    Cursor cursorAt(double x, double y) const;
    void textInput(const std::string& text);
    void editKey(EditKey key);
    void resize(int width, int height);
    void enterFrame();

    const StagePtr& stage() const { return m_stage; }

private:
    void guarded(const std::function<void()>& work);
    void dispatchMouse(const std::shared_ptr<InteractiveObject>& target, const char* type, double x, double y);
    std::shared_ptr<TextField> focusedInput() const;

    StagePtr m_stage;
    ErrorReporter m_reportError;
    std::weak_ptr<InteractiveObject> m_pressed;
};

} // namespace pav
