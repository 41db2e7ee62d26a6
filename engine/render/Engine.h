#pragma once
// Registers the engine's own component types (call once before loading data).
namespace engine {
void RegisterEngineTypes();
}
