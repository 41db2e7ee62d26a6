#pragma once
// Asset names the generators must produce, read from the configuration
// tables (content/config/arms.json and level.json). While a table does not
// exist yet the generators use a fallback list: unit ids 1001-1030 and
// 2001-2030 named "Icon_<id>", "Lock_<id>", "Atk_<id>", "Death_<id>", and
// level icons "LevelIcon_1".."LevelIcon_10" and "SceneIcon_1".."SceneIcon_5".
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

struct UnitNames {
    int id = 0;
    int type = 1; // 1 melee, 2 ranged
    int grade = 1; // id % 1000
    std::string icon, lockIcon, atkSound, deathSound;
};

struct LevelIconNames {
    std::vector<std::string> small; // sorted, unique
    std::vector<std::string> big; // sorted, unique
};

// Fills `units` (sorted by id). `usedFallback` tells whether the table was
// missing. Fails, naming the file and record, when it exists but is damaged.
bool ReadUnitNames(
    const std::filesystem::path& armsJson, std::vector<UnitNames>& units, bool& usedFallback, std::string& error);
bool ReadLevelIconNames(
    const std::filesystem::path& levelJson, LevelIconNames& names, bool& usedFallback, std::string& error);

} // namespace tools
