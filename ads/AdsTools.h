#pragma once
// The one gate through which the game asks for an advertisement.
//  - ShowRewardedVideo(action): runs `action` only when a rewarded video was
//    shown and closed, then counts it and reports it; otherwise reports the
//    failure and shows the failed-video notice (then runs `failed`, if given,
//    so the caller can undo what it did at the tap).
//  - ShowInterstitial(action): runs `action` (may be empty) whatever the
//    answer, then reports; a shown one is counted.
// Answers arrive on the main thread through the ad service's queues (at once
// when nothing is available). Several placements may be in flight at once.
#include <functional>

class AdsTools {
public:
    static void ShowRewardedVideo(std::function<void()> action);
    static void ShowRewardedVideo(std::function<void()> action, std::function<void()> failed);
    static void ShowInterstitial(std::function<void()> action);

    // What a rewarded answer does, in order (also used by tests).
    static void OnRewardedAnswer(bool shown, const std::function<void()>& action);
    static void OnInterstitialAnswer(bool shown, const std::function<void()>& action);
};
