/*
 * Keeps one process-wide flag, read and written without locking.
 */
#include "base/GuideState.h"

namespace {
bool guideRunning = false;
}

bool GuideState::Running()
{
    return guideRunning;
}

void GuideState::SetRunning(bool running)
{
    guideRunning = running;
}
