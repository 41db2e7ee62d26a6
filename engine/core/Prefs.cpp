/*
 * Keeps the preferences in an optional map, where an empty optional means the file has not been
 * read yet. Reads, writes and saves all go through Loaded(), which fills the map on first use.
 * Setting a value changes memory only; PrefsSave writes the whole map out.
 */
#include "engine/core/Prefs.h"

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

namespace engine {
namespace {
std::optional<std::map<std::string, float>>& Store()
{
    static std::optional<std::map<std::string, float>> store;
    return store;
}
std::string PrefsPath()
{
    return PersistentDataPath() + "/prefs.json";
}
std::map<std::string, float>& Loaded()
{
    auto& store = Store();
    if (!store) {
        // Filled before reading, so a missing or damaged file leaves an empty map and is not read,
        // or reported, again on each access.
        store.emplace();
        std::string text;
        if (ReadFile(PrefsPath(), text)) {
            try {
                nlohmann::json j = ParseJsonLimited(text, PrefsPath());
                if (!j.is_object())
                    throw std::runtime_error(std::string("a JSON ") + j.type_name() + ", not an object");
                for (auto& [k, v] : j.items()) {
                    // A float store: inf, nan and numbers beyond float range have no place in it.
                    double d = v.is_number() ? v.get<double>() : 0.0;
                    // The limit lies just under the largest float, so the cast cannot overflow.
                    // 1e300 is finite as a double but is turned away here.
                    if (v.is_number() && std::isfinite(d) && std::fabs(d) <= 3.4e38)
                        (*store)[k] = static_cast<float>(d);
                    else
                        LogError(PrefsPath() + ": key '" + k + "' is not a finite number; ignored");
                }
            } catch (const std::exception& e) {
                LogError(PrefsPath() + ": damaged preference file, starting empty (" + e.what() + ")");
            }
        }
    }
    return *store;
}
} // namespace

float PrefsGetFloat(const std::string& key, float defaultValue)
{
    auto& s = Loaded();
    auto it = s.find(key);
    return it == s.end() ? defaultValue : it->second;
}
bool PrefsSetFloat(const std::string& key, float value)
{
    // JSON has no form for inf or nan, so such a value could not survive a save and reload.
    if (!std::isfinite(value)) {
        LogError("preferences: key '" + key + "' cannot hold a value that is not finite; unchanged");
        return false;
    }
    Loaded()[key] = value;
    return true;
}
bool PrefsHasKey(const std::string& key)
{
    return Loaded().count(key) != 0;
}
bool PrefsSave(std::string* error)
{
    nlohmann::json j = nlohmann::json::object();
    // Using Loaded() here means that a save before any read writes back the values from disk
    // instead of replacing them with an empty object.
    for (auto& [k, v] : Loaded())
        j[k] = v;
    std::string reason;
    if (!WriteFileAtomic(PrefsPath(), j.dump(2) + "\n", &reason)) {
        LogError("cannot save preferences '" + PrefsPath() + "', the previous file is kept: " + reason);
        if (error)
            *error = reason;
        return false;
    }
    return true;
}
void PrefsReload()
{
    // Values set since the last PrefsSave are lost.
    Store().reset();
}

} // namespace engine
