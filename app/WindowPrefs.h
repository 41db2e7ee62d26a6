#pragma once
// The window's size, position and full-screen state, kept across runs in the
// preference store ("WindowWidth", "WindowHeight", "WindowX", "WindowY",
// "WindowFullScreen"). Sizes are window points; the position is the top-left
// corner in desktop coordinates. A stored value that is not usable (not a
// whole number, a size out of range, a flag other than 0 or 1) is ignored
// with a warning and the default takes its place; a position that would put
// the window off every display is dropped when the window opens.
namespace engine {
struct WindowConfig;
}

struct WindowPlacement {
    static constexpr int MinSize = 200;
    static constexpr int MaxSize = 16384;

    int width = 540; // the portrait layout's own size
    int height = 960;
    bool positioned = false; // false: centred
    int x = 0, y = 0;
    bool fullscreen = false;

    // Reads the stored placement; missing or bad keys keep the defaults.
    static WindowPlacement Load();
    // Writes it to the store and flushes the store (errors are logged).
    void Save() const;
    void ApplyTo(engine::WindowConfig& config) const;
};
