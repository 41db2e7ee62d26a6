/*
 * Runs the SDL audio, font and window classes against the real libraries. Sound uses SDL's dummy
 * driver unless the environment names another, and the font and window tests are skipped where the
 * font file or the X display is missing. SdlAudioOpening holds the background opening at a gate,
 * so that a test can make its requests while the state is Opening, then releases it and polls
 * until the opening ends. The driver is chosen by an environment variable, which the whole process
 * shares and which must be set before a device is opened.
 */
#include "engine/core/Clipboard.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SdlText.h"
#include "engine/sdl/Window.h"

#include <SDL.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

using namespace engine;

namespace {

// A 16-bit mono PCM WAV of `samples` samples of a square wave.
std::shared_ptr<std::string> MakeWav(int samples)
{
    std::string w;
    // WAV numbers are stored low byte first: 22050, or 0x5622, is written as 22 56 00 00.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w.push_back(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](std::uint16_t v) {
        w.push_back(char(v & 0xff));
        w.push_back(char(v >> 8));
    };
    w += "RIFF";
    // The size of all that follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for
    // the data chunk's header, then two bytes a sample. For 100 samples that is 36 + 200 = 236.
    u32(36 + std::uint32_t(samples) * 2);
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    // Bytes per second, which must agree with the fields around it: 22050 samples of 2 bytes each.
    u32(44100);
    u16(2);
    u16(16);
    w += "data";
    u32(std::uint32_t(samples) * 2);
    // The sign flips every 20 samples, so a full wave takes 40 samples, about 551 Hz.
    for (int i = 0; i < samples; ++i)
        u16(std::uint16_t((i / 20) % 2 ? 8000 : -8000));
    return std::make_shared<std::string>(w);
}

TEST(SdlAudio, OneShotsOverlapAndBadClipsReportTheirName)
{
    // The last argument 0 keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SdlAudioBackend audio;
    std::string error;
    ASSERT_TRUE(audio.Open(error)) << error;
    // 22050 samples last one second, long enough for every play started below to be still sounding
    // when it is counted.
    AudioClip hit { "Melee_Atk_01", MakeWav(22050) };
    ASSERT_TRUE(audio.PlayOneShot(hit, 0.5f, error)) << error;
    ASSERT_TRUE(audio.PlayOneShot(hit, 1.0f, error)) << error;
    EXPECT_EQ(audio.PlayingCount(), 2) << "the second play does not cut the first";
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(audio.PlayOneShot(hit, 1.0f, error)) << error;
    EXPECT_EQ(audio.PlayingCount(), 42) << "channels grow when all are busy";

    // This clip has bytes but no valid header, so it fails in decoding; the next has no bytes at
    // all.
    EXPECT_FALSE(audio.PlayOneShot({ "Broken", std::make_shared<std::string>("not a wav") }, 1, error));
    EXPECT_NE(error.find("\"Broken\" cannot be decoded"), std::string::npos) << error;
    EXPECT_FALSE(audio.PlayOneShot({ "Empty", nullptr }, 1, error));
    audio.StopAll();
    EXPECT_EQ(audio.PlayingCount(), 0);
    audio.Close();
    // The clip played before, so the failure comes from the closed device alone.
    EXPECT_FALSE(audio.PlayOneShot(hit, 1, error));
}

TEST(SdlAudio, MasterVolumeReachesTheMixerAtOnceAndSurvivesOpening)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SdlAudioBackend audio;
    audio.SetVolume(0.25f); // before the device is open
    // -1 stands for no device, which keeps it apart from a level of 0, a silent one.
    EXPECT_EQ(audio.MixerVolume(), -1);
    std::string error;
    ASSERT_TRUE(audio.Open(error)) << error;
    // The mixer keeps its volume in whole steps of 1/128, so a level may be off by up to one step:
    // 0.6 is 76.8 steps and has to become 76 or 77.
    EXPECT_NEAR(audio.MixerVolume(), 0.25f, 1.0f / 128) << "applied when the device opens";
    audio.SetVolume(0.6f);
    EXPECT_NEAR(audio.MixerVolume(), 0.6f, 1.0f / 128);
    EXPECT_FLOAT_EQ(audio.GetVolume(), 0.6f);
    // NaN needs a case of its own because every ordering comparison with it is false, so it can
    // slip through a plain clamp.
    for (float bad : { -1.0f, 7.0f, std::nanf("") }) {
        audio.SetVolume(bad);
        EXPECT_GE(audio.MixerVolume(), 0.0f);
        EXPECT_LE(audio.MixerVolume(), 1.0f);
    }
    audio.SetVolume(0);
    EXPECT_EQ(audio.MixerVolume(), 0.0f);
    audio.Close();
}

