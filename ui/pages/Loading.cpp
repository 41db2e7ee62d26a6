/*
 * Removes the cover's node when the timed coroutine begun in Start finishes.
 */
#include "ui/pages/Loading.h"

#include "engine/core/World.h"

void Loading::Start()
{
    StartCoroutine(Close());
}

engine::Routine Loading::Close()
{
    co_await engine::WaitForSeconds { time };
    engine::Destroy(GetNode());
}
