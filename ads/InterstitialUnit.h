#pragma once
// The interstitial unit of the ad service: holds at most one loaded
// interstitial and starts a load only after refreshTime seconds without one
// (after start-up and after each show); a failed load is retried on the next
// frame.
//
// Created and driven only by MobileAdsMono on the main thread: Update once
// per frame (wait and load, then runs at most one queued SDK callback). SDK
// handlers only put callbacks on `actions`. The unit owns its ads and
// destroys them when used up or when it goes away.
#include "ads/ActionQueue.h"
#include "engine/ads/MobileAds.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class InterstitialUnit {
public:
    InterstitialUnit(std::string id, float refreshTime);
    ~InterstitialUnit();
    InterstitialUnit(const InterstitialUnit&) = delete;
    InterstitialUnit& operator=(const InterstitialUnit&) = delete;

    void Update();
    void TryLoad();
    // callback(true): shown and closed; false: none loaded (answered at
    // once) or the SDK failed to show it. May be empty.
    void Show(const std::function<void(bool)>& callback);

    std::string id;
    std::shared_ptr<engine::ads::InterstitialAd> cacheInterstitialAd;
    std::shared_ptr<ActionQueue> actions = std::make_shared<ActionQueue>();
    bool isLoading = false;
    float curTime = 0; // seconds without a loaded interstitial
    float refreshTime = 10; // wait before loading

private:
    void Release(const std::shared_ptr<engine::ads::InterstitialAd>& ad);
    std::shared_ptr<engine::ads::InterstitialAd> loading;
    std::vector<std::shared_ptr<engine::ads::InterstitialAd>> showing;
};
