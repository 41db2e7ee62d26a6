#pragma once
// Sound output seen from the engine core. The game's audio manager loads
// clip bytes from the "audio" bundle and plays them through one AudioBackend:
// SdlAudioBackend (engine/sdl) on a real device, SilentAudioBackend in tests
// and headless runs. Calls come from the main thread only.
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
};

// Plays nothing and remembers what it was asked to play.
class SilentAudioBackend : public AudioBackend {
public:
    struct Played {
        std::string name;
        float volume;
    };
    bool PlayOneShot(const AudioClip& clip, float volume, std::string& error) override;
    void StopAll() override { ++stopCount; }

    const std::vector<Played>& PlayedClips() const { return played; }
    void Clear() { played.clear(); }
    int StopCount() const { return stopCount; }
    // Clips whose bytes are missing or empty fail like a real backend would.
    bool failOnEmptyClip = true;

private:
    std::vector<Played> played;
    int stopCount = 0;
};

} // namespace engine
