#include "app/WindowLoop.h"

#include "app/WindowPrefs.h"
#include "audio/AudioManager.h"
#include "engine/assets/Bundle.h"
#include "engine/core/Display.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Platform.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SdlText.h"
#include "engine/sdl/Window.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiCollector.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

struct WindowLoop::State {
    engine::SdlWindow window;
    engine::GlRenderer renderer;
    engine::SdlFontRasteriser fonts;
    engine::SdlAudioBackend audio;
    engine::DrawList drawList;
    int collector = 0;
    WindowPlacement placement;
    // The frame loop's own state (kept here: in the browser the loop runs
    // from the browser's frames, outside Run's stack frame).
    std::chrono::steady_clock::time_point last;
    long long frame = 0;
    int appliedVsync = -1;
    StepFunction step;
    int exitCode = 0;
};

Letterbox Letterbox::Fit(int w, int h)
{
    Letterbox box;
    if (w <= 0 || h <= 0)
        return box;
    // Width : height = 9 : 16; whichever side is short decides.
    if (static_cast<long long>(w) * 16 > static_cast<long long>(h) * 9) {
        box.height = h;
        box.width = std::max(1, static_cast<int>(std::lround(h * 9.0 / 16.0)));
    } else {
        box.width = w;
        box.height = std::max(1, static_cast<int>(std::lround(w * 16.0 / 9.0)));
    }
    box.x = (w - box.width) / 2;
    box.y = (h - box.height) / 2;
    return box;
}

WindowLoop::WindowLoop()
    : state(new State)
{
}

