#pragma once
// Sound effects and background music of the whole game, played through one audio backend
// (the engine's SDL mixer on a device; a silent recorder headless and in
// tests, the default). Clips come from the audio bundle by name. Publishes
// itself in Instance when it wakes. Failures (missing clip, undecodable
// bytes) are printed as debug lines; the caller goes on. The music follows
// the phases: prepareMusic from OnEnterPrepare, battleMusic from
// OnExitPrepare (the battle's start), cross-faded over musicFade seconds.
// It sits below the user interface: the settings page applies a volume
// change by calling UpdateVolume, and button sounds call PlayOneShot.
#include "engine/core/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <memory>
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
    float volume = 1; // the game's sound volume, 0..1; the backend's master volume
    // Scene values: the two music loops, their level and fade, and the
    // level of each one-shot under the master volume. Effects play below
    // full scale so that a volley of them does not clip the mix.
    std::string prepareMusic = "BGM_Prepare";
    std::string battleMusic = "BGM_Battle";
    float musicVolume = 0.4f;
    float musicFade = 1.0f; // seconds
    float effectVolume = 0.5f;
    const std::string& Clip() const { return clip; }

    void PlayOneShot(const std::string& clipName);
    // Makes the named clip the background music: it loops, fading in while
    // the music before fades out. An unknown clip leaves the music as it was.
    void SetBGM(const std::string& clipName);
    // volume := GameSetting::Volume(), set as the backend's master volume at
    // once (also when a backend is installed later).
    void UpdateVolume();

    void Awake() override;
    void OnDestroy() override;
    static void Register();

private:
    std::string clip;
    // The clip the music plays, held so that the asset cache keeps the one
    // playing and may let go of the other.
    std::shared_ptr<const engine::AudioClip> music;
    int enterPrepareToken = 0, exitPrepareToken = 0;
    bool registered = false;
    static inline engine::Ref<AudioManager> instance;
};
