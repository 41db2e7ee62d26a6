#pragma once
// The ad service: one scene component that starts the ad SDK, owns the three
// ad units and is the only entry point of the ad placements (AdsTools).
//
// Lifecycle: construction publishes the instance and subscribes to the bus
// event OnEnterPrepare; Start initialises the SDK and creates the rewarded
// and interstitial units (no load yet); the banner unit is created on the
// first prepare phase outside a guide (GuideState) and kept for the run. Once the SDK has
// reported its initialisation, Update runs the units once per frame
// (reward, interstitial, banner), each running at most one queued SDK
// callback. Answers to ShowReward/ShowInterstitial therefore arrive on the
// main thread, one or more frames after the ad closed.
//
// Threads: the units' queues and isInit are the only state the SDK's threads
// touch. Start also puts an engine::ads::AdOverlay on the node (if there is
// none), which advances the countdown of the ad on screen.
#include "ads/BannerUnit.h"
#include "ads/InterstitialUnit.h"
#include "ads/MobileAdsConfig.h"
#include "ads/RewardUnit.h"
#include "engine/core/Component.h"

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

class MobileAdsMono : public engine::Component {
public:
    MobileAdsMono();
    ~MobileAdsMono() override;

    // The last one created (null once it has been destroyed).
    static MobileAdsMono* Instance();

    MobileAdsConfig mobileAdsConfig;
    bool isTest = false; // use the SDK's public test identifiers
    float bannerRefreshTime = 10; // seconds between banner replacements
    float InterstitialRefreshTime = 10; // seconds without an interstitial before loading

    std::unique_ptr<RewardUnit> rewardUnit;
    std::unique_ptr<BannerUnit> bannerUnit;
    std::unique_ptr<InterstitialUnit> interstitialUnit;

    bool isInit() const { return initFlag->load(); }

    // callback(true): a video was shown and closed. false at once before
    // initialisation or with none loaded, later when the SDK fails to show.
    void ShowReward(const std::function<void(bool)>& callback);
    void ShowInterstitial(const std::function<void(bool)>& callback);

    std::string GetRewardId() const;
    std::string GetInterstitialId() const;
    std::string GetBannerId() const;

    void OnEnterPrepare(const std::any& arg);
    // The SDK's initialisation-complete callback (an SDK thread).
    void HandleInitCompleteAction(const engine::ads::InitializationStatus& status);

    void Start() override;
    void Update() override;

private:
    static void ReportInit(const engine::ads::InitializationStatus& status, std::atomic<bool>& flag);
    // Shared with the SDK's initialisation callback, which may outlive us.
    std::shared_ptr<std::atomic<bool>> initFlag = std::make_shared<std::atomic<bool>>(false);
    int enterPrepareToken = 0;
    // Expires with this component: how Instance() knows it is gone.
    std::shared_ptr<char> alive = std::make_shared<char>();
    static MobileAdsMono* instance;
    static std::weak_ptr<char> instanceAlive;
};

// Registers MobileAdsMono (fields mobileAdsConfig, isTest, bannerRefreshTime,
// InterstitialRefreshTime) and the SDK's AdOverlay.
void RegisterAdsTypes();
