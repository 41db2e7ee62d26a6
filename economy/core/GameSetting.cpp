/*
 * Both settings live in one static struct filled on first access, so the references handed out
 * stay valid and writes through them reach the store only when Save copies them back.
 */
#include "economy/core/GameSetting.h"

#include "engine/core/Prefs.h"

namespace {
struct Values {
    bool loaded = false;
    float vibrate = 1.0f;
    float volume = 1.0f;
};
Values& Loaded()
{
    static Values v;
    if (!v.loaded) {
        v.loaded = true;
        v.vibrate = engine::PrefsGetFloat("Vibrate", 1.0f);
        v.volume = engine::PrefsGetFloat("Volume", 1.0f);
    }
    return v;
}
} // namespace

float& GameSetting::Vibrate() { return Loaded().vibrate; }
float& GameSetting::Volume() { return Loaded().volume; }

void GameSetting::Save()
{
    engine::PrefsSetFloat("Vibrate", Loaded().vibrate);
    engine::PrefsSetFloat("Volume", Loaded().volume);
    engine::PrefsSave();
}

// Unsaved changes are lost: the next access overwrites both values from the store.
void GameSetting::Reload()
{
    // Mark unloaded: the next access reads the store again.
    Loaded().loaded = false;
    engine::PrefsReload();
}
