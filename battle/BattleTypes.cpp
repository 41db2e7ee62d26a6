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
#include "engine/nav/NavTypes.h"
#include "field/AudioManager.h"
#include "field/CameraManager.h"
#include "field/ConfettiBurst.h"
#include "field/ConfettiManager.h"
#include "field/FlyDragonManager.h"
#include "field/FlyDragonMono.h"
#include "field/GridManager.h"
#include "field/SceneComponents.h"
#include "ui/GameUiTypes.h"

void RegisterBattleTypes()
{
    static bool done = false;
    if (!engine::FirstRegistration(done))
        return;
    RegisterGameUiTypes();
    engine::RegisterNavTypes();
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
    CameraManager::Register();
    ConfettiBurst::Register();
    ConfettiManager::Register();
    HitEffects::Register();
    AudioManager::Register();
    AutoRotation::Register();
    FPSDisplay::Register();
    GridManager::Register();
    PlayerManager::Register();
    EnemyManager::Register();
    FlyDragonManager::Register();
    FlyDragonMono::Register();
}
