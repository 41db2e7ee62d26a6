// The interface's feedback in the running game: the coins of a claim and the
// counting gold counter, and where the other feedback is drawn.
#include "PlayFixture.h"
#include "economy/core/MathTool.h"
#include "ui/CoinFlight.h"

namespace {

using gamefixture::Save;

class InterfaceFeel : public PlayFixture { };

// A plain claim on a gold beyond a double's precision: the stored gold
// changes at once, the counter counts up while the coins fly and ends on the
// exact gold text of the stored amount before the popup closes.
TEST_F(InterfaceFeel, TheCounterEndsOnTheStoredGoldWhenTheCoinsLand)
{
    WriteSave(Save(3, "0", PlayFixture::ArmyOf({ { 12, 1008 } })));
    Start();
    // 10^20 - 1 after the claim, shown "99AC": as a double it would round up
    // to 10^20 and show "100AC".
    const BigDecimal target("99999999999999999999");
    const BigDecimal before = target - PlayerData::GetCurReward(BigDecimal(1.0f));
    PlayerData::SetGold(before);
    FightTo(true);
    WaitForPlainButton();
    TapNode(Reward()->rewardBtn->GetNode());
    ASSERT_NE(Page<PopupPage>(), nullptr);
    CoinFlight* flight = Reward()->coinFlight.Get();
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(PlayerData::gold(), target) << "the stored gold changes at the claim";
    ASSERT_TRUE(flight->IsFlying());
    EXPECT_TRUE(flight->counter->ActiveInHierarchy());
    engine::Node* text = flight->txtGold.Get();
    ASSERT_TRUE(FramesUntil([&] { return !flight->IsFlying(); }, 120)) << "the flight never ends";
    EXPECT_NE(Page<PopupPage>(), nullptr) << "the coins land while the popup is open";
    EXPECT_EQ(TextOf(text), MathTool::GetGameGoldText(target));
    EXPECT_EQ(TextOf(text), MathTool::GetGameGoldText(PlayerData::gold()));

    // Every step of the count is exact decimal arithmetic: from the old gold,
    // never down, never past the new gold, and the new gold at the end.
    EXPECT_EQ(flight->ShownGold(0), before);
    BigDecimal last = before;
    for (int i = 1; i <= 100; ++i) {
        BigDecimal shown = flight->ShownGold(flight->Duration() * float(i) / 100);
        EXPECT_GE(shown, last) << i;
        EXPECT_LE(shown, target) << i;
        last = shown;
    }
    EXPECT_EQ(last, target);
}

} // namespace
