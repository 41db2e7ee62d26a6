#pragma once
// The windowed frame loop: SDL window and GL renderer, input fed to the
// engine, measured frame time, display pacing, screenshots.
#include "app/HostOptions.h"

#include <functional>
#include <string>

namespace engine {
class World;
}

// Opens the window. False (with `error`) when no window or GL context can be
// made; the host then runs headless.
class WindowLoop {
public:
    WindowLoop();
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    bool Open(const HostOptions& options, std::string& error);
    // Runs frames until the window closes or `frames` have run (-1: no limit).
    // Writes the screenshot after the last frame when asked; opens the audio
    // device once the first frame is shown. Returns the exit code.
    int Run(engine::World& world, const HostOptions& options);
    // The same with the frame's step supplied (dt, realDt); the step returns
    // false to end the run after this frame is drawn.
    using StepFunction = std::function<bool(float dt, float realDt)>;
    int Run(engine::World& world, const HostOptions& options, const StepFunction& step);

private:
    // Opens the audio device and hands it to the game's audio manager
    // (once; after the first frame is shown).
    void OpenAudio();
    struct State;
    State* state;
};
