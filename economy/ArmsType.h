#pragma once
// ArmsType lives with ArmType (same values): see ArmType.h.
#include "economy/ArmType.h"
