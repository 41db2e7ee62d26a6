#pragma once
// Registers every battle component type (fields and no-argument
// operations) for templates, scenes and machines, and defines the layer
// "Select" (selectLayer) that the drag code ray-casts against. Call once
// after engine::RegisterEngineTypes, RegisterRenderTypes, RegisterUiTypes and
// RegisterNavTypes (battle templates use renderers, particles, trails and
// widgets).
inline constexpr int selectLayer = 8;

void RegisterBattleTypes();
