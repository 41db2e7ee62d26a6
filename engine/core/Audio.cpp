#include "engine/core/Audio.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool SilentAudioBackend::PlayOneShot(const AudioClip& clip, float volume, std::string& error)
{
    if (failOnEmptyClip && (!clip.bytes || clip.bytes->empty())) {
        error = "audio clip \"" + clip.name + "\" has no data";
        return false;
    }
    if (played.size() >= kRecordLimit)
        played.pop_front();
    played.push_back({ clip.name, std::clamp(volume, 0.0f, 1.0f), master });
    ++playedCount;
    return true;
}

void SilentAudioBackend::SetVolume(float volume)
{
    master = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

} // namespace engine
