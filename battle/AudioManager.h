#pragma once
// One-shot sound effects of the whole game, played through one audio backend
// (the engine's SDL mixer on a device; a silent recorder headless and in
// tests, the default). Clips come from the audio bundle by name. Publishes
// itself in Instance when it wakes. Failures (missing clip, undecodable
// bytes) are printed as debug lines; the caller goes on.
#include "engine/core/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

class AudioManager : public engine::Component {
public:
    static AudioManager* Instance() { return instance.Get(); }
    // The backend every AudioManager plays through; null restores the
    // silent default. Not owned.
    static void SetBackend(engine::AudioBackend* backend);
    static engine::AudioBackend& Backend();
    // The silent default (tests read what was played).
    static engine::SilentAudioBackend& Silent();

    std::string audioClip; // template value, read by no rule
    float volume = 1;      // the game's sound volume, 0..1; the backend's master volume
    const std::string& Clip() const { return clip; }

    void PlayOneShot(const std::string& clipName);
    // Sets the source's clip; does not start playback.
    void SetBGM(const std::string& clipName);
    // volume := GameSetting::Volume(), set as the backend's master volume at
    // once (also when a backend is installed later).
    void UpdateVolume();

    void Awake() override;
    static void Register();

private:
    std::string clip;
    static inline engine::Ref<AudioManager> instance;
};
