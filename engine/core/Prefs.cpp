#include "engine/core/Prefs.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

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
std::string PrefsPath() { return PersistentDataPath() + "/prefs.json"; }
std::map<std::string, float>& Loaded()
{
    auto& store = Store();
    if (!store) {
        store.emplace();
        std::string text;
        if (ReadFile(PrefsPath(), text)) {
            try {
                auto j = nlohmann::json::parse(text);
                for (auto& [k, v] : j.items()) {
                    if (v.is_number())
                        (*store)[k] = v.get<float>();
                    else
                        LogWarning("prefs.json: key '" + k + "' is not a number; ignored");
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
void PrefsSetFloat(const std::string& key, float value) { Loaded()[key] = value; }
bool PrefsHasKey(const std::string& key) { return Loaded().count(key) != 0; }
void PrefsSave()
{
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : Loaded())
        j[k] = v;
    std::string error;
    if (!WriteFileAtomic(PrefsPath(), j.dump(2) + "\n", &error))
        LogError("cannot save preferences: " + error);
}
void PrefsReload() { Store().reset(); }

} // namespace engine
