#pragma once
// Unit kinds. The values are the `Type` of an ArmsConfig record: 1 melee, 2 ranged.
#include <cstdint>

enum class ArmType : int32_t { MeleeArm = 1, RemoteArm = 2 };

enum class ArmsType : int32_t { Melee = 1, Remote = 2 };

// The first config id of each kind in arms.json: grade g of a kind is the
// record base + g (melee 1001, 1002, ...; ranged 2001, 2002, ...).
constexpr int32_t meleeUnitIdBase = 1000;
constexpr int32_t remoteUnitIdBase = 2000;

// The arms.json id of grade `grade` (1-based) of `type`.
constexpr int32_t UnitConfigId(ArmType type, int32_t grade)
{
    return grade + (type == ArmType::MeleeArm ? meleeUnitIdBase : remoteUnitIdBase);
}
