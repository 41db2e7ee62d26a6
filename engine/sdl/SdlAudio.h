#pragma once
// AudioBackend on SDL2_mixer. Clips are decoded from their WAV bytes on the
// first play and kept by clip name (a clip of the same name with other bytes
// is decoded again). One-shots take a free mixer channel each and overlap;
// when all channels are busy more are allocated, up to MaxChannels, after
// which the oldest playing one-shot is cut. The mix is float and passes a peak limiter (LimitPeaks)
// before the device, so many sounds at once never clip. Music loops on two
// reserved channels that cross-fade.
#include "engine/core/Audio.h"

#include <map>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace engine {

class SdlAudioBackend : public AudioBackend {
public:
    static constexpr int MaxChannels = 64;

    SdlAudioBackend() = default;
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    // Opens the audio device (44.1 kHz stereo). False with `error` when
    // there is none; use SilentAudioBackend then.
    bool Open(std::string& error);
    void Close();
    bool IsOpen() const { return open; }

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
    std::map<std::string, Cached> chunks;
    bool open = false;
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
