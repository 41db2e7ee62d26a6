#pragma once
// Registers the navigation components (NavMeshSurface, NavMeshAgent) for
// data; call once before loading scenes or templates that use them.
namespace engine {
void RegisterNavTypes();
}
