/*
 * Plays sound effects and looping music by clip name, fetching clips through ABManager and handing
 * them to one backend shared by the whole class. Awake publishes the manager, applies the saved
 * volume and subscribes to the two prepare-phase events, whose handlers switch the music through
 * SetBGM. OnDestroy undoes the subscriptions and lets go of the music. SetBackend may come before
 * or after Awake, since each of the two passes the volume on to the backend current at that
 * moment.
 */
#include "audio/AudioManager.h"

#include "assets/ABManager.h"
#include "base/GameEvent.h"
#include "base/GameSetting.h"
#include "engine/core/LoadReport.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

#include <exception>

namespace {
// Not owned, so whoever installs a backend must keep it alive until SetBackend replaces it; null
// selects the silent one.
engine::AudioBackend* chosen = nullptr;
}

engine::SilentAudioBackend& AudioManager::Silent()
{
    static engine::SilentAudioBackend silent;
    return silent;
}

void AudioManager::SetBackend(engine::AudioBackend* backend)
{
    // Assigned before the volume is sent, because Backend() must already resolve to the new
    // backend.
    chosen = backend;
    if (AudioManager* audio = Instance())
        Backend().SetVolume(audio->volume);
}

engine::AudioBackend& AudioManager::Backend()
{
    return chosen ? *chosen : Silent();
}

void AudioManager::Awake()
{
    instance = this;
    UpdateVolume();
    // The handlers capture a Ref and test it before use instead of holding a bare this.
    engine::Ref<AudioManager> self(this);
    enterPrepareToken = GameEvent::RegistEvent(GameEventCode::OnEnterPrepare, [self](const std::any&) {
        if (self)
            self->SetBGM(self->prepareMusic);
    });
    exitPrepareToken = GameEvent::RegistEvent(GameEventCode::OnExitPrepare, [self](const std::any&) {
        if (self)
            self->SetBGM(self->battleMusic);
    });
    // Tells OnDestroy that the tokens are real; without Awake they are still 0 and must not be
    // removed.
    registered = true;
}

void AudioManager::OnDestroy()
{
    // The bus is class-wide: a destroyed manager must not be called again.
    if (!registered)
        return;
    GameEvent::RemoveEvent(GameEventCode::OnEnterPrepare, enterPrepareToken);
    GameEvent::RemoveEvent(GameEventCode::OnExitPrepare, exitPrepareToken);
    registered = false;
    // A manager that woke later has taken over instance, and its music must survive the
    // destruction of an older one.
    if (instance.Get() == this)
        Backend().StopMusic(musicFade);
    music.reset();
}

void AudioManager::UpdateVolume()
{
    volume = GameSetting::Volume();
    Backend().SetVolume(volume);
}

void AudioManager::PlayOneShot(const std::string& clipName)
{
    try {
        std::shared_ptr<const engine::AudioClip> loaded = ABManager::I().LoadAudioClip(clipName);
        if (!loaded) {
            if (engine::LoadReport::Add("bundle 'audio': sound '" + clipName + "'")) // once per clip
                engine::Log("sound '" + clipName + "' cannot be loaded: no such clip in bundle 'audio'");
            return;
        }
        std::string error;
        // The setting is the backend's master volume; the shot plays at effectVolume under it.
        if (!Backend().PlayOneShot(*loaded, effectVolume, error))
            engine::Log("sound '" + clipName + "' cannot be played: " + error);
    } catch (const std::exception& e) {
        engine::Log("sound '" + clipName + "' failed: " + e.what());
    }
}

void AudioManager::SetBGM(const std::string& clipName)
{
    try {
        if (std::shared_ptr<const engine::AudioClip> loaded = ABManager::I().LoadAudioClip(clipName)) {
            // The name changes as soon as the clip is found, while the held music changes only
            // once the backend accepts it.
            clip = clipName;
            std::string error;
            if (!Backend().PlayMusic(*loaded, musicVolume, musicFade, error))
                engine::Log("music '" + clipName + "' cannot be played: " + error);
            else
                music = std::move(loaded); // in use while it plays: the asset cache keeps it
        } else if (engine::LoadReport::Add("bundle 'audio': sound '" + clipName + "'"))
            engine::Log("sound '" + clipName + "' cannot be loaded: no such clip in bundle 'audio'");
    } catch (const std::exception& e) {
        engine::Log("sound '" + clipName + "' failed: " + e.what());
    }
}

void AudioManager::Register()
{
    // volume is not registered, as Awake overwrites it from GameSetting anyway.
    engine::RegisterType<AudioManager>("AudioManager")
        .Field("audioClip", &AudioManager::audioClip)
        .Field("prepareMusic", &AudioManager::prepareMusic)
        .Field("battleMusic", &AudioManager::battleMusic)
        .Field("musicVolume", &AudioManager::musicVolume)
        .Field("musicFade", &AudioManager::musicFade)
        .Field("effectVolume", &AudioManager::effectVolume)
        .Method("UpdateVolume", &AudioManager::UpdateVolume);
}
