#pragma once
// Registers the engine core's types and the animator: what data needs before
// any renderer (RegisterRenderTypes adds those). Runs once.
namespace engine {
void RegisterEngineTypes();
}
