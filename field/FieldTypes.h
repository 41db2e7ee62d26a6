#pragma once
// Registers the battlefield furniture's component types for templates,
// scenes and machines, after the layers below it (the engine's render,
// widget and navigation types, the audio layer's):
//   CameraManager, ConfettiBurst, ConfettiManager, AutoRotation, FPSDisplay, GridManager,
//   FlyDragonManager, FlyDragonMono
// Runs once; RegisterBattleTypes calls it. The page framework's types are
// registered by the user interface's RegisterGameUiTypes.
void RegisterFieldTypes();
