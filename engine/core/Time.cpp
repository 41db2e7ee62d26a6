/*
 * Holds the static clock values of the game and puts them back to a fresh start, with timeScale 1.
 */
#include "engine/core/Time.h"

namespace engine {
float Time::deltaTime = 0;
float Time::unscaledDeltaTime = 0;
double Time::time = 0;
double Time::realtimeSinceStartup = 0;
long long Time::frameCount = 0;
float Time::timeScale = 1;
void Time::Reset()
{
    deltaTime = unscaledDeltaTime = 0;
    time = realtimeSinceStartup = 0;
    frameCount = 0;
    timeScale = 1;
}
} // namespace engine
