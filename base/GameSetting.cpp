#include "base/GameSetting.h"

#include "base/SaveNotice.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

#include <algorithm>
#include <cmath>

namespace {
struct Values {
    bool loaded = false;
    float vibrate = 1.0f;
    float volume = 1.0f;
};

// A setting is a share from 0 to 1: a value outside is clamped, one that is
// not a number at all takes the default, each with an error naming the key.
float Checked(const char* key, float value)
{
    if (!std::isfinite(value)) {
        engine::LogError(std::string("Setting '") + key + "' holds " + std::to_string(value)
            + ", not a number from 0 to 1; 1 is used");
        return 1.0f;
    }
    if (value < 0.0f || value > 1.0f) {
        float clamped = std::clamp(value, 0.0f, 1.0f);
        engine::LogError(std::string("Setting '") + key + "' holds " + std::to_string(value) + ", outside 0 to 1; "
            + std::to_string(clamped) + " is used");
        return clamped;
    }
    return value;
}

Values& Loaded()
{
    static Values v;
    if (!v.loaded) {
        v.loaded = true;
        v.vibrate = Checked("Vibrate", engine::PrefsGetFloat("Vibrate", 1.0f));
        v.volume = Checked("Volume", engine::PrefsGetFloat("Volume", 1.0f));
    }
    return v;
}
} // namespace

float& GameSetting::Vibrate()
{
    return Loaded().vibrate;
}
float& GameSetting::Volume()
{
    return Loaded().volume;
}

void GameSetting::Save()
{
    Values& v = Loaded();
    v.vibrate = Checked("Vibrate", v.vibrate);
    v.volume = Checked("Volume", v.volume);
    engine::PrefsSetFloat("Vibrate", v.vibrate);
    engine::PrefsSetFloat("Volume", v.volume);
    std::string error;
    if (engine::PrefsSave(&error))
        SaveNotice::Succeeded("Prefs");
    else
        SaveNotice::Failed("Prefs", error);
}

void GameSetting::Reload()
{
    // Mark unloaded: the next access reads the store again.
    Loaded().loaded = false;
    engine::PrefsReload();
}
