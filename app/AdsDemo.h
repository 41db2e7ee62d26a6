#pragma once
// The ad test scene's panel (AdsDemo/Main): no-argument operations for its
// buttons that ask the ad service through the placement gate, as the game's
// pages do, and a status line and a result line on screen.
//   ShowRewardedVideo: a rewarded placement; the reward (a counter here) is
//     paid only when the video was watched; otherwise the gate shows the
//     failed-video notice (ISTip in the scene).
//   ShowInterstitial: an interstitial placement; the action runs either way.
//   ToggleBanner: creates the banner unit (as the first prepare phase does)
//     or removes it with its banners.
// Answers arrive on the main thread one or more frames after the ad closed.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"

#include <optional>
#include <string>

class AdsDemo : public engine::Component {
public:
    engine::Ref<engine::Text> statusText; // SDK and unit state, every frame
    engine::Ref<engine::Text> resultText; // the last answer

    void ShowRewardedVideo();
    void ShowInterstitial();
    void ToggleBanner();

    void Update() override;
    static void Register();

    // What the placements answered (tests).
    std::optional<bool> lastRewardAnswer;
    std::optional<bool> lastInterstitialAnswer;
    int rewardsGranted = 0;
    const std::string& Result() const { return result; }

private:
    void SetResult(const std::string& text);
    std::string Status() const;
    std::string result;
};
