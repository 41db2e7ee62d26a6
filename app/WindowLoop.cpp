/*
 * Shows the game in a window: Open creates the window, the GL renderer, the UI fonts and the draw
 * collector, and Run then repeats input, step, draw and swap. Input and display size travel
 * through the engine's static Input and Display, which the game reads during the step, and the
 * draw list in State carries the result to the renderer. Open must have succeeded before Run is
 * called. Sound starts late, after the first swap, and the destructor takes back the pointers that
 * were handed to global services.
 */
#include "app/WindowLoop.h"

#include "battle/AudioManager.h"
#include "engine/assets/Bundle.h"
#include "engine/core/Display.h"
#include "engine/core/InputState.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/render/SceneRenderer.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SdlText.h"
#include "engine/sdl/Window.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiCollector.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

// These objects must outlive their registrations: UiFonts and AudioManager are given pointers to
// `fonts` and `audio`. `drawList` is kept here and passed to Build again for each frame. A
// `collector` of 0 means none is registered.
struct WindowLoop::State {
    engine::SdlWindow window;
    engine::GlRenderer renderer;
    engine::SdlFontRasteriser fonts;
    engine::SdlAudioBackend audio;
    engine::DrawList drawList;
    int collector = 0;
};

WindowLoop::WindowLoop() : state(new State) {}

// Order matters: first the global services let go of objects in State, then the renderer shuts
// down while the window still exists, because GL resources need their context, and the memory goes
// last. It also runs when Open failed or was not called, hence the tests on collector and audio.
WindowLoop::~WindowLoop()
{
    if (state->collector)
        engine::SceneRenderer::RemoveCollector(state->collector);
    engine::UiFonts::SetRasteriser(nullptr);
    if (state->audio.IsOpen()) {
        AudioManager::SetBackend(nullptr);
        state->audio.Close();
    }
    state->renderer.Shutdown();
    state->window.Close();
    delete state;
}

namespace {
// Taken while the program's statics are set up, before main: the reference
// of the start-up figure printed with the first frame.
const auto processStart = std::chrono::steady_clock::now();

// The UI font travels in the "ui" bundle.
void InstallFont(engine::SdlFontRasteriser& fonts)
{
    auto opened = engine::BundleFile::Open(engine::DataDir() + "/ui");
    if (!opened) {
        engine::LogError("no UI font: " + opened.error);
        return;
    }
    std::string error;
    auto bytes = opened.bundle->Read("Font/DejaVuSans", engine::AssetKind::Font, &error);
    if (!bytes) {
        engine::LogError("no UI font in bundle 'ui': " + error);
        return;
    }
    engine::UiFonts::SetRasteriser(&fonts);
    engine::UiFonts::AddFont("Font/DejaVuSans", std::make_shared<const std::string>(std::move(*bytes)));
    engine::UiFonts::SetDefaultFont("Font/DejaVuSans");
    // The bold face of titles, buttons and numbers ("font": "Font/DejaVuSans-Bold").
    if (auto bold = opened.bundle->Read("Font/DejaVuSans-Bold", engine::AssetKind::Font, &error))
        engine::UiFonts::AddFont("Font/DejaVuSans-Bold", std::make_shared<const std::string>(std::move(*bold)));
    else
        engine::LogError("no bold UI font in bundle 'ui': " + error);
}

// Turns one frame's pointer summary into input events. Pressed and released can both be set in a
// frame, and `held`, the state at its end, tells their order: a finger lifted and put down again
// gives Release then Press, a quick tap gives Press then Release. Both events get the same
// position, since one per frame is known.
void FeedPointer(const engine::PointerInput& p, int height)
{
    engine::Vector2 pos = p.BottomLeftPosition(height);
    engine::Input::Move(pos);
    if (p.pressed && p.released) {
        // Both within one frame: a tap when the pointer ends up, else up-then-down.
        if (p.held) {
            engine::Input::Release(pos);
            engine::Input::Press(pos);
        } else {
            engine::Input::Press(pos);
            engine::Input::Release(pos);
        }
    } else if (p.pressed) {
        engine::Input::Press(pos);
    } else if (p.released) {
        engine::Input::Release(pos);
    }
}
} // namespace

