#pragma once
// Display pacing and screen size. The host fills refreshRate and the screen
// size; the game sets vSyncCount and targetFrameRate, which the host honours
// (vsync divisor when vSyncCount > 0, else a sleep to targetFrameRate; -1 is
// "as fast as possible"). Screen sizes are in pixels.
//
// `drawing` says whether anything draws the world: the window loop sets it
// while its window is open; it is false headless (battles, bots, the
// sandbox, most tests). Effects nobody can see (particles, knockback, body
// fades, screen shake) read it and do no work while it is false, so a
// headless run pays nothing for them. Tests of those effects set it.
namespace engine {

struct Display {
    static int refreshRate; // Hz, of the current display (60 headless)
    static int vSyncCount; // 0 = off, 1 = every refresh, 2 = every second
    static int targetFrameRate; // frames per second; -1 = unlimited
    static int width; // screen (window drawable) size
    static int height;
    static float dpi;
    static bool drawing; // a window draws the world each frame
};

} // namespace engine