// Minimised windows mute: the mixer goes silent and what plays pauses, while
// the game's own volume stays; unmuting brings both back.
TEST(SdlAudio, MutingSilencesAndPausesWithoutTouchingTheGamesVolume)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SdlAudioBackend audio;
    audio.SetVolume(0.5f);
    audio.SetMuted(true); // minimised before the device opened
    std::string error;
    ASSERT_TRUE(audio.Open(error)) << error;
    EXPECT_EQ(audio.MixerVolume(), 0.0f) << "muted from the start";
    audio.SetMuted(false);
    EXPECT_NEAR(audio.MixerVolume(), 0.5f, 1.0f / 128);

    // Five seconds long, so that it cannot run out before it is counted after the mute.
    AudioClip hit { "Melee_Atk_01", MakeWav(22050 * 5) };
    ASSERT_TRUE(audio.PlayOneShot(hit, 1.0f, error)) << error;
    audio.SetMuted(true);
    EXPECT_EQ(audio.MixerVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio.GetVolume(), 0.5f) << "the settings' volume is not the mute";
    // While muted a new volume is only remembered; it reaches the mixer when the mute ends.
    audio.SetVolume(0.8f); // the player's volume changes while muted
    EXPECT_EQ(audio.MixerVolume(), 0.0f) << "still silent";
    audio.SetMuted(false);
    EXPECT_NEAR(audio.MixerVolume(), 0.8f, 1.0f / 128);
    EXPECT_EQ(audio.PlayingCount(), 1) << "the paused sound goes on";
    audio.Close();
}

// The device opens on a thread of its own; what the game asks for until it
// is taken over follows the backend's rule. The opening is held at its start
// (the `first` hook) so each case sees the backend Opening for certain.
class SdlAudioOpening : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 0); }
    // A failed check must not leave the opening held for ever.
    void TearDown() override
    {
        // Setting a promise a second time throws, so the gate is opened here only if the test has
        // not done so.
        if (!released)
            Release();
    }
    // Starts the opening and holds it until Release.
    void StartHeld()
    {
        // The lambda captures a shared future under the name of the member, so it waits on its own
        // copy and not on the promise. A promise gives out its future once, so this can be called
        // once per test.
        audio.OpenInBackground([gate = gate.get_future().share()] { gate.wait(); });
        ASSERT_EQ(audio.GetState(), SdlAudioBackend::State::Opening);
    }
    void Release()
    {
        // Set before the gate opens and read by TearDown. A test that releases from another thread
        // must join it before it ends.
        released = true;
        gate.set_value();
    }
    // Polls as the window loop does, once a frame, until the opening ends.
    static SdlAudioBackend::State WaitForOpening(SdlAudioBackend& backend)
    {
        // Poll is what moves the state on. The limit of 1000 rounds of 5 ms, about 5 seconds,
        // makes a stuck opening fail the caller's check instead of hanging the run.
        for (int i = 0; i < 1000 && backend.Poll() == SdlAudioBackend::State::Opening; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return backend.GetState();
    }
    std::promise<void> gate;
    bool released = false;
    SdlAudioBackend audio; // after the gate: closed before it goes
};

