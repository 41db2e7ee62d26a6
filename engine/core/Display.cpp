/*
 * Defines the shared display settings and the values they hold until something assigns them.
 */
#include "engine/core/Display.h"

namespace engine {
int Display::refreshRate = 60;
int Display::vSyncCount = 1;
int Display::targetFrameRate = -1;
int Display::width = 1080;
int Display::height = 1920;
float Display::dpi = 96;
bool Display::drawing = false;
} // namespace engine
