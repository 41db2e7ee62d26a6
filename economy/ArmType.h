#pragma once
// Unit kinds. The values are the `Type` of an ArmsConfig record: 1 melee, 2 ranged.
#include <cstdint>

enum class ArmType : int32_t { MeleeArm = 1, RemoteArm = 2 };

enum class ArmsType : int32_t { Melee = 1, Remote = 2 };