bool WindowLoop::Open(const HostOptions& options, std::string& error)
{
    engine::WindowConfig config;
    config.hidden = false;
    (void)options;
    if (!state->window.Open(config, error))
        return false;
    // Needs the open window, whose GL functions it looks up. On failure the window is closed
    // again, so a host that falls back to headless leaves no empty window behind.
    if (!state->renderer.Init(&engine::SdlWindow::GetProcAddress, error)) {
        state->window.Close();
        return false;
    }
    InstallFont(state->fonts);
    // The audio device opens after the first frame is on screen (Run): it
    // can take a tenth of a second, and the first frame plays no sound.
    state->collector = engine::SceneRenderer::AddCollector(
        [](engine::World&, engine::DrawList& list) { engine::UiCollector::Collect(list); });
    engine::Display::refreshRate = state->window.RefreshRate();
    engine::Display::width = state->window.DrawableWidth();
    engine::Display::height = state->window.DrawableHeight();
    std::printf("mergefront: window %dx%d on %s\n", engine::Display::width, engine::Display::height,
        state->renderer.DeviceName().c_str());
    return true;
}

// The IsOpen test makes a second Run on the same object keep the device it has. A failure costs
// the sound, not the session, and the next Run tries again after its first frame.
void WindowLoop::OpenAudio()
{
    if (state->audio.IsOpen())
        return;
    std::string audioError;
    if (state->audio.Open(audioError))
        AudioManager::SetBackend(&state->audio);
    else
        engine::LogWarning("no sound: " + audioError);
}

int WindowLoop::Run(engine::World& world, const HostOptions& o)
{
    return Run(world, o, [&world](float dt, float realDt) {
        world.Step(dt, realDt);
        return true;
    });
}

int WindowLoop::Run(engine::World& world, const HostOptions& o, const StepFunction& step)
{
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    long long frame = 0;
    // Differs from a normal vsync count, so the first pass applies the game's setting.
    int appliedVsync = -1;
    // With `frames` 0 the body is never entered: no step, no picture and no audio device, and the
    // result is 0.
    while (o.frames < 0 || frame < o.frames) {
        engine::FrameInput in;
        engine::Input::BeginFrame();
        state->window.PumpEvents(in);
        // Leaves before the step, so the frame in which the window is closed is neither run nor
        // counted.
        if (in.quitRequested)
            break;
        // Read after the events, which may have resized the window, and before the pointer, whose
        // flip to a bottom-left origin needs the current height.
        engine::Display::width = state->window.DrawableWidth();
        engine::Display::height = state->window.DrawableHeight();
        FeedPointer(in.pointer, engine::Display::height);
        if (!in.text.empty())
            engine::Input::TypeText(in.text);
        // Three keys are passed on as key presses; the others are dropped here, and typed
        // characters arrive through `in.text`.
        for (engine::KeyCode k : in.keysPressed) {
            if (k == engine::KeyCode::Backspace)
                engine::Input::PressKey(engine::Input::KeyBackspace);
            else if (k == engine::KeyCode::Enter)
                engine::Input::PressKey(engine::Input::KeyReturn);
            else if (k == engine::KeyCode::Escape)
                engine::Input::PressKey(engine::Input::KeyEscape);
        }

        // Pacing as the game asked: vsync divisor, else a target rate.
        if (engine::Display::vSyncCount != appliedVsync) {
            appliedVsync = engine::Display::vSyncCount;
            state->window.SetSwapInterval(appliedVsync);
        }
        // With vsync on, the swap does the waiting, so the target rate is switched off with -1;
        // two limits at once would fight each other.
        state->window.SetTargetFrameRate(appliedVsync > 0 ? -1 : engine::Display::targetFrameRate);

        auto now = Clock::now();
        float realDt = std::chrono::duration<float>(now - last).count();
        last = now;
        // A long stall (window drag, debugger) must not turn into one huge step.
        float dt = o.fixedDtGiven ? o.fixedDt : std::clamp(realDt, 0.0f, 0.1f);
        bool goOn = step(dt, realDt);

        engine::SceneRenderer::Build(world, state->drawList);
        state->renderer.Render(state->drawList, engine::Display::width, engine::Display::height);
        ++frame;
        // Counted after the increment: with `frames` 3 the third pass sees 3 >= 3. A step that
        // returned false also makes this the last frame, and it is still drawn.
        bool last_frame = (o.frames >= 0 && frame >= o.frames) || !goOn;
        if (last_frame && !o.screenshot.empty()) {
            std::string error;
            // Taken before the swap, because the back buffer's content is undefined afterwards.
            if (!state->renderer.SaveScreenshot(o.screenshot, error)) {
                std::fprintf(stderr, "mergefront: screenshot failed: %s\n", error.c_str());
                return 1;
            }
            std::printf("mergefront: wrote %s after %lld frames\n", o.screenshot.c_str(), frame);
        }
        state->window.SwapBuffers();
        if (frame == 1) {
            std::printf("mergefront: first frame after %.3f s\n",
                std::chrono::duration<double>(Clock::now() - processStart).count());
            OpenAudio();
        }
        if (!goOn)
            break;
    }
    std::printf("mergefront: window session ended after %lld frames\n", frame);
    return 0;
}
