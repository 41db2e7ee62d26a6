/*
 * Flies a burst of coins from a node to a target while a gold label counts up. Fly stores the
 * amounts and the start point and prepares the coins; Update then advances `elapsed` and hands it
 * to Place, which works out the whole picture from that time alone. Because Place keeps no
 * progress of its own, the last frame can jump straight to the finished state. The coin nodes are
 * kept and used again by the next flight.
 */
#include "ui/widgets/CoinFlight.h"

#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "ui/widgets/UITools.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCountSteps = 1000;

float EaseOutCubic(float t)
{
    float u = 1 - t;
    return 1 - u * u * u;
}

} // namespace

// Time until the last coin lands: 10 coins with a stagger of 0.05 and a flight of 0.6 take 9 *
// 0.05 + 0.6 = 1.05 seconds.
float CoinFlight::Duration() const
{
    return stagger * float(std::max(coinCount - 1, 0)) + flightTime;
}

// Turns progress into a whole number of thousandths, so the amounts are scaled by BigDecimal
// arithmetic and not by a float. From 100 to 300 at half time, the easing gives 0.875, k is 875
// and the label shows 275. Both ends return the stored amounts directly, without rounding.
BigDecimal CoinFlight::ShownGold(float at) const
{
    float total = Duration();
    if (total <= 0 || at >= total)
        return toAmount;
    if (at <= 0)
        return fromAmount;
    int k = std::clamp(int(EaseOutCubic(at / total) * float(kCountSteps)), 0, kCountSteps);
    if (k >= kCountSteps)
        return toAmount;
    BigDecimal step = (toAmount - fromAmount) * BigDecimal(k) / BigDecimal(kCountSteps);
    return (fromAmount + step).GetIntPart();
}

engine::Vector2 CoinFlight::LocalCentre(engine::Node* n) const
{
    engine::Vector3 world = n->GetPosition();
    if (auto* rect = n->GetComponent<engine::RectTransform>()) {
        engine::Vector3 c[4];
        rect->GetWorldCorners(c);
        // Two opposite corners give the middle of the rectangle wherever its pivot sits.
        world = (c[0] + c[2]) * 0.5f;
    }
    engine::Vector3 local = GetNode()->InverseTransformPoint(world);
    return { local.x, local.y };
}

void CoinFlight::Fly(engine::Node* from, const BigDecimal& fromGold, const BigDecimal& toGold)
{
    // Returns before anything changes, so a call without a template, target or source leaves a
    // running flight and the counter as they were.
    if (!coinTemplate || !target || !from)
        return;
    coinTemplate->SetActive(false);
    if (counter)
        counter->SetActive(true);
    fromAmount = fromGold;
    toAmount = toGold;
    elapsed = 0;
    flying = true;
    start = LocalCentre(from);
    // Creates only the coins still lacking. After coinCount is lowered the extra ones stay in the
    // list, and Place keeps them hidden.
    while (int(coins.size()) < coinCount) {
        Coin c;
        c.node = engine::Ref<engine::Node>(engine::Instantiate(*coinTemplate, GetNode()));
        coins.push_back(c);
    }
    // A fixed scatter (golden-angle spiral): the burst looks random but draws
    // nothing from the shared generator, which the battles' seeds rely on.
    for (size_t i = 0; i < coins.size(); ++i) {
        float a = float(i) * 2.39996f;
        // The square root spreads the coins evenly over the disc instead of crowding its middle:
        // with 4 coins and a radius of 100, the first lies at about 35 and the last at about 94.
        float r = burstRadius * std::sqrt((float(i) + 0.5f) / float(std::max<size_t>(coins.size(), 1)));
        coins[i].burst = { std::cos(a) * r, std::sin(a) * r };
    }
    Place(0);
}

void CoinFlight::Place(float at)
{
    // Read again on each call, so the coins follow a target that moves during the flight.
    engine::Vector2 end = target ? LocalCentre(target.Get()) : start;
    for (size_t i = 0; i < coins.size(); ++i) {
        engine::Node* n = coins[i].node.Get();
        if (!n)
            continue;
        // Each coin runs on its own clock, starting `stagger` later than the one before; t is
        // below 0 before its launch and reaches 1 on landing. The lower bound avoids dividing by a
        // zero flightTime.
        float t = (at - stagger * float(i)) / std::max(flightTime, 1e-3f);
        bool inAir = int(i) < coinCount && t >= 0 && t < 1;
        if (n->ActiveSelf() != inAir)
            n->SetActive(inAir);
        if (!inAir)
            continue;
        // The first fifth scatters the coin from the start; then it arcs to
        // the target, speeding up as it goes (a quadratic curve whose middle
        // control point sits arcHeight above the straight line).
        engine::Vector2 p0 = start + coins[i].burst * EaseOutCubic(std::min(t / 0.2f, 1.0f));
        float u = t * t;
        engine::Vector2 mid = (p0 + end) * 0.5f + engine::Vector2 { 0, arcHeight };
        engine::Vector2 p = p0 * ((1 - u) * (1 - u)) + mid * (2 * u * (1 - u)) + end * (u * u);
        if (auto* rect = n->GetComponent<engine::RectTransform>())
            rect->SetAnchoredPosition(p);
        // Grows from 0.6 to full size over the first 15% of the flight, then shrinks towards 0.65
        // at the target.
        float s = t < 0.15f ? 0.6f + 0.4f * (t / 0.15f) : 1.0f - 0.35f * u;
        n->SetLocalScale({ s, s, 1 });
    }
    if (txtGold)
        UITools::SetGoldText(txtGold.Get(), ShownGold(at));
    // The counter swells a little while coins land in it.
    if (counter) {
        // The first coin lands at flightTime, so the swelling, at most 8%, starts there.
        float landing = at - flightTime;
        float pulse
            = landing > 0 && at < Duration() + 0.12f ? 1.0f + 0.08f * std::fabs(std::sin(landing * 20.0f)) : 1.0f;
        counter->SetLocalScale({ pulse, pulse, 1 });
    }
}

void CoinFlight::Update()
{
    if (!flying)
        return;
    elapsed += engine::Time::deltaTime;
    // The extra 0.12 seconds match the pulse window in Place, letting the counter finish swelling
    // after the last landing.
    if (elapsed >= Duration() + 0.12f) {
        flying = false;
        Place(Duration() + 1); // every coin landed, the exact amount shown
        if (counter)
            counter->SetLocalScale({ 1, 1, 1 });
        return;
    }
    Place(elapsed);
}

void CoinFlight::Register()
{
    engine::RegisterType<CoinFlight>("CoinFlight")
        .Field("coinTemplate", &CoinFlight::coinTemplate)
        .Field("counter", &CoinFlight::counter)
        .Field("target", &CoinFlight::target)
        .Field("txtGold", &CoinFlight::txtGold)
        .Field("coinCount", &CoinFlight::coinCount)
        .Field("stagger", &CoinFlight::stagger)
        .Field("flightTime", &CoinFlight::flightTime)
        .Field("arcHeight", &CoinFlight::arcHeight)
        .Field("burstRadius", &CoinFlight::burstRadius);
}
