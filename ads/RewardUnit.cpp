/*
 * Keeps a stock of loaded rewarded videos and reports to the caller whether the one shown was
 * closed or failed. Update tops up the stock one request at a time and then runs one queued
 * closure. SDK handlers only add closures to that queue, so the lists and isLoading are changed on
 * the main thread. An ad moves from loading to caches to showing until Release destroys it.
 */
#include "ads/RewardUnit.h"

#include "analytics/AFSender.h"
#include "engine/core/Log.h"

#include <algorithm>

using engine::ads::AdError;
using engine::ads::AdValue;
using engine::ads::RewardedAd;

RewardUnit::RewardUnit(std::string id)
    : id(std::move(id))
{
}

// An ad sits in one of these three places from request to release, so together they cover those
// the unit still holds.
RewardUnit::~RewardUnit()
{
    for (auto& ad : caches)
        ad->Destroy();
    for (auto& ad : showing)
        ad->Destroy();
    if (loading)
        loading->Destroy();
}

void RewardUnit::Update()
{
    // Only waiting ads count. Showing one frees its place, so a replacement can be requested while
    // it is still on screen.
    if (static_cast<std::int32_t>(caches.size()) < maxCount)
        TryLoadReward();
    actions->RunOne("RewardUnit");
}

void RewardUnit::TryLoadReward()
{
    if (isLoading)
        return;
    isLoading = true;
    auto ad = std::make_shared<RewardedAd>(id);
    loading = ad;
    // Handlers run on SDK threads: they only queue. The queue may outlive
    // the unit's use of it, never the other way round.
    std::weak_ptr<ActionQueue> queue = actions;
    // The ad is captured weakly because its own handlers would otherwise keep it alive; `loading`
    // holds it until the answer has been processed.
    std::weak_ptr<RewardedAd> weak = ad;
    ad->OnAdLoaded().Subscribe([this, queue, weak] {
        auto q = queue.lock();
        auto a = weak.lock();
        if (!q || !a)
            return;
        q->Enqueue([this, a] {
            if (loading == a)
                loading.reset();
            caches.push_back(a);
            // Cleared in the queued closure, not in the handler, so the next request waits until
            // this ad is in the stock.
            isLoading = false;
            engine::Log("Reward OnAdLoaded:" + std::to_string(caches.size()));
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
            // With the flag cleared and the stock still short, the next Update sends a new
            // request.
            isLoading = false;
            a->Destroy();
            engine::Log("Reward OnAdFailedToLoad:" + error.ToString());
        });
    });
    ad->LoadAd(engine::ads::AdRequest {});
}

void RewardUnit::Show(const std::function<void(bool)>& callback)
{
    // Answered at once, inside the call; nothing is remembered for when a video arrives later.
    if (caches.empty()) {
        if (callback)
            callback(false);
        return;
    }
    // Copied before the erase, which destroys the element in the vector. The oldest ad goes first.
    auto ad = caches.front();
    caches.erase(caches.begin());
    // Keeps the ad alive while on screen, since the handlers below only hold it weakly and need to
    // lock it to deliver the answer.
    showing.push_back(ad);
    std::weak_ptr<ActionQueue> queue = actions;
    std::weak_ptr<RewardedAd> weak = ad;
    // Subscribed here and not at load time because the closures carry the callback of this
    // particular show.
    ad->OnAdFailedToShow().Subscribe([this, queue, weak, callback](const AdError&) {
        engine::Log("Reward OnAdFailedToShow");
        auto q = queue.lock();
        auto a = weak.lock();
        if (!q || !a)
            return;
        q->Enqueue([this, a, callback] {
            Release(a);
            if (callback)
                callback(false);
        });
    });
    // The reward notification is not needed: closing a shown video counts.
    ad->OnAdClosed().Subscribe([this, queue, weak, callback] {
        auto q = queue.lock();
        auto a = weak.lock();
        if (!q || !a)
            return;
        q->Enqueue([this, a, callback] {
            // The ad leaves `showing` before the callback runs, so a callback that asks for
            // another video meets a unit already in order.
            Release(a);
            if (callback)
                callback(true);
        });
    });
    ad->OnAdPaid().Subscribe([queue](const AdValue& value) {
        if (auto q = queue.lock())
            q->Enqueue([value] { AFSender::sendRevenueEvent("video", static_cast<double>(value.value)); });
    });
    ad->Show();
}

// `ad` must not refer to an element of `showing`, because the erase compares against it while
// moving elements; the closures pass their own copy.
void RewardUnit::Release(const std::shared_ptr<RewardedAd>& ad)
{
    ad->Destroy();
    std::erase(showing, ad);
}