TEST_F(SdlAudioOpening, DropsEffectsAndStartsTheRememberedMusicWithItsVolume)
{
    StartHeld();
    std::string error;
    AudioClip hit { "Melee_Atk_01", MakeWav(22050 * 5) };
    // An effect that came seconds late would be worse than none, so it counts as handled; only
    // music is remembered.
    EXPECT_TRUE(audio.PlayOneShot(hit, 1.0f, error)) << "dropped, not failed";
    EXPECT_FALSE(audio.PlayOneShot({ "Empty", nullptr }, 1, error)) << "a clip without bytes fails as on a device";
    EXPECT_NE(error.find("\"Empty\" has no data"), std::string::npos) << error;
    audio.SetVolume(0.3f);
    AudioClip first { "BGM_Battle", MakeWav(22050 * 5) };
    AudioClip bgm { "BGM_Prepare", MakeWav(22050 * 5) };
    // Replaced by the next request before the device opens, so it must never be heard.
    ASSERT_TRUE(audio.PlayMusic(first, 0.4f, 1.0f, error)) << error;
    ASSERT_TRUE(audio.PlayMusic(bgm, 0.4f, 1.0f, error)) << error;
    EXPECT_EQ(audio.MusicName(), "BGM_Prepare") << "the music asked for is reported while opening";
    EXPECT_EQ(audio.GetState(), SdlAudioBackend::State::Opening);
    EXPECT_FALSE(audio.MusicPlaying());

    Release();
    ASSERT_EQ(WaitForOpening(audio), SdlAudioBackend::State::Open) << audio.OpenError();
    EXPECT_TRUE(audio.MusicPlaying()) << "the last music asked for starts when the device opens";
    EXPECT_EQ(audio.MusicName(), "BGM_Prepare");
    // The effect lasts five seconds, so had it been queued instead of dropped it would still be
    // playing and the count would be 2.
    EXPECT_EQ(audio.PlayingCount(), 1) << "only the music: the effect asked for before was dropped";
    EXPECT_NEAR(audio.MixerVolume(), 0.3f, 1.0f / 128) << "the volume set while opening applies";
    ASSERT_TRUE(audio.PlayOneShot(hit, 1.0f, error)) << error;
    EXPECT_EQ(audio.PlayingCount(), 2) << "effects play once the device is open";
    audio.Close();
    EXPECT_EQ(audio.GetState(), SdlAudioBackend::State::Closed);
}

TEST_F(SdlAudioOpening, StoppedMusicAndMuteAreKeptUntilTheDeviceOpens)
{
    StartHeld();
    std::string error;
    ASSERT_TRUE(audio.PlayMusic({ "BGM_Prepare", MakeWav(22050) }, 0.4f, 0, error)) << error;
    // Stopping while the device opens has to forget the remembered music, or it would start as
    // soon as the opening ends.
    audio.StopMusic(1.0f);
    EXPECT_EQ(audio.MusicName(), "");
    audio.SetVolume(0.5f);
    audio.SetMuted(true); // minimised while opening
    Release();
    ASSERT_EQ(WaitForOpening(audio), SdlAudioBackend::State::Open) << audio.OpenError();
    EXPECT_FALSE(audio.MusicPlaying()) << "stopped before the device opened";
    EXPECT_EQ(audio.MixerVolume(), 0.0f) << "muted from the start";
    audio.SetMuted(false);
    EXPECT_NEAR(audio.MixerVolume(), 0.5f, 1.0f / 128);
}

TEST_F(SdlAudioOpening, ClosingOrDestroyingWhileOpeningWaitsForTheThread)
{
    {
        StartHeld();
        std::string error;
        ASSERT_TRUE(audio.PlayMusic({ "BGM_Prepare", MakeWav(22050) }, 0.4f, 0, error)) << error;
        // Close waits for the opening thread, which waits at the gate, so the gate must be opened
        // from elsewhere. The 20 ms make it likely that Close is already waiting by then.
        std::thread releaser([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Release();
        });
        audio.Close();
        // After the join it is certain that `released` has been written, so TearDown does not open
        // the gate again.
        releaser.join();
        EXPECT_EQ(audio.GetState(), SdlAudioBackend::State::Closed);
        // Close forgets the remembered music too; otherwise the Open that follows could start it.
        EXPECT_EQ(audio.MusicName(), "");
        EXPECT_EQ(audio.PlayingCount(), 0);
        // It opens again, blocking this time.
        ASSERT_TRUE(audio.Open(error)) << error;
        EXPECT_TRUE(audio.IsOpen());
    }
    // No hook this time, so the thread runs freely. The destructor has to wait for it, because the
    // thread works for an object that is about to go.
    SdlAudioBackend dropped;
    dropped.OpenInBackground(); // destroyed while the thread may still run
}

