/*
 * Keeps one interstitial ready and reports the outcome of each show to its caller. An ad moves
 * from loading to cacheInterstitialAd to showing, and Release ends it after it closes or fails to
 * show. SDK handlers queue closures that Update runs one per frame, so this state changes on the
 * main thread only. The clock curTime decides when the next load may start.
 */
#include "ads/InterstitialUnit.h"

#include "analytics/AFSender.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>

using engine::ads::AdError;
using engine::ads::AdValue;
using engine::ads::InterstitialAd;

InterstitialUnit::InterstitialUnit(std::string id, float refreshTime)
    : id(std::move(id))
    , refreshTime(refreshTime)
{
}

InterstitialUnit::~InterstitialUnit()
{
    if (cacheInterstitialAd)
        cacheInterstitialAd->Destroy();
    if (loading)
        loading->Destroy();
    for (auto& ad : showing)
        ad->Destroy();
}

void InterstitialUnit::Update()
{
    // The clock runs only while nothing is cached, and it goes on during a load. With a
    // refreshTime of 10, the first request goes out on the frame that takes the sum past 10.
    if (cacheInterstitialAd) {
        curTime = 0;
    } else {
        curTime += engine::Time::deltaTime;
        if (curTime > refreshTime)
            TryLoad();
    }
    actions->RunOne("InterstitialUnit");
}

void InterstitialUnit::TryLoad()
{
    // Update calls this on every frame once the wait is over; the flag holds it to one request
    // until the queued answer has run.
    if (isLoading)
        return;
    isLoading = true;
    auto ad = std::make_shared<InterstitialAd>(id);
    loading = ad;
    // The handlers hold weak pointers, so a late event finds nothing to lock once the unit has
    // gone and simply returns.
    std::weak_ptr<ActionQueue> queue = actions;
    std::weak_ptr<InterstitialAd> weak = ad;
    ad->OnAdLoaded().Subscribe([this, queue, weak] {
        auto q = queue.lock();
        auto a = weak.lock();
        if (!q || !a)
            return;
        q->Enqueue([this, a] {
            if (loading == a)
                loading.reset();
            if (cacheInterstitialAd && cacheInterstitialAd != a)
                cacheInterstitialAd->Destroy(); // never two: the newer one wins
            cacheInterstitialAd = a;
            isLoading = false;
        });
    });
    ad->OnAdFailedToLoad().Subscribe([this, queue, weak](const AdError& error) {
        auto q = queue.lock();
        auto a = weak.lock();
        if (!q || !a)
            return;
        q->Enqueue([this, a, error] {
            if (loading == a)
                loading.reset();
            // curTime is not reset, so it is still above refreshTime and the next Update requests
            // again.
            isLoading = false;
            a->Destroy();
            engine::Log("InterstitialAd 加载失败:" + error.ToString());
        });
    });
    ad->OnAdPaid().Subscribe([queue](const AdValue& value) {
        if (auto q = queue.lock())
            q->Enqueue([value] { AFSender::sendRevenueEvent("Interstitial", static_cast<double>(value.value)); });
    });
    ad->LoadAd(engine::ads::AdRequest {});
}

void InterstitialUnit::Show(const std::function<void(bool)>& callback)
{
    if (!cacheInterstitialAd) {
        if (callback)
            callback(false);
        return;
    }
    // Taking the ad out of the cache means it is shown once; a second Show before the next load
    // answers false.
    auto ad = std::move(cacheInterstitialAd);
    cacheInterstitialAd.reset();
    // The wait starts now, also when the ad arrived in this very frame
    // (before Update could reset the clock).
    curTime = 0;
    // The handlers below hold the ad weakly, so this list keeps it alive while it is on screen.
    // Without it their lock could fail and the callback would get no answer.
    showing.push_back(ad);
    std::weak_ptr<ActionQueue> queue = actions;
    std::weak_ptr<InterstitialAd> weak = ad;
    ad->OnAdFailedToShow().Subscribe([this, queue, weak, callback](const AdError&) {
        engine::Log("InterstitialAd OnAdFailedToShow");
        auto q = queue.lock();
        auto a = weak.lock();
        if (!q || !a)
            return;
        q->Enqueue([this, a, callback] {
            // Released before the callback, so code the callback starts finds this ad already gone
            // from `showing`.
            Release(a);
            if (callback)
                callback(false);
        });
    });
    ad->OnAdClosed().Subscribe([this, queue, weak, callback] {
        auto q = queue.lock();
        auto a = weak.lock();
        if (!q || !a)
            return;
        q->Enqueue([this, a, callback] {
            Release(a);
            if (callback)
                callback(true);
        });
    });
    ad->Show();
}

// The caller must pass a pointer of its own, as the queued closures do, and not an element of
// `showing`, which the erase would remove under the reference.
void InterstitialUnit::Release(const std::shared_ptr<InterstitialAd>& ad)
{
    ad->Destroy();
    std::erase(showing, ad);
}
