/*
 * Registers the core types first and the animator after them; `done` makes later calls return
 * early.
 */
#include "engine/render/Engine.h"

#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "engine/render/Animator.h"

namespace engine {
void RegisterEngineTypes()
{
    static bool done = false;
    if (!FirstRegistration(done))
        return;
    RegisterCoreTypes();
    Animator::Register();
}
} // namespace engine
