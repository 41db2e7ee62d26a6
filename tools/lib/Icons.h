#pragma once
// The generated sprites: unit icons, lock icons, level icons and the plain UI
// sprites. Every function returns PNG bytes and depends only on its arguments.
#include <string>
#include <utility>
#include <vector>

namespace tools {

constexpr int kUnitIconSize = 128;
constexpr int kLevelSmallIconSize = 96;
constexpr int kLevelBigIconWidth = 256;
constexpr int kLevelBigIconHeight = 160;

// A shield in the colour of the grade's tier (every five grades) with a sword
// (type 1) or a bow (type 2) and one to five stars for the grade in its tier.
std::string UnitIconPng(int type, int grade, int size = kUnitIconSize);
// The same shield greyed out with a padlock, shown while a unit is locked.
std::string LockIconPng(int type, int grade, int size = kUnitIconSize);
// A round castle badge, coloured from the name.
std::string LevelSmallIconPng(const std::string& name, int size = kLevelSmallIconSize);
// A landscape card with a castle, coloured from the name.
std::string LevelBigIconPng(const std::string& name);

// The game's application icon, `size` pixels square: the melee unit's shield
// of the top grade (gold rim, sword, five stars).
std::string AppIconPng(int size);
// The sizes installed into the desktop's hicolor icon theme.
constexpr int kAppIconSizes[] = { 48, 128, 256, 512 };

// The UI sprites, as (asset name, PNG bytes): "Sprites/White", "Sprites/Round",
// "Sprites/Button", ... (list in docs/BUNDLES.md).
std::vector<std::pair<std::string, std::string>> UiSpritePngs();

} // namespace tools
