/*
 * Keeps the one application's metadata, stage and root clip in a function-local static shared by
 * every Lib call, and ties them together when the window opens.
 */
#include "platform/app/Lib.h"

#include "platform/backend/Backend.h"
#include "platform/core/Error.h"

namespace pav {

namespace {

struct Application {
    PackageInfo package;
    bool created = false;
    StagePtr stage;
    std::shared_ptr<MovieClip> current;
};

Application& application()
{
    static Application state;
    return state;
}

} // namespace

void Lib::setPackage(const std::string& company, const std::string& file, const std::string& packageId,
                     const std::string& version)
{
    application().package = {company, file, packageId, version};
}

const PackageInfo& Lib::package()
{
    return application().package;
}

void Lib::create(const std::function<void()>& onWindowReady, int width, int height, double frameRate, uint32_t color,
                 int flags, const std::string& title, BitmapDataPtr icon, std::nullptr_t)
{
    Application& app = application();
    if (app.created)
        throw Error("The main window has already been created");
    // Set before the loop runs, so a second call raises even when the first one failed to make a
    // window.
    app.created = true;
    WindowSettings settings{width, height, frameRate, color, flags, title, std::move(icon)};
    currentBackend().run(settings, app.package, [&](const StagePtr& stage) {
        app.stage = stage;
        stage->frameRate = frameRate;
        stage->opaqueBackground = color;
        stage->onQuit = &Lib::close;
        // The root clip goes on the stage here when current() was called before the window
        // existed; when it is called after, current() adds the clip itself.
        if (app.current)
            stage->addChild(app.current);
        if (onWindowReady)
            onWindowReady();
    });
}

std::shared_ptr<MovieClip> Lib::current()
{
    Application& app = application();
    if (!app.current) {
        app.current = std::make_shared<MovieClip>();
        if (app.stage)
            app.stage->addChild(app.current);
    }
    return app.current;
}

void Lib::close()
{
    currentBackend().quit();
}

void Lib::resetForTesting()
{
    // Also drops the package metadata, so a test sets it again before creating.
    application() = Application{};
}

} // namespace pav