TEST_F(SdlAudioOpening, NoDeviceEndsFailedWithTheReason)
{
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied at once: the pointer from getenv may no longer be valid after setenv.
    std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // A backend of its own; the fixture's stays closed throughout this test.
    SdlAudioBackend noDevice;
    noDevice.OpenInBackground();
    // The opening must have ended before the variable is put back, since the thread may read it at
    // any time until then.
    SdlAudioBackend::State end = WaitForOpening(noDevice);
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    // Checked only after the environment is restored, because a failed assertion leaves the test
    // at once and would pass the wrong driver on to later tests.
    ASSERT_EQ(end, SdlAudioBackend::State::Failed);
    EXPECT_FALSE(noDevice.OpenError().empty());
    std::string error;
    EXPECT_FALSE(noDevice.PlayOneShot({ "Melee_Atk_01", MakeWav(100) }, 1, error));
    EXPECT_NE(error.find("not open"), std::string::npos) << error;
    EXPECT_FALSE(noDevice.MusicPlaying());
    noDevice.Close();
    EXPECT_EQ(noDevice.GetState(), SdlAudioBackend::State::Closed);
}

TEST(SdlText, RendersTintedLinesOfTheMeasuredSize)
{
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no DejaVu font installed";
    // Binary mode, so the font's bytes arrive unchanged.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    SdlFontRasteriser fonts;
    std::string error;
    ASSERT_TRUE(fonts.LoadFont("ui", std::make_shared<std::string>(ss.str()), 24, error)) << error;
    Image img;
    // Mixes ASCII with Chinese characters, so both must pass through measuring and drawing with
    // the same result.
    ASSERT_TRUE(fonts.Render("ui", "$12.5K 金币", Color { 1, 0, 0, 1 }, img));
    int w = 0, h = 0;
    ASSERT_TRUE(fonts.Measure("ui", "$12.5K 金币", w, h));
    EXPECT_EQ(img.Width(), w);
    EXPECT_EQ(img.Height(), h);
    int inked = 0;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            Color c = img.GetPixel(x, y);
            // Skips the faint pixels at the edges of the glyphs, where the colour says little.
            if (c.a > 0.5f) {
                ++inked;
                EXPECT_LT(c.g, 0.01f) << "tinted red";
            }
        }
    // The colour check above passes on a blank picture as well, so a minimum number of inked
    // pixels is required.
    EXPECT_GT(inked, 50);
    // Empty text is a success with an empty picture, unlike an unknown font, which fails.
    ASSERT_TRUE(fonts.Render("ui", "", Color::White(), img));
    EXPECT_TRUE(img.Empty());
    EXPECT_FALSE(fonts.Render("missing", "x", Color::White(), img));
    // Closed, a font draws nothing until it is registered again.
    ASSERT_TRUE(fonts.LoadFont("small", std::make_shared<std::string>(ss.str()), 12, error)) << error;
    EXPECT_EQ(fonts.OpenFontCount(), 2u);
    fonts.UnloadFont("small");
    // A name that was never loaded is ignored, and the count below must fall by one only.
    fonts.UnloadFont("never");
    EXPECT_EQ(fonts.OpenFontCount(), 1u);
    EXPECT_FALSE(fonts.Render("small", "x", Color::White(), img));
    // Closing one font must leave the other usable, with the same measured width as before.
    ASSERT_TRUE(fonts.Render("ui", "$12.5K 金币", Color { 1, 0, 0, 1 }, img));
    EXPECT_EQ(img.Width(), w);
    EXPECT_FALSE(fonts.LoadFont("bad", std::make_shared<std::string>("garbage"), 24, error));
    EXPECT_NE(error.find("font \"bad\" cannot be opened"), std::string::npos) << error;
}

