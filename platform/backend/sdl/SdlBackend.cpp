/*
 * Runs the real window on SDL. run opens video, then creates the window, a renderer, and the stage
 * at the window's actual size. It hands the stage to windowReady and loops until quit is called or
 * the window is closed. Each pass waits for events no longer than until the next frame is due,
 * feeds them through StageInput, sends ENTER_FRAME on schedule, and presents only when the display
 * revision changed. The SDL resources live as locals of run and are freed in reverse order when it
 * returns or throws.
 */
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/backend/sdl/XErrors.h"

#include "platform/backend/StageInput.h"
#include "platform/core/Error.h"
#include "platform/core/Trace.h"
#include "platform/display/Invalidation.h"
#include "platform/render/Renderer.h"
#include "platform/sys/MessageBox.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

namespace pav {

namespace {

// Only RESIZABLE, BORDERLESS and FULLSCREEN shape the window; other flags do not affect it.
// FULLSCREEN uses the desktop's mode instead of changing the display's.
Uint32 windowFlags(int flags)
{
    Uint32 result = SDL_WINDOW_SHOWN;
    if (flags & WindowFlags::RESIZABLE)
        result |= SDL_WINDOW_RESIZABLE;
    if (flags & WindowFlags::BORDERLESS)
        result |= SDL_WINDOW_BORDERLESS;
    if (flags & WindowFlags::FULLSCREEN)
        result |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    return result;
}

// An accelerated renderer is tried only when HARDWARE is set, with the software renderer as the
// fallback. VSYNC applies to either. Returns null when both fail.
SDL_Renderer* createRenderer(SDL_Window* window, int flags)
{
    Uint32 vsync = (flags & WindowFlags::VSYNC) ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* renderer = nullptr;
    if (flags & WindowFlags::HARDWARE)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | vsync);
    return renderer;
}

// Only these six keys edit text; any other key gives nothing.
std::optional<EditKey> editKeyOf(SDL_Keycode key)
{
    switch (key) {
    case SDLK_BACKSPACE:
        return EditKey::Backspace;
    case SDLK_DELETE:
        return EditKey::Delete;
    case SDLK_LEFT:
        return EditKey::Left;
    case SDLK_RIGHT:
        return EditKey::Right;
    case SDLK_HOME:
        return EditKey::Home;
    case SDLK_END:
        return EditKey::End;
    default:
        return std::nullopt;
    }
}

// The window's picture: the stage rendered into a bitmap and streamed into a texture.
class Presenter {
public:
    Presenter(SDL_Renderer* renderer) : m_renderer(renderer) { }
    ~Presenter()
    {
        if (m_texture)
            SDL_DestroyTexture(m_texture);
    }

    void present(const Stage& stage)
    {
        // A zero-sized stage is drawn as 1 by 1, so neither the bitmap nor the texture is made
        // with zero size.
        int width = std::max(1, stage.stageWidth()), height = std::max(1, stage.stageHeight());
        // The bitmap and texture are remade only when the size changes. Example: a resize from
        // 800x600 to 1024x768 makes both anew on the next present.
        if (!m_frame || m_frame->width() != width || m_frame->height() != height) {
            m_frame = std::make_shared<BitmapData>(width, height, false, 0xFFFFFFFF);
            if (m_texture)
                SDL_DestroyTexture(m_texture);
            m_texture
                = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        }
        render::renderStage(stage, *m_frame);
        // Each row is width * 4 bytes, four bytes per ARGB8888 pixel.
        if (m_texture)
            SDL_UpdateTexture(m_texture, nullptr, m_frame->pixels(), width * 4);
        SDL_SetRenderDrawColor(m_renderer, 255, 255, 255, 255);
        SDL_RenderClear(m_renderer);
        // Without a texture, the window is still cleared to white and presented.
        if (m_texture) {
            SDL_Rect area{0, 0, width, height};
            SDL_RenderCopy(m_renderer, m_texture, nullptr, &area);
        }
        SDL_RenderPresent(m_renderer);
    }

private:
    SDL_Renderer* m_renderer;
    SDL_Texture* m_texture = nullptr;
    BitmapDataPtr m_frame;
};

// Creates the three system cursors once and frees the ones that were made. A cursor that failed to
// be created is never shown.
class Cursors {
public:
    Cursors()
        : m_arrow(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW)),
          m_hand(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND)),
          m_ibeam(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM))
    {
    }
    ~Cursors()
    {
        for (SDL_Cursor* cursor : {m_arrow, m_hand, m_ibeam}) {
            if (cursor)
                SDL_FreeCursor(cursor);
        }
    }

    void show(Cursor kind)
    {
        SDL_Cursor* wanted = kind == Cursor::Hand ? m_hand : kind == Cursor::IBeam ? m_ibeam : m_arrow;
        // The cursor is set only on a change, so repeated motion over the same object does not
        // reset it each time.
        if (wanted && wanted != SDL_GetCursor())
            SDL_SetCursor(wanted);
    }

private:
    SDL_Cursor* m_arrow;
    SDL_Cursor* m_hand;
    SDL_Cursor* m_ibeam;
};

// Starts SDL video and events for one run and quits SDL when the run ends, whether it returns or
// throws.
struct SdlSession {
    SdlSession()
    {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw Error(std::string("Could not open a window: ") + SDL_GetError());
    }
    ~SdlSession() { SDL_Quit(); }
};

} // namespace

