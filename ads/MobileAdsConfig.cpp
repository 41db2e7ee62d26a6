/*
 * Reads ad unit identifiers from a JSON object into a MobileAdsConfig, matching member names
 * through a table of member pointers. Members that are absent keep the value `out` already had.
 */
#include "ads/MobileAdsConfig.h"

namespace engine {

void FieldTraits<MobileAdsConfig>::Read(
    const nlohmann::json& j, MobileAdsConfig& out, LoadContext&, const std::function<void()>&)
{
    if (!j.is_object())
        throw DataError("expected an object of ad unit identifiers");
    std::pair<const char*, std::string MobileAdsConfig::*> members[] = {
        { "Android_Banner_UID", &MobileAdsConfig::Android_Banner_UID },
        { "Android_Reward_UID", &MobileAdsConfig::Android_Reward_UID },
        { "Android_Interstitial_UID", &MobileAdsConfig::Android_Interstitial_UID },
        { "IOS_Banner_UID", &MobileAdsConfig::IOS_Banner_UID },
        { "IOS_Reward_UID", &MobileAdsConfig::IOS_Reward_UID },
        { "IOS_Interstitial_UID", &MobileAdsConfig::IOS_Interstitial_UID },
    };
    // Work goes into a copy, so an exception halfway leaves `out` as it was. An object with only
    // Android_Banner_UID changes that one and keeps the other five.
    MobileAdsConfig read = out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (auto& [name, member] : members) {
            if (it.key() != name)
                continue;
            known = true;
            if (!it.value().is_string())
                throw DataError(std::string("member '") + name + "': expected a string");
            read.*member = it.value().get<std::string>();
        }
        // A misspelt name stops the load instead of silently leaving the default in use.
        if (!known)
            throw DataError("unknown member '" + it.key() + "' of the ad unit identifiers");
    }
    out = read;
}

} // namespace engine
