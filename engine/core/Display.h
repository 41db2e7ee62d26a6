#pragma once
// Display pacing and screen size. The host fills refreshRate and the screen
// size; the game sets vSyncCount and targetFrameRate, which the host honours
// (vsync divisor when vSyncCount > 0, else a sleep to targetFrameRate; -1 is
// "as fast as possible"). Screen sizes are in pixels.
//
// framesDrawn says whether anything of this run is ever drawn: true in a
// window (and by default), false in headless runs, which the host sets before
// the first frame. Work whose only result is a picture (trail ribbons,
// particle motion, visual offsets of a hit) checks it and skips itself; work
// that decides anything (random draws, timings, positions the battle reads)
// must not.
namespace engine {

struct Display {
    static int refreshRate; // Hz, of the current display (60 headless)
    static int vSyncCount; // 0 = off, 1 = every refresh, 2 = every second
    static int targetFrameRate; // frames per second; -1 = unlimited
    static int width; // screen (window drawable) size
    static int height;
    static float dpi;
    static bool framesDrawn;
};

} // namespace engine
