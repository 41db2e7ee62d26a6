#pragma once
// Sound output seen from the engine core. The game's audio manager loads
// clip bytes from the "audio" bundle and plays them through one AudioBackend:
// SdlAudioBackend (engine/sdl) on a real device, SilentAudioBackend in tests
// and headless runs. Calls come from the main thread only.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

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
    // Background music: loops `clip` at `volume` (0..1, under the master
    // volume), fading in over `fadeSeconds` while the music playing before
    // fades out over the same time. The same clip again leaves it playing.
    // False with `error` when the clip cannot be decoded; the old music
    // keeps playing then.
    virtual bool PlayMusic(const AudioClip& clip, float volume, float fadeSeconds, std::string& error) = 0;
    // Fades the music out over `fadeSeconds` (0: at once).
    virtual void StopMusic(float fadeSeconds) = 0;
    // Name of the clip the music plays (or fades in); empty when none.
    virtual const std::string& MusicName() const = 0;
};

// The mix's safety net: a peak limiter over interleaved float frames
// (`channels` samples each, in -inf..inf) that keeps every sample within
// +-kLimiterCeiling. The gain drops at once on a peak above the ceiling and
// recovers over about 50 ms; quiet passages pass unchanged. `gain` carries
// the limiter's state from one block to the next (start it at 1).
inline constexpr float kLimiterCeiling = 0.95f;
void LimitPeaks(float* samples, int frames, int channels, int sampleRate, float& gain);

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
    bool PlayMusic(const AudioClip& clip, float volume, float fadeSeconds, std::string& error) override;
    void StopMusic(float fadeSeconds) override;
    const std::string& MusicName() const override { return music; }
    // Every music change, in order (the clip name; empty for a stop).
    const std::vector<std::string>& MusicChanges() const { return musicChanges; }
    float MusicVolume() const { return musicVolume; }

    // The newest one-shots, oldest first (at most kRecordLimit).
    const std::deque<Played>& PlayedClips() const { return played; }
    // Every one-shot played since the last Clear.
    long long PlayedCount() const { return playedCount; }
    void Clear()
    {
        played.clear();
        playedCount = 0;
        musicChanges.clear();
    }
    int StopCount() const { return stopCount; }
    // Clips whose bytes are missing or empty fail like a real backend would.
    bool failOnEmptyClip = true;

private:
    std::deque<Played> played;
    long long playedCount = 0;
    std::vector<std::string> musicChanges;
    std::string music;
    float musicVolume = 0;
    int stopCount = 0;
    float master = 1;
};

} // namespace engine
