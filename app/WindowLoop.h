#pragma once
// The windowed frame loop: SDL window and GL renderer, input fed to the
// engine, measured frame time, display pacing, screenshots.
#include "app/HostOptions.h"

#include <functional>
#include <string>

namespace engine {
class World;
}

// The portrait picture inside a drawable area: the largest 9:16 rectangle,
// centred, in pixels with a bottom-left origin (x, y); the rest is the
// letterbox's black bars. The layout is scaled, never stretched.
struct Letterbox {
    int x = 0, y = 0, width = 0, height = 0;
    static Letterbox Fit(int drawableWidth, int drawableHeight);
};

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
    // Writes the screenshot after the last frame when asked; takes the audio
    // device over once its opening thread is done (Open started it). While
    // the window is minimised no
    // frame runs (game time, routines and the ads' countdowns stand still)
    // and the sound is muted; frames go on when it is restored. The window's
    // placement is saved to the preference store at the end. Returns the
    // exit code.
    int Run(engine::World& world, const HostOptions& options);
    // The same with the frame's step supplied (dt, realDt); the step returns
    // false to end the run after this frame is drawn.
    using StepFunction = std::function<bool(float dt, float realDt)>;
    int Run(engine::World& world, const HostOptions& options, const StepFunction& step);
    // What Run returns in the browser build: the frames go on from the
    // browser's animation frames after Run has returned, so this loop, the
    // world, the options and everything the step reaches must stay alive
    // (on the heap) for as long as the page.
    static constexpr int RunsInBrowser = -1;

private:
    // Starts opening the audio device on its own thread and hands the
    // backend to the game's audio manager at once (it follows its rule for
    // sounds asked for while it opens).
    void OpenAudio();
    // Once per frame: when the opening failed, the audio manager goes back
    // to the silent backend and the reason is logged.
    void PollAudio();
    // Remembers the windowed size and position (not while full screen or
    // minimised) and the full-screen state, for the preference store.
    void TrackPlacement();
    // One frame of Run: false when the run ends (window closed, frame
    // limit, the step said so, a failed screenshot: `exitCode` 1).
    bool Frame(engine::World& world, const HostOptions& options, const StepFunction& step, int& exitCode);
    // The end of Run: the placement saved, the closing line.
    void Finish();
    struct State;
    State* state;
};
