/*
 * Holds the installed controller as a plain, non-owning pointer and supplies the logging fallbacks
 * for controllers that run no guides.
 */
#include "ui/framework/GameControllerApi.h"

#include "engine/core/Log.h"

namespace {
GameControllerApi* gInstalledControllerApi = nullptr;
}

GameControllerApi* GameControllerApi::I()
{
    return gInstalledControllerApi;
}

void GameControllerApi::Install(GameControllerApi* api)
{
    gInstalledControllerApi = api;
}

void GameControllerApi::Clear(GameControllerApi* api)
{
    if (gInstalledControllerApi == api)
        gInstalledControllerApi = nullptr;
}

// The routine is taken by value and dropped here without being handed to any scheduler.
int GameControllerApi::StartGuideRoutine(engine::Routine)
{
    engine::LogError("GameControllerApi: this controller runs no guide routines");
    return 0;
}

// Returns an empty Routine, not a coroutine that ends at once.
engine::Routine GameControllerApi::GuideDragUnit(const GuideData&)
{
    engine::LogError("GameControllerApi: this controller has no guided drag");
    return {};
}
