/*
 * Owns the SDL window and its OpenGL context, turns SDL events into a FrameInput and paces the
 * frames. Open creates both and Close undoes it in reverse; without a window most calls do nothing
 * or give zeros. PumpEvents gathers one frame's input, and SwapBuffers shows the frame and, on the
 * desktop without vsync, waits until the next one is due. Changes of size and mode are noted in
 * shared members, which PumpEvents passes on to the input at its end.
 */
#include "engine/sdl/Window.h"

#include "engine/core/Clipboard.h"
#include "engine/core/Platform.h"

#include <SDL.h>
#include <algorithm>

namespace engine {

SdlWindow::~SdlWindow()
{
    Close();
}

bool SdlWindow::Open(const WindowConfig& config, std::string& error)
{
    // A window already open is kept as it is, and the new config is ignored.
    if (window)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL video init failed: ") + SDL_GetError();
        return false;
    }
    // Desktop: OpenGL 3.3 core. Browser: OpenGL ES 3.0 (WebGL 2); the
    // renderer picks its shader dialect from the context it gets.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, platform::kWeb ? 0 : 3);
    SDL_GL_SetAttribute(
        SDL_GL_CONTEXT_PROFILE_MASK, platform::kWeb ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    // SDL applies these attributes to windows and contexts created afterwards, so they are all set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (config.hidden)
        flags |= SDL_WINDOW_HIDDEN;
    if (config.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A stored position is used only if enough of the window would show on a display connected
    // now; otherwise the window is centred. The display query needs the video subsystem started
    // above.
    bool positioned
        = config.positioned && OnSomeDisplay({ config.x, config.y, config.width, config.height }, DisplayBounds());
    int x = positioned ? config.x : int(SDL_WINDOWPOS_CENTERED);
    int y = positioned ? config.y : int(SDL_WINDOWPOS_CENTERED);
    window = SDL_CreateWindow(config.title.c_str(), x, y, config.width, config.height, flags);
    if (!window) {
        error = std::string("cannot create window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string(platform::kWeb ? "cannot create an OpenGL ES 3.0 context: "
                                           : "cannot create an OpenGL 3.3 core context: ")
            + SDL_GetError();
        SDL_DestroyWindow(window);
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    fullscreen = config.fullscreen;
    minimized = false;
    // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
    SetSwapInterval(config.vsync);
    UpdateDrawableSize(nullptr);
    // The frame limiter in SwapBuffers counts its first frame from here.
    lastSwapTicks = SDL_GetPerformanceCounter();
    // The game's clipboard is the system's while the window is open.
    Clipboard::SetBackend([](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; },
        [] {
            // SDL allocates this text, so it is copied and then released with SDL_free.
            char* text = SDL_GetClipboardText();
            std::string out = text ? text : "";
            SDL_free(text);
            return out;
        });
    return true;
}

void SdlWindow::Close()
{
    if (!window)
        return;
    // The clipboard callbacks call SDL, so they are removed before its video subsystem goes.
    Clipboard::SetBackend({}, {});
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // Last user out frees SDL's globals (D-Bus connection and the like).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

// Reads the size in pixels and, given an input, reports it there. Open and SetSize pass null,
// having no frame to report to.
void SdlWindow::UpdateDrawableSize(FrameInput* input)
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    bool changed = w != drawableWidth || h != drawableHeight;
    drawableWidth = w;
    drawableHeight = h;
    if (input) {
        // Kept once set: a second size event in the same pump finds no further change and would
        // otherwise clear the flag.
        input->resized = input->resized || changed;
        input->width = w;
        input->height = h;
    }
}

namespace {
KeyCode MapKey(SDL_Keycode k)
{
    switch (k) {
    case SDLK_ESCAPE:
        return KeyCode::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Enter;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_AC_BACK:
        return KeyCode::Back;
    case SDLK_F1:
        return KeyCode::F1;
    case SDLK_F2:
        return KeyCode::F2;
    case SDLK_F3:
        return KeyCode::F3;
    case SDLK_F11:
        return KeyCode::F11;
    default:
        return KeyCode::Unknown;
    }
}
} // namespace

void SdlWindow::PumpEvents(FrameInput& input)
{
    input.BeginFrame();
    if (!window)
        return;
    // Window points -> drawable pixels (differs on high-DPI screens).
    int ww = 1, wh = 1;
    // With a window 800 points wide and a drawable of 1600 pixels, x = 100 becomes 100 * 1600 /
    // 800 = 200. The max guards against dividing by zero.
    SDL_GetWindowSize(window, &ww, &wh);
    auto toPixels = [&](float x, float y) {
        return Vector2 { x * float(drawableWidth) / float(std::max(ww, 1)),
            y * float(drawableHeight) / float(std::max(wh, 1)) };
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            input.quitRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                input.quitRequested = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                UpdateDrawableSize(&input);
            // The size is read again after the loop, in case no size event comes with the change.
            if (e.window.event == SDL_WINDOWEVENT_MAXIMIZED || e.window.event == SDL_WINDOWEVENT_RESTORED)
                sizeChanged = true;
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                minimized = true;
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED
                || e.window.event == SDL_WINDOWEVENT_SHOWN)
                minimized = false;
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                break; // the finger events carry it
            input.pointer.position = toPixels(float(e.motion.x), float(e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also sends touches as mouse events; taking those as well would report each tap
            // twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            input.pointer.position = toPixels(float(e.button.x), float(e.button.y));
            input.pointer.pressed = true;
            input.pointer.held = true;
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            input.pointer.position = toPixels(float(e.button.x), float(e.button.y));
            // pressed is left alone, so a click that starts and ends within one pump shows both
            // pressed and released, with held false.
            input.pointer.released = true;
            input.pointer.held = false;
            break;
        case SDL_FINGERDOWN:
            if (activeFinger >= 0)
                break; // only the first finger is the pointer
            // Only says that a finger is down; which one is kept in activeFingerId, and other
            // fingers are ignored until it lifts.
            activeFinger = 1;
            activeFingerId = e.tfinger.fingerId;
            // Finger positions run from 0 to 1 across the window, so they scale by the drawable
            // directly: 0.5 * 1920 = 960.
            input.pointer.position = { e.tfinger.x * float(drawableWidth), e.tfinger.y * float(drawableHeight) };
            input.pointer.pressed = true;
            input.pointer.held = true;
            break;
        case SDL_FINGERMOTION:
            if (activeFinger >= 0 && e.tfinger.fingerId == activeFingerId)
                input.pointer.position = { e.tfinger.x * float(drawableWidth), e.tfinger.y * float(drawableHeight) };
            break;
        case SDL_FINGERUP:
            if (activeFinger >= 0 && e.tfinger.fingerId == activeFingerId) {
                activeFinger = -1;
                input.pointer.position = { e.tfinger.x * float(drawableWidth), e.tfinger.y * float(drawableHeight) };
                input.pointer.released = true;
                input.pointer.held = false;
            }
            break;
        case SDL_TEXTINPUT:
            // Appended, because one pump can bring several text events.
            input.text += e.text.text;
            break;
        case SDL_KEYDOWN: {
            KeyCode k = MapKey(e.key.keysym.sym);
            // Key repeats are skipped here, or holding F11 would keep switching the mode. Other
            // mapped keys do repeat in keysPressed, and F11 itself is also passed on.
            if (k == KeyCode::F11 && !e.key.repeat)
                SetFullscreen(!fullscreen);
            if (k != KeyCode::Unknown)
                input.keysPressed.push_back(k);
            break;
        }
        default:
            break;
        }
    }
    // The layout follows the drawable's real size after every size or mode
    // change, also one whose size event never came.
    if (sizeChanged) {
        // An F11 handled in the loop above sets this flag too, so its new size reaches the input
        // in the same pump.
        sizeChanged = false;
        UpdateDrawableSize(&input);
    }
    input.width = drawableWidth;
    input.height = drawableHeight;
    input.minimized = minimized;
}

// The minimized flag does not change here but when PumpEvents sees the window's event.
void SdlWindow::Minimize()
{
    if (window)
        SDL_MinimizeWindow(window);
}

void SdlWindow::Restore()
{
    if (window)
        SDL_RestoreWindow(window);
}

// In window points, not the drawable pixels that FrameInput carries; 0 by 0 without a window.
void SdlWindow::GetSize(int& width, int& height) const
{
    width = height = 0;
    if (window)
        SDL_GetWindowSize(window, &width, &height);
}

void SdlWindow::GetPosition(int& x, int& y) const
{
    x = y = 0;
    if (window)
        SDL_GetWindowPosition(window, &x, &y);
}

void SdlWindow::SetSize(int width, int height)
{
    if (!window)
        return;
    SDL_SetWindowSize(window, width, height);
    UpdateDrawableSize(nullptr);
}

// True if one single display shows at least 64 by 64 of the window, or all of a side shorter than
// 64. Parts on different displays are not added up.
bool SdlWindow::OnSomeDisplay(const Bounds& w, const std::vector<Bounds>& displays)
{
    const long long needW = std::min(64, w.width), needH = std::min(64, w.height);
    if (needW <= 0 || needH <= 0)
        return false;
    for (const Bounds& d : displays) {
        // For a window at x = 1900, 800 wide, on a display from 0 to 1920, the overlap is 1920 -
        // 1900 = 20, too little; at x = 1800 it is 120. The sums are made in long long so that
        // extreme positions cannot overflow an int.
        long long left = std::max<long long>(w.x, d.x),
                  right = std::min<long long>(0LL + w.x + w.width, 0LL + d.x + d.width);
        long long top = std::max<long long>(w.y, d.y),
                  bottom = std::min<long long>(0LL + w.y + w.height, 0LL + d.y + d.height);
        if (right - left >= needW && bottom - top >= needH)
            return true;
    }
    return false;
}

std::vector<SdlWindow::Bounds> SdlWindow::DisplayBounds()
{
    std::vector<Bounds> out;
    // Negative on failure; the loop then does not run, and the empty list makes OnSomeDisplay
    // answer false.
    int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        // The usable area leaves out task bars and the like; the full bounds stand in when it
        // cannot be read, and a display giving neither is skipped.
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0)
            out.push_back({ r.x, r.y, r.w, r.h });
    }
    return out;
}

void SdlWindow::SwapBuffers()
{
    if (!window)
        return;
    SDL_GL_SwapWindow(window);
    // The browser paces its animation frames itself; waiting here would only block the page.
    if (!platform::kWeb && swapInterval == 0 && targetFrameRate > 0) {
        const Uint64 freq = SDL_GetPerformanceFrequency();
        // Ticks per frame: at a billion ticks a second and 60 frames, 16,666,666.
        const Uint64 frame = freq / Uint64(targetFrameRate);
        Uint64 now = SDL_GetPerformanceCounter();
        Uint64 due = lastSwapTicks + frame;
        if (now < due) {
            Uint32 ms = Uint32((due - now) * 1000 / freq);
            // SDL_Delay can oversleep, so it is asked for one millisecond less and the loop below
            // spins for the rest: 10 ms early means sleeping 9.
            if (ms > 1)
                SDL_Delay(ms - 1);
            while (SDL_GetPerformanceCounter() < due) { }
            // Counting from the due time, not from the moment the wait ended, keeps small delays
            // from adding up. A frame late by no more than one frame length also keeps its due
            // time.
            now = due;
        }
        // After a long stall start over instead of racing to catch up.
        lastSwapTicks = now - due > frame ? now : due;
    } else {
        lastSwapTicks = SDL_GetPerformanceCounter();
    }
}

void SdlWindow::SetFullscreen(bool on)
{
    if (!window || on == fullscreen)
        return;
    // The windowed size has to be saved before the switch, while SDL still reports it.
    if (on)
        SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
    // If SDL refuses, the fullscreen flag stays as it was, so a later call can try again.
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return;
    fullscreen = on;
    // Without a window manager SDL keeps the full-screen size as the window's
    // own after leaving, although the X window went back to its old size:
    // asking for that size again brings both into line.
    if (!on && windowedWidth > 0 && windowedHeight > 0)
        SDL_SetWindowSize(window, windowedWidth, windowedHeight);
    // PumpEvents then reads the drawable size again, even if no size event arrives.
    sizeChanged = true;
}

// Returns the interval really in force, which may be lower than asked: a refused 2 is tried as 1,
// then falls to 0. At 0 on the desktop, SwapBuffers limits the rate itself if targetFrameRate is
// set.
int SdlWindow::SetSwapInterval(int interval)
{
    if (interval < 0)
        interval = 0;
    // In the browser the frames come from its animation frames (interval 1 or
    // more); interval 0 would turn them into a busy timer loop.
    if (platform::kWeb && interval == 0)
        interval = 1;
    if (SDL_GL_SetSwapInterval(interval) == 0)
        swapInterval = interval;
    else if (interval > 1 && SDL_GL_SetSwapInterval(1) == 0)
        swapInterval = 1;
    else {
        SDL_GL_SetSwapInterval(0);
        swapInterval = 0;
    }
    return swapInterval;
}

int SdlWindow::RefreshRate() const
{
    SDL_DisplayMode mode;
    int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    // SDL reports a rate of 0 when it is unknown; that, like a failed query, ends in the default
    // of 60. A failed display lookup uses display 0.
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

// OpenGL functions belong to a context, so ask for them after Open has succeeded.
void* SdlWindow::GetProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

} // namespace engine
