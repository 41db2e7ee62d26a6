/*
 * Registers the field's component types after those of the layers beneath, behind a flag that
 * makes repeated calls return early.
 */
#include "field/FieldTypes.h"

#include "audio/AudioTypes.h"
#include "engine/core/Reflection.h"
#include "engine/nav/NavTypes.h"
#include "engine/ui/UiTypes.h"
#include "field/CameraManager.h"
#include "field/ConfettiBurst.h"
#include "field/ConfettiManager.h"
#include "field/FlyDragonManager.h"
#include "field/FlyDragonMono.h"
#include "field/GridManager.h"
#include "field/SceneComponents.h"

void RegisterFieldTypes()
{
    static bool done = false;
    if (!engine::FirstRegistration(done))
        return;
    // ConfettiBurst inherits from "Graphic", which this call registers, so it has to come before
    // the field's own types.
    engine::RegisterUiTypes();
    engine::RegisterNavTypes();
    RegisterAudioTypes();
    CameraManager::Register();
    ConfettiBurst::Register();
    ConfettiManager::Register();
    AutoRotation::Register();
    FPSDisplay::Register();
    GridManager::Register();
    FlyDragonManager::Register();
    FlyDragonMono::Register();
}
