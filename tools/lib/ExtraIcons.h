#pragma once
// Sprites of the handbook, settings page and debug panel, as (asset name,
// PNG bytes); UiSpritePngs() includes them. Each depends on nothing else.
//   "Sprites/Heart"   48x48  hit points
//   "Sprites/Sword"   48x48  attack
//   "Sprites/Speaker" 64x64  sound volume
//   "Sprites/Vibrate" 64x64  vibration (a phone with shake marks)
//   "Sprites/Knob"    64x64  slider handle (white, tinted by the widget)
#include <string>
#include <utility>
#include <vector>

namespace tools {

std::vector<std::pair<std::string, std::string>> ExtraUiSpritePngs();

} // namespace tools
