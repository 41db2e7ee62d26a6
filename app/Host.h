#pragma once
// Runs the game: engine set-up, type registration, scene loading and the
// frame loop (window when a display is there, else headless). Returns the
// process exit code.
#include "app/HostOptions.h"

int RunHost(const HostOptions& options);

// Registers every component type of the engine and the game.
void RegisterAllTypes();
