/*
 * Registers the core engine types and then AudioManager, guarded so repeat calls do nothing.
 */
#include "audio/AudioTypes.h"

#include "audio/AudioManager.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"

void RegisterAudioTypes()
{
    static bool done = false;
    if (!engine::FirstRegistration(done))
        return;
    engine::RegisterCoreTypes();
    AudioManager::Register();
}
