#pragma once
// The rewarded-video unit of the ad service: keeps up to maxCount videos
// loaded, one request at a time, and shows the oldest on request.
//
// Created and driven only by MobileAdsMono on the main thread: Update once
// per frame (loads, then runs at most one queued SDK callback). SDK handlers
// only put callbacks on `actions`; all other state is main-thread only.
// The unit owns every ad it holds (loading, waiting, on screen) and destroys
// them when they are used up or when the unit goes away.
#include "ads/ActionQueue.h"
#include "engine/ads/MobileAds.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RewardUnit {
public:
    explicit RewardUnit(std::string id);
    ~RewardUnit();
    RewardUnit(const RewardUnit&) = delete;
    RewardUnit& operator=(const RewardUnit&) = delete;

    void Update();
    void TryLoadReward();
    // callback(true): shown and closed (also before its end); false: nothing
    // loaded or the SDK failed to show it. May be empty.
    void Show(const std::function<void(bool)>& callback);

    std::string id;
    std::vector<std::shared_ptr<engine::ads::RewardedAd>> caches; // oldest first
    std::int32_t maxCount = 2;
    std::shared_ptr<ActionQueue> actions = std::make_shared<ActionQueue>();
    bool isLoading = false;

private:
    void Release(const std::shared_ptr<engine::ads::RewardedAd>& ad);
    std::shared_ptr<engine::ads::RewardedAd> loading;
    std::vector<std::shared_ptr<engine::ads::RewardedAd>> showing;
};
