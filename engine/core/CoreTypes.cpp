/*
 * Registers the core component types, with a static flag handed to FirstRegistration to turn
 * repeated calls into early returns.
 */
#include "engine/core/CoreTypes.h"

#include "engine/core/Camera.h"
#include "engine/core/Physics.h"
#include "engine/core/Reflection.h"
#include "engine/core/StateMachine.h"

namespace engine {

void RegisterCoreTypes()
{
    static bool done = false;
    if (!FirstRegistration(done))
        return;
    StateMachine::Register();
    BoxCollider::Register();
    Camera::Register();
}

} // namespace engine
