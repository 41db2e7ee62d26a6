#pragma once
// The banner unit of the ad service: keeps up to maxCount banners loaded
// (hidden), one request at a time with a loadCD pause after a failure, shows
// the first one as soon as one is there and then replaces the banner on
// screen every refreshTime seconds. A refresh tick with none waiting leaves
// the screen without a banner until a later tick finds one.
//
// Created and driven only by MobileAdsMono on the main thread: Update once
// per frame. SDK handlers only put callbacks on `actions`. The unit owns its
// banner views and destroys each one when it is replaced, failed, or when
// the unit goes away.
#include "ads/ActionQueue.h"
#include "engine/ads/MobileAds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BannerUnit {
public:
    BannerUnit(std::string id, engine::ads::AdSize adSize, engine::ads::AdPosition position, float refreshTime);
    ~BannerUnit();
    BannerUnit(const BannerUnit&) = delete;
    BannerUnit& operator=(const BannerUnit&) = delete;

    void Update();
    void TryLoad();
    void Show();

    std::string id;
    std::vector<std::shared_ptr<engine::ads::BannerView>> caches; // oldest first
    std::int32_t maxCount = 2;
    engine::ads::AdSize adSize = engine::ads::AdSize::Banner();
    engine::ads::AdPosition position = engine::ads::AdPosition::Bottom;
    std::shared_ptr<ActionQueue> actions = std::make_shared<ActionQueue>();
    bool isLoading = false;
    float curTime = 0; // seconds since the last refresh
    float refreshTime = 10; // refresh interval
    // The banner shown last (destroyed once replaced; set from the first show on).
    std::shared_ptr<engine::ads::BannerView> curBanner;
    float loadCD = 5; // pause after a failed load
    float curCDTime = 0; // pause left

private:
    std::shared_ptr<engine::ads::BannerView> loading;
};
