#pragma once
// CoinFlight: a burst of coins that flies from where gold was won to a gold
// counter, while the counter's text counts up from the old amount to the new
// one. Display only: the stored gold has already changed when Fly is called.
//
// Lives on a page node that draws above the popups (a nested canvas with its
// own sorting, taking no pointer events), so the coins and the counter stay
// bright over a popup's dimmed field. Template values: `coinTemplate` (a
// hidden node with an Image, cloned `coinCount` times below this node, clones
// kept for later flights), `counter` (the counter's node, hidden until the
// first flight), `target` (the node the coins fly into, the counter's coin),
// `txtGold` (the counter's text label).
//
// Timing, in seconds of game time: coin i leaves `stagger` x i after the
// start and takes `flightTime`; the count runs from the start to the moment
// the last coin lands (Duration()), eased out, and then shows exactly the
// gold text of the new amount. Coins rise `arcHeight` canvas units above the
// straight line between start and target; the burst scatters them up to
// `burstRadius` canvas units around the start first.
//
// The count is exact on big amounts: each shown value is
// old + (new - old) x k / 1000 in decimal arithmetic (k = 0 ... 1000), cut
// to whole gold, so no step goes through a double.
#include "base/BigDecimal.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class Node;
}

class CoinFlight : public engine::Component {
public:
    engine::Ref<engine::Node> coinTemplate;
    engine::Ref<engine::Node> counter;
    engine::Ref<engine::Node> target;
    engine::Ref<engine::Node> txtGold; // text label
    int coinCount = 12;
    float stagger = 0.04f;
    float flightTime = 0.6f;
    float arcHeight = 260;
    float burstRadius = 90;

    // Shows the counter at `fromGold` and sends the coins from the centre of
    // `from` (any node under the same root canvas) to `target`. A flight
    // already under way is replaced by the new one.
    void Fly(engine::Node* from, const BigDecimal& fromGold, const BigDecimal& toGold);
    bool IsFlying() const { return flying; }
    // Seconds from Fly until the last coin lands and the count ends.
    float Duration() const;
    // The amount the counter shows `elapsed` seconds into a flight.
    BigDecimal ShownGold(float elapsed) const;

    void Update() override;
    static void Register();

private:
    struct Coin {
        engine::Ref<engine::Node> node;
        engine::Vector2 burst; // scatter offset from the start, canvas units
    };
    // A node's rectangle centre in this node's local space (canvas units).
    engine::Vector2 LocalCentre(engine::Node* node) const;
    void Place(float elapsed);
    std::vector<Coin> coins;
    engine::Vector2 start;
    BigDecimal fromAmount;
    BigDecimal toAmount;
    float elapsed = 0;
    bool flying = false;
};