WindowLoop::~WindowLoop()
{
    engine::Display::drawing = false;
    if (state->collector)
        engine::SceneRenderer::RemoveCollector(state->collector);
    engine::UiFonts::SetRasteriser(nullptr);
    if (state->audio.GetState() != engine::SdlAudioBackend::State::Closed) {
        AudioManager::SetBackend(nullptr);
        state->audio.Close(); // waits for an opening still under way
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

// Window pixels (top-left origin) -> the picture's screen points.
void FeedPointer(const engine::PointerInput& p, int drawableHeight, const Letterbox& box)
{
    engine::Vector2 pos = p.BottomLeftPosition(drawableHeight);
    pos.x -= float(box.x);
    pos.y -= float(box.y);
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
    state->placement = WindowPlacement::Load();
    state->placement.ApplyTo(config);
    if (!state->window.Open(config, error))
        return false;
    if (!state->renderer.Init(&engine::SdlWindow::GetProcAddress, error)) {
        state->window.Close();
        return false;
    }
    // Opening the audio device can take a tenth of a second and more: it
    // runs beside the start-up and the first frames. Until it is open, the
    // game plays through the backend's rule for that time (effects dropped,
    // the music and volume remembered); Run takes the device over.
    OpenAudio();
    InstallFont(state->fonts);
    state->collector = engine::SceneRenderer::AddCollector(
        [](engine::World&, engine::DrawList& list) { engine::UiCollector::Collect(list); });
    engine::Display::refreshRate = state->window.RefreshRate();
    Letterbox box = Letterbox::Fit(state->window.DrawableWidth(), state->window.DrawableHeight());
    engine::Display::width = box.width;
    engine::Display::height = box.height;
    engine::Display::drawing = true; // from now on every frame is drawn
    std::printf("mergefront: window %dx%d on %s\n", state->window.DrawableWidth(), state->window.DrawableHeight(),
        state->renderer.DeviceName().c_str());
    return true;
}

void WindowLoop::TrackPlacement()
{
    engine::SdlWindow& w = state->window;
    state->placement.fullscreen = w.IsFullscreen();
    if (w.IsFullscreen() || w.IsMinimized())
        return;
    int width = 0, height = 0, x = 0, y = 0;
    w.GetSize(width, height);
    w.GetPosition(x, y);
    if (width < WindowPlacement::MinSize || height < WindowPlacement::MinSize)
        return;
    state->placement.width = std::min(width, WindowPlacement::MaxSize);
    state->placement.height = std::min(height, WindowPlacement::MaxSize);
    state->placement.positioned = true;
    state->placement.x = x;
    state->placement.y = y;
}

void WindowLoop::OpenAudio()
{
    state->audio.OpenInBackground();
    AudioManager::SetBackend(&state->audio);
}

void WindowLoop::PollAudio()
{
    using AudioState = engine::SdlAudioBackend::State;
    // Only the frame's poll reports a failed opening, once.
    if (state->audio.GetState() != AudioState::Opening || state->audio.Poll() != AudioState::Failed)
        return;
    // No device: the game plays through the silent backend from here on.
    AudioManager::SetBackend(nullptr);
    engine::LogWarning("no sound: " + state->audio.OpenError());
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
    state->last = std::chrono::steady_clock::now();
    state->frame = 0;
    state->appliedVsync = -1;
    state->exitCode = 0;
    // The step may be a temporary of the caller's: the loop keeps its own copy.
    state->step = step;
    bool ended = engine::platform::RunFrameLoop(
        [this, &world, &o] { return Frame(world, o, state->step, state->exitCode); }, [this] { Finish(); });
    return ended ? state->exitCode : RunsInBrowser;
}

bool WindowLoop::Frame(engine::World& world, const HostOptions& o, const StepFunction& step, int& exitCode)
{
    using Clock = std::chrono::steady_clock;
    if (o.frames >= 0 && state->frame >= o.frames)
        return false;
    engine::FrameInput in;
    engine::Input::BeginFrame();
    state->window.PumpEvents(in);
    if (in.quitRequested)
        return false;
    PollAudio();
    if (in.minimized) {
        // Nothing runs while nobody can see the game; the clock starts
        // afresh on restore so the gap is no frame time.
        state->audio.SetMuted(true);
        // (The browser runs no animation frames for a hidden page.)
        if constexpr (!engine::platform::kWeb)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state->last = Clock::now();
        return true;
    }
    if (state->audio.IsMuted())
        state->audio.SetMuted(false);
    TrackPlacement();
    Letterbox box = Letterbox::Fit(state->window.DrawableWidth(), state->window.DrawableHeight());
    engine::Display::width = box.width;
    engine::Display::height = box.height;
    FeedPointer(in.pointer, state->window.DrawableHeight(), box);
    if (!in.text.empty())
        engine::Input::TypeText(in.text);
    for (engine::KeyCode k : in.keysPressed) {
        if (k == engine::KeyCode::Backspace)
            engine::Input::PressKey(engine::Input::KeyBackspace);
        else if (k == engine::KeyCode::Enter)
            engine::Input::PressKey(engine::Input::KeyReturn);
        else if (k == engine::KeyCode::Escape)
            engine::Input::PressKey(engine::Input::KeyEscape);
        else if (k == engine::KeyCode::Space)
            engine::Input::PressKey(engine::Input::KeySpace);
    }

    // Pacing as the game asked: vsync divisor, else a target rate.
    if (engine::Display::vSyncCount != state->appliedVsync) {
        state->appliedVsync = engine::Display::vSyncCount;
        state->window.SetSwapInterval(state->appliedVsync);
    }
    state->window.SetTargetFrameRate(state->appliedVsync > 0 ? -1 : engine::Display::targetFrameRate);

    auto now = Clock::now();
    float realDt = std::chrono::duration<float>(now - state->last).count();
    state->last = now;
    // A long stall (window drag, debugger) must not turn into one huge step.
    float dt = o.fixedDtGiven ? o.fixedDt : std::clamp(realDt, 0.0f, 0.1f);
    bool goOn = step(dt, realDt);

    engine::SceneRenderer::Build(world, state->drawList);
    state->renderer.RenderInto(state->drawList, box.x, box.y, box.width, box.height, state->window.DrawableWidth(),
        state->window.DrawableHeight());
    ++state->frame;
    bool lastFrame = (o.frames >= 0 && state->frame >= o.frames) || !goOn;
    if (lastFrame && !o.screenshot.empty()) {
        std::string error;
        if (!state->renderer.SaveScreenshot(o.screenshot, error)) {
            std::fprintf(stderr, "mergefront: screenshot failed: %s\n", error.c_str());
            exitCode = 1;
            return false;
        }
        std::printf("mergefront: wrote %s after %lld frames\n", o.screenshot.c_str(), state->frame);
    }
    state->window.SwapBuffers();
    if (state->frame == 1) {
        std::printf("mergefront: first frame after %.3f s\n",
            std::chrono::duration<double>(Clock::now() - processStart).count());
    }
    return goOn && (o.frames < 0 || state->frame < o.frames);
}

void WindowLoop::Finish()
{
    TrackPlacement();
    state->placement.Save();
    std::printf("mergefront: window session ended after %lld frames\n", state->frame);
}
