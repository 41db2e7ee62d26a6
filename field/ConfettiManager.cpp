/*
 * Keeps the confetti node hidden from Awake until Play, which shows it and throws a burst.
 */
#include "field/ConfettiManager.h"

#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "field/ConfettiBurst.h"

void ConfettiManager::Awake()
{
    instance = this;
    if (ConfettiBurst* burst = target.Get())
        burst->GetNode()->SetActive(false);
}

void ConfettiManager::Play()
{
    ConfettiBurst* burst = target.Get();
    if (!burst)
        return;
    // The node stays active afterwards; a repeated Play simply throws again, and an empty burst's
    // Update returns at once.
    burst->GetNode()->SetActive(true);
    burst->Burst();
}

void ConfettiManager::Register()
{
    engine::RegisterType<ConfettiManager>("ConfettiManager")
        .Field("target", &ConfettiManager::target)
        .Method("Play", &ConfettiManager::Play);
}
