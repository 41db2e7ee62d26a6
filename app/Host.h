#pragma once
// Runs the game: engine set-up, type registration, scene loading and the
// frame loop (window when a display is there, else headless). Returns the
// process exit code.
#include "app/HostOptions.h"

#include <functional>
#include <string>

int RunHost(const HostOptions& options);

// How a windowed start that cannot go on tells the player (besides stderr):
// by default an error message box. Tests install their own; null restores
// the default.
using StartErrorPresenter = std::function<void(const std::string& title, const std::string& message)>;
void SetStartErrorPresenter(StartErrorPresenter presenter);

// Registers every component type of the engine and the game.
void RegisterAllTypes();
