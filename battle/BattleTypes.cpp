/*
 * Makes the battle components known to the engine by name, so that templates and scenes can create
 * them. The types of the layers below are registered first, then the ray-cast layer is named, then
 * each battle class adds itself through its own Register.
 */
#include "battle/BattleTypes.h"

#include "battle/BattleLog.h"
#include "battle/HPBarController.h"
#include "battle/HitEffects.h"
#include "battle/HurtNumberController.h"
#include "battle/ProjectileController.h"
#include "battle/Sides.h"
#include "battle/SkillManager.h"
#include "battle/UnitController.h"
#include "battle/UnitManager.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "field/FieldTypes.h"
#include "ui/GameUiTypes.h"

void RegisterBattleTypes()
{
    static bool done = false;
    // A repeated call ends here, so no type is registered twice. A new battle component needs its
    // own line below.
    if (!engine::FirstRegistration(done))
        return;
    RegisterGameUiTypes();
    RegisterFieldTypes();
    engine::World::DefineLayer(selectLayer, "Select");
    UnitController::Register();
    BattleLog::Register();
    UnitManager::Register();
    SkillManager::Register();
    SkillMono::Register();
    ProjectileManager::Register();
    ProjectileController::Register();
    HPBarManager::Register();
    HPBarController::Register();
    HurtNumberManager::Register();
    HurtNumberController::Register();
    HitEffects::Register();
    PlayerManager::Register();
    EnemyManager::Register();
}
