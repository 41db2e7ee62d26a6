#pragma once
// The sound output of the page tests: an engine::SilentAudioBackend that
// also hands the name of every one-shot to `onPlay` (which may throw, as a
// failing output would). Install it with AudioManager::SetBackend and put an
// AudioManager in the world; uninstall it before it goes.
#include "engine/core/Audio.h"

#include <functional>
#include <string>

struct SoundRecorder : engine::SilentAudioBackend {
    std::function<void(const std::string& clipName)> onPlay;

    bool PlayOneShot(const engine::AudioClip& clip, float volume, std::string& error) override
    {
        if (onPlay)
            onPlay(clip.name);
        return engine::SilentAudioBackend::PlayOneShot(clip, volume, error);
    }
};
