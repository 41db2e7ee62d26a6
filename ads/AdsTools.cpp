/*
 * Passes ad requests to the MobileAdsMono component and turns its yes-or-no answer into game
 * effects, counters and analytics. Both kinds of request end in an On...Answer method, whether the
 * answer comes from the service or is a local false because no service exists. The rewarded path
 * makes the caller's action depend on the answer, while the interstitial path runs it first in
 * either case.
 */
#include "ads/AdsTools.h"

#include "ads/AdsData.h"
#include "ads/MobileAdsMono.h"
#include "analytics/AFRecorder.h"
#include "engine/core/Log.h"
#include "ui/popups/ISTip.h"

#include <cassert>
#include <string>

namespace {
const char* Text(bool b)
{
    return b ? "True" : "False";
}

void ShowFailedVideoNotice()
{
    // The scene holds one; without it the player simply sees nothing.
    if (ISTip* tip = ISTip::Instance())
        tip->Show();
}
} // namespace

void AdsTools::ShowRewardedVideo(std::function<void()> action)
{
    ShowRewardedVideo(std::move(action), {});
}

void AdsTools::ShowRewardedVideo(std::function<void()> action, std::function<void()> failed)
{
    assert(action && "a rewarded placement needs its reward action");
    // One closure owns both callbacks, so the path without a service and the normal one behave
    // alike. On a failure the notice is shown before `failed` runs.
    auto answer = [action = std::move(action), failed = std::move(failed)](bool shown) {
        OnRewardedAnswer(shown, action);
        if (!shown && failed)
            failed();
    };
    MobileAdsMono* ads = MobileAdsMono::Instance();
    if (!ads) {
        engine::LogError("AdsTools: no MobileAdsMono in the scene; the rewarded video is unavailable");
        answer(false);
        return;
    }
    ads->ShowReward(std::move(answer));
}

void AdsTools::ShowInterstitial(std::function<void()> action)
{
    MobileAdsMono* ads = MobileAdsMono::Instance();
    if (!ads) {
        engine::LogError("AdsTools: no MobileAdsMono in the scene; the interstitial is skipped");
        // The caller's action still runs here, so a game flow that continues in it does not stall.
        OnInterstitialAnswer(false, action);
        return;
    }
    ads->ShowInterstitial([action = std::move(action)](bool shown) { OnInterstitialAnswer(shown, action); });
}

void AdsTools::OnRewardedAnswer(bool shown, const std::function<void()>& action)
{
    engine::Log(std::string("ShowReward:") + Text(shown));
    if (!shown) {
        AFRecorder::I().ShowReward(false);
        ShowFailedVideoNotice();
        return;
    }
    // The player gets the reward before anything is counted or written to disk.
    if (action)
        action();
    AdsData::AddRewardCount();
    AFRecorder::I().ShowReward(true);
    // Read after the increment, so the total includes this video: with 4 stored, 5 is reported.
    std::int32_t n = AdsData::sumRewardCount();
    AFRecorder::I().AdRewardAD(n);
    AFRecorder::I().AdRewardAD_N(n);
    engine::Log("上传激励记录:" + std::to_string(n));
}

void AdsTools::OnInterstitialAnswer(bool shown, const std::function<void()>& action)
{
    // Runs before the shown test below, since the caller continues with or without an ad.
    if (action)
        action();
    AFRecorder::I().ShowInterstitial(shown);
    engine::Log(std::string("ShowInterstitial:") + Text(shown));
    if (!shown)
        return;
    AdsData::AddInterstitialCount();
    std::int32_t n = AdsData::sumInterstitialCount();
    AFRecorder::I().InsertionADs(n);
    AFRecorder::I().InsertionADs_N(n);
    engine::Log("上传插屏记录:" + std::to_string(n));
}
