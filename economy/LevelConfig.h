#pragma once
// One level, a record of the table "level.json". Formation lists the enemy
// unit id of each enemy grid cell, separated by "|", 0 for an empty cell.
// Records are owned by ConfigManager and shared read-only; the parsed
// formation is built on the first GetUnitConfigs call (ConfigManager does it
// for every level when it loads) and kept.
#include "base/BigDecimal.h"
#include "economy/ConfigProperty.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class LevelConfig {
public:
    static constexpr const char* TypeName = "LevelConfig";

    // One enemy unit of a formation: its cell (entry position) and unit id.
    struct UnitConfig {
        int32_t Index = 0;
        int32_t Id = 0;
        bool operator==(const UnitConfig&) const = default;
    };

    int32_t Id = 0;
    std::string Formation;
    std::string CostFactor; // BigDecimal text
    int32_t MeleeFreeCount = 0;
    int32_t RemoteFreeCount = 0;
    std::string Reward; // BigDecimal text
    std::string Scene;
    std::string SmallIcon;
    std::string BigIcon;
    int32_t UnitLevel = 0;
    int32_t UnitCount = 0;
    int32_t FreeWarrior = 0;
    int32_t FreeUnitCount = 0;

    // The parsed formation; not a table key.
    mutable std::optional<std::vector<UnitConfig>> unitConfigs;

    // Parses Formation on the first call; an unreadable formation is reported
    // and gives an empty list.
    const std::vector<UnitConfig>& GetUnitConfigs() const;
    BigDecimal GetReward() const { return BigDecimal(Reward); }

    static const auto& Properties()
    {
        using namespace config_detail;
        using L = LevelConfig;
        static const std::array<Property<L>, 13> props { IntProperty("Id", &L::Id),
            TextProperty("Formation", &L::Formation), TextProperty("CostFactor", &L::CostFactor),
            IntProperty("MeleeFreeCount", &L::MeleeFreeCount), IntProperty("RemoteFreeCount", &L::RemoteFreeCount),
            TextProperty("Reward", &L::Reward), TextProperty("Scene", &L::Scene),
            TextProperty("SmallIcon", &L::SmallIcon), TextProperty("BigIcon", &L::BigIcon),
            IntProperty("UnitLevel", &L::UnitLevel), IntProperty("UnitCount", &L::UnitCount),
            IntProperty("FreeWarrior", &L::FreeWarrior), IntProperty("FreeUnitCount", &L::FreeUnitCount) };
        return props;
    }
};

namespace config_detail {
// A whole 32-bit number with optional surrounding white space and sign.
bool ParseInt32(std::string_view text, int32_t& out);
} // namespace config_detail
