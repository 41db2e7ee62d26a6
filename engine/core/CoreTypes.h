#pragma once
// Registers the engine core's component types with the reflection registry:
// "StateMachine", "BoxCollider" and "Camera". Runs once; every library above
// registers it through its own Register...Types().
namespace engine {
void RegisterCoreTypes();
}
