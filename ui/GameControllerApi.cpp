/*
 * Keeps one non-owning pointer to the installed controller; Clear compares before it resets, so an
 * outgoing controller cannot unhook its successor.
 */
#include "ui/GameControllerApi.h"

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
