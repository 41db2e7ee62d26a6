/*
 * Runs the static Register function of each engine component named here, one after another,
 * keeping no state itself.
 */
#include "engine/render/Engine.h"

#include "engine/render/Animator.h"
#include "engine/core/Camera.h"
#include "engine/core/Physics.h"
#include "engine/core/StateMachine.h"

namespace engine {
void RegisterEngineTypes()
{
    StateMachine::Register();
    BoxCollider::Register();
    Camera::Register();
    Animator::Register();
}
} // namespace engine
