#pragma once
// Sound output seen from the engine core. The game's audio manager loads
// clip bytes from the "audio" bundle and plays them through one AudioBackend:
// SdlAudioBackend (engine/sdl) on a real device, SilentAudioBackend in tests
// and headless runs. Calls come from the main thread only.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

namespace engine {

// A sound asset: its name in the audio bundle and its file bytes (WAV).
struct AudioClip {
    std::string name;
    std::shared_ptr<const std::string> bytes;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Plays `clip` once at `volume` (0..1, clamped); one-shots overlap freely.
    // Returns false with `error` set when the clip cannot be decoded or played;
    // nothing is played then.
    virtual bool PlayOneShot(const AudioClip& clip, float volume, std::string& error) = 0;
    // Stops every sound that is playing.
    virtual void StopAll() = 0;
    // Master volume (0..1, clamped; not a number counts as 0) that scales
    // every one-shot's own volume. Takes effect at once, also on sounds
    // already playing. Starts at 1.
    virtual void SetVolume(float volume) = 0;
    virtual float GetVolume() const = 0;
};

// Plays nothing and remembers what it was asked to play: the newest
// kRecordLimit one-shots in order, and how many there were in all (a long
// headless run plays thousands).
class SilentAudioBackend : public AudioBackend {
public:
    static constexpr std::size_t kRecordLimit = 256;

    struct Played {
        std::string name;
        float volume; // the one-shot's own volume
        float masterVolume; // the master volume when it started
    };
    bool PlayOneShot(const AudioClip& clip, float volume, std::string& error) override;
    void StopAll() override { ++stopCount; }
    void SetVolume(float volume) override;
    float GetVolume() const override { return master; }

    // The newest one-shots, oldest first (at most kRecordLimit).
    const std::deque<Played>& PlayedClips() const { return played; }
    // Every one-shot played since the last Clear.
    long long PlayedCount() const { return playedCount; }
    void Clear()
    {
        played.clear();
        playedCount = 0;
    }
    int StopCount() const { return stopCount; }
    // Clips whose bytes are missing or empty fail like a real backend would.
    bool failOnEmptyClip = true;

private:
    std::deque<Played> played;
    long long playedCount = 0;
    int stopCount = 0;
    float master = 1;
};

} // namespace engine
