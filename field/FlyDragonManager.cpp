#include "field/FlyDragonManager.h"

#include "base/GameEvent.h"
#include "economy/PlayerData.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

void FlyDragonManager::Awake()
{
    enterToken
        = GameEvent::RegistEvent(GameEventCode::OnEnterPrepare, [this](const std::any& a) { OnEnterPrepare(a); });
    exitToken = GameEvent::RegistEvent(GameEventCode::OnExitPrepare, [this](const std::any& a) { OnExitPrepare(a); });
    registered = true;
}

void FlyDragonManager::OnDestroy()
{
    // The bus is class-wide: a destroyed manager must not be called again.
    if (!registered)
        return;
    GameEvent::RemoveEvent(GameEventCode::OnEnterPrepare, enterToken);
    GameEvent::RemoveEvent(GameEventCode::OnExitPrepare, exitToken);
    registered = false;
}

void FlyDragonManager::OnEnterPrepare(const std::any&)
{
    EndDragon();
    isPrepare = true;
    isCreate = true;
    if (!PlayerData::IsExistFlyDragonReward()) {
        engine::Log("不满足创建飞龙");
        return;
    }
    engine::Log("创建飞龙");
    StartCoroutine(CreateFlyDragon());
}

void FlyDragonManager::OnExitPrepare(const std::any&)
{
    isPrepare = false;
    EndDragon();
}

void FlyDragonManager::EndDragon()
{
    // The dragon belongs to its prepare phase: neither its wait nor the dragon
    // itself may reach a battle or the next phase (and pay a second time there).
    StopAllCoroutines();
    if (engine::Node* d = dragon.Get(); d && !d->IsDestroying())
        engine::Destroy(d);
    dragon = nullptr;
}

engine::Routine FlyDragonManager::CreateFlyDragon()
{
    co_await engine::WaitForSeconds { delayTime };
    engine::Node* templ = target.Get();
    if (!templ) {
        engine::LogError("FlyDragonManager on '" + GetNode()->GetPath() + "': no dragon template (field 'target')");
        co_return;
    }
    if (PlayerData::IsReceiveFlyDragon())
        co_return; // taken meanwhile (at most one bonus per level)
    // A root keeps the template's local position and rotation as its own.
    engine::Node* made = engine::Instantiate(*templ, nullptr);
    made->SetActive(true);
    dragon = made;
}

void FlyDragonManager::Register()
{
    engine::RegisterType<FlyDragonManager>("FlyDragonManager")
        .Field("target", &FlyDragonManager::target)
        .Field("refreshTime", &FlyDragonManager::refreshTime)
        .Field("delayTime", &FlyDragonManager::delayTime);
}
