/*
 * Registers the state machine, box collider, camera and animator types with the engine in one
 * call.
 */
#include "engine/Engine.h"

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Physics.h"
#include "engine/StateMachine.h"

namespace engine {
void RegisterEngineTypes()
{
    StateMachine::Register();
    BoxCollider::Register();
    Camera::Register();
    Animator::Register();
}
} // namespace engine
