/*
 * Stores the debug implementation without owning it; Clear ignores an object that has already been
 * replaced by a later one.
 */
#include "ui/framework/GameDebugApi.h"

namespace {
GameDebugApi* gInstalledDebugApi = nullptr;
}

GameDebugApi* GameDebugApi::I()
{
    return gInstalledDebugApi;
}

void GameDebugApi::Install(GameDebugApi* api)
{
    gInstalledDebugApi = api;
}

void GameDebugApi::Clear(GameDebugApi* api)
{
    if (gInstalledDebugApi == api)
        gInstalledDebugApi = nullptr;
}
