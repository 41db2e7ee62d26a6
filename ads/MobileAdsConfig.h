#pragma once
// The ad unit identifiers of the game's ad account, one per ad kind and
// platform. A scene may override them on MobileAdsMono ("mobileAdsConfig":
// an object with any of the six members). Only the Android ones are read.
#include "engine/core/Reflection.h"

#include <string>

struct MobileAdsConfig {
    std::string Android_Banner_UID = "mfads-pub-4827310562/2101";
    std::string Android_Reward_UID = "mfads-pub-4827310562/2103";
    std::string Android_Interstitial_UID = "mfads-pub-4827310562/2102";
    std::string IOS_Banner_UID;
    std::string IOS_Reward_UID;
    std::string IOS_Interstitial_UID;
};

namespace engine {
template <> struct FieldTraits<MobileAdsConfig> {
    static void Read(const nlohmann::json& j, MobileAdsConfig& out, LoadContext&, const std::function<void()>&);
    static void Copy(const MobileAdsConfig& src, MobileAdsConfig& dst, const CloneContext&) { dst = src; }
};
} // namespace engine