TEST(SdlWindow, OpensPortraitAndPumpsEvents)
{
    // X programs find their server through DISPLAY; without it no window can open, so the test is
    // skipped and not failed.
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY (run under xvfb-run -a)";
    SdlWindow window;
    WindowConfig config;
    std::string error;
    ASSERT_TRUE(window.Open(config, error)) << error;
    // The config is left as constructed, so this size is its default.
    EXPECT_EQ(window.DrawableWidth(), 540);
    EXPECT_EQ(window.DrawableHeight(), 960);
    EXPECT_NE(SdlWindow::GetProcAddress("glClear"), nullptr);
    FrameInput input;
    // Set by hand as if left over from the frame before, to show that PumpEvents clears it.
    input.pointer.pressed = true;
    window.PumpEvents(input);
    EXPECT_FALSE(input.pointer.pressed) << "edges are per frame";
    EXPECT_FALSE(input.quitRequested);
    EXPECT_EQ(input.width, 540);
    window.SwapBuffers();
    window.Close();
    EXPECT_FALSE(window.IsOpen());
}

// Under a bare X server (no window manager, as Xvfb) SDL used to keep the
// full-screen size after F11 left full screen, so the game laid out for a
// larger screen than its window and taps landed on the wrong widgets.
TEST(SdlWindow, LeavingFullScreenLaysOutForTheWindowAgain)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY (run under xvfb-run -a)";
    SdlWindow window;
    WindowConfig config;
    std::string error;
    ASSERT_TRUE(window.Open(config, error)) << error;
    SDL_DisplayMode desktop {};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
    // Full screen would then be no larger than the window, and the sizes compared below could not
    // tell the two apart.
    if (desktop.w <= config.width && desktop.h <= config.height)
        GTEST_SKIP() << "the screen is no larger than the window";
    // A few frames, as the game pumps them, for the X server's answers.
    auto pump = [&](int frames) {
        // One input serves all the frames, so what is returned is the state after the last of
        // them.
        FrameInput input;
        for (int i = 0; i < frames; ++i) {
            window.PumpEvents(input);
            SDL_Delay(10);
        }
        return input;
    };
    pump(3);
    // The second round starts from a window that has already been full screen once, which a single
    // round would not cover.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        window.SetFullscreen(true);
        FrameInput full = pump(20);
        EXPECT_TRUE(window.IsFullscreen());
        // The size reported to the game must be that of the drawable, or its layout and the
        // pointer would disagree.
        EXPECT_EQ(full.width, window.DrawableWidth());
        EXPECT_GT(window.DrawableWidth() * window.DrawableHeight(), config.width * config.height);
        window.SetFullscreen(false);
        FrameInput back = pump(20);
        EXPECT_FALSE(window.IsFullscreen());
        EXPECT_EQ(window.DrawableWidth(), config.width);
        EXPECT_EQ(window.DrawableHeight(), config.height);
        EXPECT_EQ(back.width, config.width);
        EXPECT_EQ(back.height, config.height);
        int w = 0, h = 0;
        // Asks SDL itself as well, since the window class could report the right size while SDL
        // still holds the old one.
        SDL_GetWindowSize(window.Handle(), &w, &h);
        EXPECT_EQ(w, config.width);
        EXPECT_EQ(h, config.height);
    }
    window.Close();
}

// The game's clipboard is the system's while a window is open (a battle
// code copied on the reward page), and memory only once it is closed.
TEST(SdlWindow, ClipboardIsTheSystemsWhileTheWindowIsOpen)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY (run under xvfb-run -a)";
    SdlWindow window;
    WindowConfig config;
    config.hidden = true;
    std::string error;
    ASSERT_TRUE(window.Open(config, error)) << error;
    ASSERT_TRUE(Clipboard::SetText("AQEAAAAA-_code"));
    // Read straight from SDL, past the Clipboard class, to prove that the text reached the system.
    // SDL allocates the string, so it is given back with SDL_free.
    char* system = SDL_GetClipboardText();
    EXPECT_STREQ(system, "AQEAAAAA-_code");
    SDL_free(system);
    EXPECT_EQ(Clipboard::GetText(), "AQEAAAAA-_code");
    window.Close();
    // With the window closed there is no system clipboard behind the class, yet text set now must
    // still be readable.
    Clipboard::SetText("kept");
    EXPECT_EQ(Clipboard::GetText(), "kept");
}

} // namespace
