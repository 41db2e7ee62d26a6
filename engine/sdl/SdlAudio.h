#pragma once
// AudioBackend on SDL2_mixer. Clips are decoded from their WAV bytes on the
// first play and kept by clip name (a clip of the same name with other bytes
// is decoded again). One-shots take a free mixer channel each and overlap;
// when all channels are busy more are allocated, up to MaxChannels, after
// which the oldest playing one-shot is cut. The mix is float and passes a peak limiter (LimitPeaks)
// before the device, so many sounds at once never clip. Music loops on two
// reserved channels that cross-fade.
//
// Opening the device can block for a tenth of a second and more (SDL's ALSA
// driver waits on its device-watching thread, most of all when there is no
// sound card), so a window opens it with OpenInBackground: the work runs on
// a thread of its own and the backend is Opening until Poll, on the main
// thread, finds that thread done and takes the device over. What the game
// asks for while the backend is Opening follows one rule:
//  - one-shots are dropped: PlayOneShot returns true and nothing plays (an
//    effect heard late would belong to a moment already gone); a clip with
//    no bytes still fails as it would on a device;
//  - the music is remembered: the clip last given to PlayMusic, with its
//    volume, starts looping when the device opens (at full level at once:
//    nothing was playing to fade from); StopMusic and StopAll forget it, and
//    MusicName reports it all along;
//  - the master volume and the mute are remembered and applied when the
//    device opens.
// When the device cannot be opened, Poll returns Failed (OpenError says
// why; until Poll has said so, the rule above goes on) and the backend stays
// closed; the host then plays through the silent backend.
// Threading: every public operation belongs to the main thread. The opening
// thread runs SDL's audio start-up only and hands its result over under a
// mutex; the mixer is set up and played on the main thread alone. Close and
// the destructor wait for an opening still under way.
#include "engine/core/Audio.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

struct Mix_Chunk;
struct SDL_Thread;

namespace engine {

struct MixerLibrary;

class SdlAudioBackend : public AudioBackend {
public:
    static constexpr int MaxChannels = 64;

    enum class State { Closed, Opening, Open, Failed };

    SdlAudioBackend() = default;
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    // Opens the audio device (44.1 kHz stereo) and waits for it. False with
    // `error` when there is none; use SilentAudioBackend then.
    bool Open(std::string& error);
    // Starts opening the device on a thread of its own and returns at once
    // (the backend is Opening). Nothing happens when it is already open or
    // opening. `first`, when given, runs on that thread before the device
    // is opened (tests hold the opening there).
    void OpenInBackground(std::function<void()> first = {});
    // Takes the device over when the opening thread is done: Open (the
    // remembered music, volume and mute applied), or Failed with
    // OpenError(). Cheap while the thread runs. The other operations take
    // an opened device over too, but a failure only through Poll: until then
    // they go on as while Opening.
    State Poll();
    State GetState() const { return state; }
    // Why the last opening failed (empty unless Failed).
    const std::string& OpenError() const { return openError; }
    void Close();
    bool IsOpen() const { return state == State::Open; }

    bool PlayOneShot(const AudioClip& clip, float volume, std::string& error) override;
    void StopAll() override;
    // The mixer's master volume; a value set before Open applies when the
    // device opens.
    void SetVolume(float volume) override;
    float GetVolume() const override { return master; }
    bool PlayMusic(const AudioClip& clip, float volume, float fadeSeconds, std::string& error) override;
    void StopMusic(float fadeSeconds) override;
    const std::string& MusicName() const override { return music; }
    // Whether a music channel is playing right now.
    bool MusicPlaying() const;
    // Silences the mixer and pauses what plays (while the window is
    // minimised) without touching the game's volume; off resumes.
    void SetMuted(bool on);
    bool IsMuted() const { return muted; }
    // The master volume the mixer itself reports (0..1), or -1 when closed.
    float MixerVolume() const;
    // Channels playing right now.
    int PlayingCount() const;

private:
    struct Cached {
        std::shared_ptr<const std::string> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    // The decoded chunk of `clip` (decoded on first use); null with `error`.
    Mix_Chunk* Decode(const AudioClip& clip, std::string& error);
    void GroupEffectChannels();
    // SDL's audio start-up and the mixer's device (any thread); false with
    // `error`, everything undone.
    static bool OpenDevice(std::string& error);
    // The opening thread's body (`self`: the backend).
    static int RunOpener(void* self);
    // Waits for the opening thread when there is one.
    void JoinOpener();
    // The device is open: the mixer set up, the remembered state applied
    // (main thread).
    void Adopt();
    // Poll, leaving a failed opening unreported unless `takeFailure`.
    State Settle(bool takeFailure);
    std::map<std::string, Cached> chunks;
    // The mixer's functions (set when the device is taken over).
    const MixerLibrary* mix = nullptr;
    State state = State::Closed;
    std::string openError;
    // The opening thread and what it hands over (guarded by `handover`).
    // An SDL thread: SDL frees the per-thread state (its error text) of
    // the threads it made when they end, not of others.
    SDL_Thread* opener = nullptr;
    std::function<void()> openerFirst;
    std::mutex handover;
    bool openerDone = false;
    bool openerOpened = false;
    std::string openerError;
    // The music asked for while Opening (no bytes: none).
    AudioClip pendingMusic;
    float pendingMusicVolume = 1;
    int channels = 0;
    float master = 1;
    // Channels 0 and 1 carry the music; `musicChannel` is the one fading in.
    static constexpr int MusicChannels = 2;
    // State of the peak limiter on the mixed stream (audio thread only).
    struct Limiter {
        int rate = 44100, channels = 2;
        float gain = 1;
    };
    Limiter limiter;
    int musicChannel = 0;
    std::string music;
    bool muted = false;
};

} // namespace engine
