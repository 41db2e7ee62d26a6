#pragma once
// Game time. The world advances it once per frame; gameplay reads it and
// never the wall clock. In headless runs and tests the step is fixed; in a
// window the host feeds the measured frame time.
namespace engine {

struct Time {
    static float deltaTime; // seconds of game time in this frame (scaled)
    static float unscaledDeltaTime; // seconds of real time in this frame
    static double time; // game seconds since start
    static double realtimeSinceStartup; // real seconds since start (host clock or fixed step)
    static long long frameCount; // frames begun so far (1 during the first frame)
    static float timeScale; // multiplies deltaTime; 1 by default
    static void Reset();
};

} // namespace engine
