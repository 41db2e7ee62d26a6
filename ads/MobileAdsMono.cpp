/*
 * Connects the ad SDK to the scene: it starts the SDK, creates the units and drives them from its
 * own Update. The SDK's initialisation callback sets a shared atomic flag, and until then Update
 * does nothing and show requests are answered with false. After that, requests go straight to the
 * matching unit, whose queued answers come out during later Updates. The banner unit is the
 * exception, created by a game event instead of Start.
 */
#include "ads/MobileAdsMono.h"

#include "base/GameEvent.h"
#include "base/GuideState.h"
#include "engine/ads/AdOverlay.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "ui/GameUiTypes.h"

using engine::ads::AdapterState;
using engine::ads::InitializationStatus;
using engine::ads::MobileAds;
using engine::ads::TestAdUnitIds;

MobileAdsMono* MobileAdsMono::instance = nullptr;
std::weak_ptr<char> MobileAdsMono::instanceAlive;

// The expiry test must come first: after destruction `instance` still holds the old address, and
// only a live component may be asked IsDestroyed().
MobileAdsMono* MobileAdsMono::Instance()
{
    if (instanceAlive.expired() || !instance || instance->IsDestroyed())
        return nullptr;
    return instance;
}

// A later component takes over both statics. If that one is destroyed, Instance() returns null
// even while an earlier one still exists.
MobileAdsMono::MobileAdsMono()
{
    instance = this;
    instanceAlive = alive;
    enterPrepareToken
        = GameEvent::RegistEvent(GameEventCode::OnEnterPrepare, [this](const std::any& arg) { OnEnterPrepare(arg); });
}

MobileAdsMono::~MobileAdsMono()
{
    // The subscribed closure captures `this`, so it must be gone before the component is.
    GameEvent::RemoveEvent(GameEventCode::OnEnterPrepare, enterPrepareToken);
}

void MobileAdsMono::Start()
{
    if (!GetNode()->GetComponent<engine::ads::AdOverlay>())
        GetNode()->AddComponent<engine::ads::AdOverlay>();
    // The callback captures the shared flag and not `this`, so it can still run after the
    // component has been destroyed.
    MobileAds::Initialize([flag = initFlag](const InitializationStatus& status) { ReportInit(status, *flag); });
    // Identifiers and the interstitial wait are copied into the units here; changing the fields
    // after Start has no effect on them.
    rewardUnit = std::make_unique<RewardUnit>(GetRewardId());
    interstitialUnit = std::make_unique<InterstitialUnit>(GetInterstitialId(), InterstitialRefreshTime);
}

void MobileAdsMono::HandleInitCompleteAction(const InitializationStatus& status)
{
    ReportInit(status, *initFlag);
}

// Static so that it cannot touch the component, which may no longer exist when the SDK calls. The
// flag is set whatever state the adapters report.
void MobileAdsMono::ReportInit(const InitializationStatus& status, std::atomic<bool>& flag)
{
    engine::Log("Initialization complete." + status.ToString());
    for (const auto& [name, adapter] : status.adapterStatusMap) {
        if (adapter.initializationState == AdapterState::NotReady)
            engine::Log("Adapter: " + name + " not ready.");
        else if (adapter.initializationState == AdapterState::Ready)
            engine::Log("Adapter: " + name + " is initialized.");
    }
    flag.store(true);
}

void MobileAdsMono::Update()
{
    // Until the flag is set no unit is updated, so no load starts and no queued callback runs.
    if (!initFlag->load())
        return;
    if (rewardUnit)
        rewardUnit->Update();
    if (interstitialUnit)
        interstitialUnit->Update();
    if (bannerUnit)
        bannerUnit->Update();
}

// A refusal runs the callback inside this call, so the caller must be ready for an answer before
// ShowReward returns.
void MobileAdsMono::ShowReward(const std::function<void(bool)>& callback)
{
    if (!initFlag->load() || !rewardUnit) {
        if (callback)
            callback(false);
        return;
    }
    rewardUnit->Show(callback);
}

void MobileAdsMono::ShowInterstitial(const std::function<void(bool)>& callback)
{
    if (!initFlag->load() || !interstitialUnit) {
        if (callback)
            callback(false);
        return;
    }
    interstitialUnit->Show(callback);
}

// isTest takes precedence over the configured identifier.
std::string MobileAdsMono::GetRewardId() const
{
    return isTest ? TestAdUnitIds::Rewarded : mobileAdsConfig.Android_Reward_UID;
}

std::string MobileAdsMono::GetInterstitialId() const
{
    return isTest ? TestAdUnitIds::Interstitial : mobileAdsConfig.Android_Interstitial_UID;
}

std::string MobileAdsMono::GetBannerId() const
{
    return isTest ? TestAdUnitIds::Banner : mobileAdsConfig.Android_Banner_UID;
}

// During a guide nothing is created, and the next OnEnterPrepare tries again. Once the unit
// exists, later events leave it alone, so bannerRefreshTime is read just once.
void MobileAdsMono::OnEnterPrepare(const std::any&)
{
    if (bannerUnit)
        return;
    if (GuideState::Running())
        return;
    bannerUnit = std::make_unique<BannerUnit>(
        GetBannerId(), engine::ads::AdSize::Banner(), engine::ads::AdPosition::Bottom, bannerRefreshTime);
}

void RegisterAdsTypes()
{
    static bool done = false;
    if (!engine::FirstRegistration(done))
        return;
    RegisterGameUiTypes();
    engine::ads::RegisterAdsEngineTypes();
    engine::RegisterType<MobileAdsMono>("MobileAdsMono")
        .Field("mobileAdsConfig", &MobileAdsMono::mobileAdsConfig)
        .Field("isTest", &MobileAdsMono::isTest)
        .Field("bannerRefreshTime", &MobileAdsMono::bannerRefreshTime)
        .Field("InterstitialRefreshTime", &MobileAdsMono::InterstitialRefreshTime);
}
