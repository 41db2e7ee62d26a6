#pragma once
// The side a unit is created for. Given to UnitController::Create only; the
// unit itself does not keep it.
#include <cstdint>

enum class UnitCamp : int32_t {
    Player = 0,
    Enemy = 1,
};
