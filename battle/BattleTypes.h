#pragma once
// Registers every battle component type (fields and no-argument
// operations) for templates, scenes and machines, and defines the layer
// "Select" (selectLayer) that the drag code ray-casts against. Call once
// after engine::RegisterEngineTypes and engine::RegisterNavTypes.
inline constexpr int selectLayer = 8;

void RegisterBattleTypes();
