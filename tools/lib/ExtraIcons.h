#pragma once
// Sprites of the handbook, settings page, debug panel and battle effects, as (asset name,
// PNG bytes); UiSpritePngs() includes them. Each depends on nothing else.
//   "Sprites/Heart"   48x48  hit points
//   "Sprites/Sword"   48x48  attack
//   "Sprites/Speaker" 64x64  sound volume
//   "Sprites/Vibrate" 64x64  vibration (a phone with shake marks)
//   "Sprites/Knob"    64x64  slider handle (white, tinted by the widget)
//   "Sprites/Spark"   32x32  battle spark (white glint, tinted per particle)
//   "Sprites/Dust"    48x48  battle dust puff (white, soft edge, tinted)
//   "Sprites/Trail"   8x32   projectile trail across (white core, dark rim)
#include <string>
#include <utility>
#include <vector>

namespace tools {

std::vector<std::pair<std::string, std::string>> ExtraUiSpritePngs();

} // namespace tools
