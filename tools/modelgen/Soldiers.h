#pragma once
// Low-poly soldier, dragon and camera-rig content for the "model" bundle.
// Everything is built from a unit's kind, grade and name, so the same input
// always gives the same assets.
#include "engine/render/Animation.h"
#include "engine/render/Model.h"

#include <map>
#include <string>
#include <vector>

namespace modelgen {

enum class Weapon { Sword, Axe, Spear, Bow, Crossbow, Staff };
const char* WeaponName(Weapon w);

struct SoldierSpec {
    std::string prefab; // model asset name, e.g. "Melee_01"
    bool ranged = false;
    int grade = 1; // 1..20 (higher grades keep the top tier's look)
    std::string name; // display name from the unit table (picks the weapon)
    float uiHeight = 0; // HP bar height; 0 = derived from the grade
};

Weapon PickWeapon(const SoldierSpec& spec);
engine::ModelAsset BuildSoldier(const SoldierSpec& spec);

// Animator content of one weapon style: controller asset "Soldier/<Weapon>"
// with states "Idle", "Walk", "Atk", "Raise", "Dead" and their clips
// "Soldier/<Weapon>/<State>".
struct AnimatorSet {
    engine::AnimatorController controller;
    std::map<std::string, engine::AnimationClip> clips; // asset name -> clip
};
AnimatorSet BuildSoldierAnimations(Weapon weapon);
std::string SoldierControllerName(Weapon weapon);

engine::ModelAsset BuildDragon();
AnimatorSet BuildDragonAnimations();
// Camera rig: controller "Camera/CameraRig" with the state "CameraMovement".
AnimatorSet BuildCameraAnimations();

} // namespace modelgen
