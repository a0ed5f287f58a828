/*
 * Plays the window's part for tests. run builds the stage and its StageInput, calls back, and
 * returns at once; after that, each test call goes straight to StageInput. Errors escaping
 * listeners are traced and kept in order. Every input call made before run raises Error.
 */
#include "platform/backend/headless/HeadlessBackend.h"

#include "platform/core/Error.h"
#include "platform/core/Trace.h"
#include "platform/render/Renderer.h"

namespace pav {

HeadlessBackend& HeadlessBackend::install()
{
    auto backend = std::make_unique<HeadlessBackend>();
    // The reference is taken before ownership moves to the framework. It stays valid only while
    // this backend remains the one installed.
    HeadlessBackend& installed = *backend;
    installBackend(std::move(backend));
    return installed;
}

void HeadlessBackend::run(const WindowSettings& settings, const PackageInfo&,
                          const std::function<void(const StagePtr&)>& windowReady)
{
    m_settings = settings;
    auto stage = std::make_shared<Stage>(settings.width, settings.height);
    // Errors are recorded instead of shown, so a test can check them through escapedErrors.
    m_input = std::make_unique<StageInput>(stage, [this](const std::string& text) {
        PAV_TRACE(text);
        m_escapedErrors.push_back(text);
    });
    windowReady(stage);
}

StageInput& HeadlessBackend::input() const
{
    if (!m_input)
        throw Error("The headless stage does not exist before Lib::create");
    return *m_input;
}

const StagePtr& HeadlessBackend::stage() const
{
    return input().stage();
}

void HeadlessBackend::click(double x, double y)
{
    mouseDown(x, y);
    mouseUp(x, y);
}

void HeadlessBackend::mouseDown(double x, double y)
{
    input().mouseDown(x, y);
}
void HeadlessBackend::mouseUp(double x, double y)
{
    input().mouseUp(x, y);
}
Cursor HeadlessBackend::cursorAt(double x, double y) const
{
    return input().cursorAt(x, y);
}
void HeadlessBackend::type(const std::string& text)
{
    input().textInput(text);
}
void HeadlessBackend::pressKey(EditKey key)
{
    input().editKey(key);
}
void HeadlessBackend::resize(int width, int height)
{
    input().resize(width, height);
}

void HeadlessBackend::runFrames(int count)
{
    for (int i = 0; i < count; ++i)
        input().enterFrame();
}

BitmapDataPtr HeadlessBackend::screenshot() const
{
    // Each call renders a new bitmap from the stage as it is now.
    return render::renderStage(*stage());
}

} // namespace pav
