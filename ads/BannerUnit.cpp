/*
 * Loads banner views in the background and rotates them on screen by a timer. SDK events become
 * closures on the action queue, and Update runs one of them per frame, so caches, loading and the
 * flags change on the main thread only. A view moves from loading to caches to curBanner, and
 * whichever of these holds it when the unit is destroyed has it destroyed too.
 */
#include "ads/BannerUnit.h"

#include "analytics/AFSender.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

using engine::ads::AdError;
using engine::ads::AdValue;
using engine::ads::BannerView;

BannerUnit::BannerUnit(std::string id, engine::ads::AdSize adSize, engine::ads::AdPosition position, float refreshTime)
    : id(std::move(id))
    , adSize(adSize)
    , position(position)
    , refreshTime(refreshTime)
{
}

BannerUnit::~BannerUnit()
{
    for (auto& b : caches)
        b->Destroy();
    if (curBanner)
        curBanner->Destroy();
    if (loading)
        loading->Destroy();
}

void BannerUnit::Update()
{
    // A request in progress is not in caches, but isLoading blocks a second one, so the stock
    // cannot pass maxCount.
    if (static_cast<std::int32_t>(caches.size()) < maxCount)
        TryLoad();
    actions->RunOne("BannerUnit");
    if (!curBanner) {
        Show();
        return;
    }
    curTime += engine::Time::deltaTime;
    if (curTime > refreshTime) {
        // Subtracting keeps the overshoot: at 10.3 of 10 seconds, 0.3 is carried over and the next
        // refresh comes after about 9.7.
        curTime -= refreshTime;
        Show();
    }
}

void BannerUnit::TryLoad()
{
    // The call that brings the pause to 0 or below still returns; the following one may load.
    if (curCDTime > 0) {
        curCDTime -= engine::Time::deltaTime;
        return;
    }
    if (isLoading)
        return;
    isLoading = true;
    auto view = std::make_shared<BannerView>(id, adSize, position);
    view->Hide();
    loading = view;
    // Weak pointers keep the handlers from prolonging the life of the queue or the view. Until the
    // answer is processed, `loading` is what keeps the view alive.
    std::weak_ptr<ActionQueue> queue = actions;
    std::weak_ptr<BannerView> weak = view;
    view->OnAdPaid().Subscribe([queue](const AdValue& value) {
        if (auto q = queue.lock())
            q->Enqueue([value] { AFSender::sendRevenueEvent("banner", static_cast<double>(value.value)); });
    });
    view->OnAdLoaded().Subscribe([this, queue, weak] {
        auto q = queue.lock();
        auto v = weak.lock();
        if (!q || !v)
            return;
        // Capturing `this` relies on the closure being run only by RunOne inside this unit's
        // Update.
        q->Enqueue([this, v] {
            if (loading == v)
                loading.reset();
            v->Hide();
            caches.push_back(v);
            isLoading = false;
        });
    });
    view->OnAdFailedToLoad().Subscribe([this, queue, weak](const AdError& error) {
        auto q = queue.lock();
        auto v = weak.lock();
        if (!q || !v)
            return;
        q->Enqueue([this, v, error] {
            if (loading == v)
                loading.reset();
            curCDTime = loadCD;
            isLoading = false;
            v->Destroy();
            engine::Log("Banner 加载失败:" + error.ToString());
        });
    });
    view->LoadAd(engine::ads::AdRequest {});
}

// With nothing cached, curBanner keeps pointing to the destroyed view. Update therefore stays on
// the refresh timer instead of calling Show every frame.
void BannerUnit::Show()
{
    if (curBanner)
        curBanner->Destroy();
    if (caches.empty())
        return;
    curBanner = caches.front();
    caches.erase(caches.begin());
    curBanner->Show();
}
