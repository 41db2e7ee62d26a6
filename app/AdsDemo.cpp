/*
 * Drives the ad test panel. The two full-screen buttons write a provisional result, ask the ad
 * service and let a callback write the final one; the callback first runs the placement gate's
 * handling, then updates the panel if it still exists. With no ad service in the scene the same
 * callback runs at once with false, so both paths end alike. The status line is rebuilt from the
 * ad units every frame.
 */
#include "app/AdsDemo.h"

#include "ads/AdsData.h"
#include "ads/AdsTools.h"
#include "ads/MobileAdsMono.h"
#include "engine/ads/MobileAds.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

void AdsDemo::Register()
{
    engine::RegisterType<AdsDemo>("AdsDemo")
        .Field("statusText", &AdsDemo::statusText)
        .Field("resultText", &AdsDemo::resultText)
        .Method("ShowRewardedVideo", &AdsDemo::ShowRewardedVideo)
        .Method("ShowInterstitial", &AdsDemo::ShowInterstitial)
        .Method("ToggleBanner", &AdsDemo::ToggleBanner);
}

void AdsDemo::SetResult(const std::string& text)
{
    result = text;
    engine::Log("AdsDemo: " + text);
    if (resultText)
        resultText->SetText(text);
}

// The gate's own steps (AdsTools::OnRewardedAnswer / OnInterstitialAnswer:
// reward, count, report, notice) run on the service's answer; the panel also
// hears the answer itself, which the gate does not pass on.
void AdsDemo::ShowRewardedVideo()
{
    SetResult("Rewarded video requested...");
    // The answer can come frames later, when the panel may be gone; the reference then yields
    // null, and the gate's steps still run without the panel.
    engine::Ref<AdsDemo> self(this);
    auto reward = [self] {
        if (AdsDemo* d = self.Get())
            ++d->rewardsGranted;
    };
    auto answer = [self, reward](bool shown) {
        // The gate goes first so that a reward it pays is already in the count printed below.
        AdsTools::OnRewardedAnswer(shown, reward);
        AdsDemo* d = self.Get();
        if (!d)
            return;
        d->lastRewardAnswer = shown;
        d->SetResult(shown ? "Video watched: reward " + std::to_string(d->rewardsGranted) + " granted"
                           : "No video available: notice shown");
    };
    if (MobileAdsMono* ads = MobileAdsMono::Instance())
        ads->ShowReward(answer);
    else
        answer(false);
}

void AdsDemo::ShowInterstitial()
{
    SetResult("Interstitial requested...");
    engine::Ref<AdsDemo> self(this);
    auto answer = [self](bool shown) {
        // The panel has no follow-up action of its own, so the gate gets an empty one.
        AdsTools::OnInterstitialAnswer(shown, {});
        AdsDemo* d = self.Get();
        if (!d)
            return;
        d->lastInterstitialAnswer = shown;
        d->SetResult(shown ? "Interstitial shown and closed" : "No interstitial: the game goes on at once");
    };
    if (MobileAdsMono* ads = MobileAdsMono::Instance())
        ads->ShowInterstitial(answer);
    else
        answer(false);
}

void AdsDemo::ToggleBanner()
{
    MobileAdsMono* ads = MobileAdsMono::Instance();
    if (!ads) {
        SetResult("No ad service in the scene");
        return;
    }
    // The unit's existence is the on/off state; no separate flag has to be kept in step.
    if (ads->bannerUnit) {
        ads->bannerUnit.reset(); // destroys its banners
        SetResult("Banner off");
    } else {
        ads->OnEnterPrepare({});
        // OnEnterPrepare may leave the unit unset, so the text follows the outcome, not the
        // request.
        SetResult(ads->bannerUnit ? "Banner on: it shows once one has loaded" : "Banner held back during a guide");
    }
}

std::string AdsDemo::Status() const
{
    MobileAdsMono* ads = MobileAdsMono::Instance();
    if (!ads)
        return "No ad service";
    if (!ads->isInit())
        return "Ad SDK starting...";
    // Reads like "Videos 1/2"; a unit not created yet counts as 0.
    std::string s = "Videos " + std::to_string(ads->rewardUnit ? ads->rewardUnit->caches.size() : 0) + "/2";
    s += ads->interstitialUnit && ads->interstitialUnit->cacheInterstitialAd ? "   Interstitial ready"
                                                                             : "   Interstitial loading";
    s += ads->bannerUnit ? "   Banner on" : "   Banner off";
    s += "\nCounted over all runs: " + std::to_string(AdsData::sumRewardCount()) + " videos, "
        + std::to_string(AdsData::sumInterstitialCount()) + " interstitials";
    if (engine::ads::MobileAds::Settings().testMode)
        s += "   (test ads)";
    return s;
}

void AdsDemo::Update()
{
    if (statusText)
        statusText->SetText(Status());
}
