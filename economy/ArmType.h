#pragma once
// Unit kinds. The values are the `Type` of an ArmsConfig record: 1 melee, 2 ranged.
#include <cstdint>

enum class ArmType : int32_t { MeleeArm = 1, RemoteArm = 2 };

enum class ArmsType : int32_t { Melee = 1, Remote = 2 };

// Config ids in arms.json: each kind owns one thousand ids, from its value
// times a thousand; grade g of a kind is that base + g (melee 1001, 1002,
// ...; ranged 2001, 2002, ...). Save files and tables store these numbers.
constexpr int32_t unitIdsPerKind = 1000;
constexpr int32_t meleeUnitIdBase = static_cast<int32_t>(ArmType::MeleeArm) * unitIdsPerKind;
constexpr int32_t remoteUnitIdBase = static_cast<int32_t>(ArmType::RemoteArm) * unitIdsPerKind;

// The arms.json id of grade `grade` (1-based) of `type`.
constexpr int32_t UnitConfigId(ArmType type, int32_t grade)
{
    return grade + (type == ArmType::MeleeArm ? meleeUnitIdBase : remoteUnitIdBase);
}

// The kind of an arms.json id: its thousands (1001 melee, 2001 ranged). An id
// of neither kind gives a value that is neither enumerator.
constexpr ArmType UnitKindOf(int32_t configId)
{
    return static_cast<ArmType>(configId / unitIdsPerKind);
}

// The grade of an arms.json id (1-based): what it holds above its kind's base.
constexpr int32_t UnitGradeOf(int32_t configId)
{
    return configId % unitIdsPerKind;
}
