#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context (shaders keep to the
// GLES 3.0 subset), event pump into FrameInput, buffer swap with vsync.
// One window per process; create, use and destroy it on the main thread.
//  - F11 toggles desktop full screen (handled in PumpEvents). Leaving it
//    restores the window's earlier size; the drawable size is read again
//    after every size or mode change.
//  - Minimising and restoring are tracked from the window events
//    (FrameInput::minimized).
//  - Closing the window (or SDL_QUIT) sets FrameInput::quitRequested; the
//    host ends its loop and destroys the window.
// The GL module is handed GetProcAddress() and never includes SDL.
#include "engine/core/FrameInput.h"

#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

struct WindowConfig {
    std::string title = "Mergefront";
    int width = 540; // portrait, phone shaped
    int height = 960;
    bool resizable = true;
    bool fullscreen = false;
    // Top-left corner in desktop coordinates; centred on the first display
    // when not given or when the window would lie off every display.
    bool positioned = false;
    int x = 0, y = 0;
    // Swap interval: 1 = every refresh, 2 = every other refresh, 0 = no vsync.
    int vsync = 1;
    bool hidden = false; // for tests and benchmarks
};

class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // False with `error` set when SDL, the window or the GL context cannot be made.
    bool Open(const WindowConfig& config, std::string& error);
    void Close();
    bool IsOpen() const { return window != nullptr; }

    // Drains the event queue into `input` (BeginFrame() is called first).
    void PumpEvents(FrameInput& input);
    // Shows the frame. With vsync off (or refused by the driver) and a
    // target frame rate set, sleeps to keep that rate.
    void SwapBuffers();

    void SetFullscreen(bool on);
    bool IsFullscreen() const { return fullscreen; }
    // Minimised (iconified or unmapped), as the window events last said.
    bool IsMinimized() const { return minimized; }
    void Minimize();
    void Restore();
    // Window size in window points and top-left corner in desktop coordinates.
    void GetSize(int& width, int& height) const;
    void GetPosition(int& x, int& y) const;
    void SetSize(int width, int height);
    // The usable bounds of every display, in desktop coordinates.
    struct Bounds {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // Needs SDL's video subsystem (an open window).
    static std::vector<Bounds> DisplayBounds();
    // Whether enough of `window` (at least 64 x 64 points, or all of a
    // smaller one) lies on one display to be seen and grabbed.
    static bool OnSomeDisplay(const Bounds& window, const std::vector<Bounds>& displays);
    // Returns the interval the driver accepted (0 when it refused vsync).
    int SetSwapInterval(int interval);
    int SwapInterval() const { return swapInterval; }
    // Frames per second for the manual pacing fallback; <= 0 = unlimited.
    void SetTargetFrameRate(int fps) { targetFrameRate = fps; }
    int RefreshRate() const; // Hz of the window's display (60 when unknown)

    int DrawableWidth() const { return drawableWidth; }
    int DrawableHeight() const { return drawableHeight; }

    // For the GL module's function loader.
    static void* GetProcAddress(const char* name);
    SDL_Window* Handle() const { return window; }

private:
    void UpdateDrawableSize(FrameInput* input);

    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool fullscreen = false;
    bool minimized = false;
    int swapInterval = 0;
    int targetFrameRate = 0;
    int drawableWidth = 0, drawableHeight = 0;
    int windowedWidth = 0, windowedHeight = 0; // the size before full screen, in window points
    bool sizeChanged = false; // re-read the drawable size at the next pump
    unsigned long long lastSwapTicks = 0;
    int activeFinger = -1;
    long long activeFingerId = 0;
};

} // namespace engine
