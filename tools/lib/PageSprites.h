#pragma once
// The sprites of the game's pages and popups (asset names "Sprites/Ui...",
// list and style in PageSprites.cpp). PNG bytes, deterministic.
#include <string>
#include <utility>
#include <vector>

namespace tools {

std::vector<std::pair<std::string, std::string>> PageSpritePngs();

} // namespace tools