void SdlBackend::run(const WindowSettings& settings, const PackageInfo& package,
                     const std::function<void(const StagePtr&)>& windowReady)
{
    // The desktop groups and names the window by its class.
    if (!package.file.empty()) {
        // The last argument 0 keeps a class that is already set in the environment.
        setenv("SDL_VIDEO_X11_WMCLASS", package.file.c_str(), 0);
        SDL_SetHint(SDL_HINT_APP_NAME, package.file.c_str());
    }
    SdlSession session;
    // This must come after SDL_Init, because the video driver is known only then.
    tolerateWakeupsToAClosedWindow();
    // Where no display can be opened SDL falls back to a driver that shows nothing; a window
    // nobody can see is no window. Such a driver is still used when it is asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    // An empty SDL_VIDEODRIVER counts as no request.
    if (driver && !(requested && *requested)
        && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0))
        throw Error("Could not open a window: no display");
    std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window(
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                         settings.height, windowFlags(settings.flags)),
        &SDL_DestroyWindow);
    if (!window)
        throw Error(std::string("Could not open a window: ") + SDL_GetError());
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer(createRenderer(window.get(), settings.flags),
                                                                    &SDL_DestroyRenderer);
    if (!renderer)
        throw Error(std::string("Could not draw into the window: ") + SDL_GetError());

    // The window's real size can differ from the requested one, for example in fullscreen, and the
    // stage uses the real size.
    int width = settings.width, height = settings.height;
    SDL_GetWindowSize(window.get(), &width, &height);
    auto stage = std::make_shared<Stage>(width, height);
    StageInput input(stage, [](const std::string& text) {
        PAV_TRACE(text);
        sys::showMessageBox("Error", text);
    });
    // The presenter is declared after the renderer, so its texture is destroyed first, while the
    // renderer still exists.
    Presenter presenter(renderer.get());
    Cursors cursors;

    // m_running is set before windowReady, so a quit called from inside the callback ends run
    // before the loop's first pass.
    m_running = true;
    windowReady(stage);
    // Text input is started so that SDL_TEXTINPUT events arrive; it is stopped when the loop ends.
    SDL_StartTextInput();

    uint64_t shownRevision = 0;
    Uint64 nextFrame = SDL_GetTicks64();
    while (m_running) {
        // The rate is read on each pass, so the stage can change it while running. Zero, negative
        // and non-finite rates fall back to 30. Example: 30 gives lround(33.3), a 33 ms period;
        // 5000 rounds to 0 and is clamped to 1.
        double rate = stage->frameRate > 0 && std::isfinite(stage->frameRate) ? stage->frameRate : 30;
        const Uint64 period = std::max<Uint64>(1, Uint64(std::lround(1000.0 / rate)));
        Uint64 now = SDL_GetTicks64();
        // A late frame gives a wait of 0, which only polls.
        int wait = now >= nextFrame ? 0 : int(nextFrame - now);
        SDL_Event event;
        bool got = SDL_WaitEventTimeout(&event, wait) != 0;
        // After the first event, every queued event is drained by polling before the frame work.
        // The draining stops early once a handler ends the run.
        while (got && m_running) {
            switch (event.type) {
            case SDL_QUIT:
                // With an onQuit handler, closing is left to that handler; without one, the loop
                // ends.
                if (stage->onQuit)
                    stage->onQuit();
                else
                    m_running = false;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    input.resize(event.window.data1, event.window.data2);
                else if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                    shownRevision = 0;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Only the left button is passed on.
                if (event.button.button == SDL_BUTTON_LEFT)
                    input.mouseDown(event.button.x, event.button.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT)
                    input.mouseUp(event.button.x, event.button.y);
                break;
            case SDL_MOUSEMOTION:
                // Motion only changes the cursor's shape; no mouse-move event reaches the stage.
                cursors.show(input.cursorAt(event.motion.x, event.motion.y));
                break;
            case SDL_TEXTINPUT:
                input.textInput(event.text.text);
                break;
            case SDL_KEYDOWN:
                // Ctrl+V inserts the clipboard as typed text. SDL allocates the returned text, so
                // it is released with SDL_free.
                if (event.key.keysym.sym == SDLK_v && (event.key.keysym.mod & KMOD_CTRL)) {
                    if (char* pasted = SDL_GetClipboardText()) {
                        input.textInput(pasted);
                        SDL_free(pasted);
                    }
                } else if (auto key = editKeyOf(event.key.keysym.sym)) {
                    input.editKey(*key);
                }
                break;
            default:
                break;
            }
            got = SDL_PollEvent(&event) != 0;
        }
        if (!m_running)
            break;

        // The time is read again, because the event wait may have lasted up to a whole period.
        now = SDL_GetTicks64();
        if (now >= nextFrame) {
            input.enterFrame();
            // Frames are counted from the previous due time, not from now, so the rate does not
            // drift. Example: period 33, due at 1000 and handled at 1005, gives next due 1033.
            // After a stall to 1100, 1033 + 33 < 1100, so the next frame is due at 1133.
            nextFrame += period;
            // After a long stall, start counting frames again from now instead of catching up.
            if (nextFrame + period < now)
                nextFrame = now + period;
        }
        // An unchanged revision means nothing needs redrawing, so an idle window renders nothing.
        if (displayRevision() != shownRevision) {
            shownRevision = displayRevision();
            presenter.present(*stage);
            // The counter is atomic, so presents() can read it from another thread.
            ++m_presents;
        }
    }
    SDL_StopTextInput();
}

} // namespace pav
