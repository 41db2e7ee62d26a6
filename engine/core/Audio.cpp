/*
 * Limits peaks in mixed audio and provides a backend that records requests instead of sounding
 * them. The limiter works frame by frame with a gain the caller keeps between blocks. The recorder
 * logs one-shots and music changes, and refused clips leave no record.
 */
#include "engine/core/Audio.h"

#include <algorithm>
#include <cmath>

namespace engine {

void LimitPeaks(float* samples, int frames, int channels, int sampleRate, float& gain)
{
    // Written as a negation so that NaN also resets the gain to 1.
    if (!(gain > 0 && gain <= 1))
        gain = 1;
    // Release: about 50 ms from a deep cut back to unity.
    const float release = 1.0f - std::exp(-1.0f / (0.05f * float(std::max(1, sampleRate))));
    for (int f = 0; f < frames; ++f) {
        float* frame = samples + std::size_t(f) * std::size_t(channels);
        float peak = 0;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, std::isfinite(frame[c]) ? std::fabs(frame[c]) : 0.0f);
        // Recovery comes before the peak test, so the gain used always suits this frame. A peak of
        // 1.9 at gain 1 sets it to 0.5, for all channels alike.
        gain += (1.0f - gain) * release;
        if (peak * gain > kLimiterCeiling)
            gain = kLimiterCeiling / peak;
        for (int c = 0; c < channels; ++c)
            frame[c] = std::isfinite(frame[c]) ? std::clamp(frame[c] * gain, -kLimiterCeiling, kLimiterCeiling) : 0.0f;
    }
}

bool SilentAudioBackend::PlayOneShot(const AudioClip& clip, float volume, std::string& error)
{
    if (failOnEmptyClip && (!clip.bytes || clip.bytes->empty())) {
        error = "audio clip \"" + clip.name + "\" has no data";
        return false;
    }
    // After 300 one-shots the list holds the last 256 while the count says 300.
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

bool SilentAudioBackend::PlayMusic(const AudioClip& clip, float volume, float, std::string& error)
{
    if (failOnEmptyClip && (!clip.bytes || clip.bytes->empty())) {
        error = "audio clip \"" + clip.name + "\" has no data";
        return false;
    }
    // Set before the name check, so repeating the current clip still updates its volume without
    // logging a change.
    musicVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (clip.name == music)
        return true;
    music = clip.name;
    musicChanges.push_back(music);
    return true;
}

void SilentAudioBackend::StopMusic(float)
{
    if (music.empty())
        return;
    music.clear();
    musicChanges.push_back({});
}

} // namespace engine
