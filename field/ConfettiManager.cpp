#include "field/ConfettiManager.h"

#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/render/ParticleSystem.h"

void ConfettiManager::Awake()
{
    instance = this;
    if (engine::ParticleSystem* p = target.Get())
        p->GetNode()->SetActive(false);
}

void ConfettiManager::Play()
{
    engine::ParticleSystem* p = target.Get();
    if (!p)
        return;
    p->GetNode()->SetActive(true);
    p->Play();
}

void ConfettiManager::Register()
{
    engine::RegisterType<ConfettiManager>("ConfettiManager")
        .Field("target", &ConfettiManager::target)
        .Method("Play", &ConfettiManager::Play);
}
