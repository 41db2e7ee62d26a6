#include "engine/Engine.h"

#include "engine/Camera.h"
#include "engine/Physics.h"
#include "engine/StateMachine.h"

namespace engine {
void RegisterEngineTypes()
{
    StateMachine::Register();
    BoxCollider::Register();
    Camera::Register();
}
} // namespace engine
