#pragma once
// Display pacing and screen size. The host fills refreshRate and the screen
// size; the game sets vSyncCount and targetFrameRate, which the host honours
// (vsync divisor when vSyncCount > 0, else a sleep to targetFrameRate; -1 is
// "as fast as possible"). Screen sizes are in pixels.
namespace engine {

struct Display {
    static int refreshRate; // Hz, of the current display (60 headless)
    static int vSyncCount; // 0 = off, 1 = every refresh, 2 = every second
    static int targetFrameRate; // frames per second; -1 = unlimited
    static int width; // screen (window drawable) size
    static int height;
    static float dpi;
};

} // namespace engine
