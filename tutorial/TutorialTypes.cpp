/*
 * Makes the tutorial's three component types known to the engine once, with the battle types
 * registered ahead of them.
 */
#include "tutorial/TutorialTypes.h"

#include "battle/BattleTypes.h"
#include "engine/core/Reflection.h"
#include "tutorial/GuideFinger.h"
#include "tutorial/GuideMask.h"
#include "tutorial/GuideTip.h"

void RegisterTutorialTypes()
{
    static bool done = false;
    if (!engine::FirstRegistration(done))
        return;
    RegisterBattleTypes();
    GuideFinger::Register();
    GuideTip::Register();
    GuideMask::Register();
}
