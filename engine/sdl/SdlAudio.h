#pragma once
// AudioBackend on SDL2_mixer. Clips are decoded from their WAV bytes on the
// first play and kept by clip name (a clip of the same name with other bytes
// is decoded again). One-shots take a free mixer channel each and overlap;
// when all channels are busy more are allocated, up to MaxChannels, after
// which the oldest playing one-shot is cut.
#include <map>
#include <memory>
#include <string>

#include "engine/core/Audio.h"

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
    std::map<std::string, Cached> chunks;
    bool open = false;
    int channels = 0;
    float master = 1;
    bool muted = false;
};

} // namespace engine
