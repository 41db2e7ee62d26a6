// The interface's feedback in the running game: the coins of a claim and the
// counting gold counter, and where the other feedback is drawn.
#include "PlayFixture.h"
#include "base/MathTool.h"
#include "battle/HPBarController.h"
#include "battle/HurtNumberController.h"
#include "engine/core/Random.h"
#include "field/ConfettiBurst.h"
#include "field/ConfettiManager.h"
#include "flow/GradeBadges.h"
#include "ui/framework/PageManager.h"
#include "ui/framework/RewardCanvas.h"
#include "ui/pages/BattlePage.h"
#include "ui/popups/FlyDragonPage.h"
#include "ui/popups/ISTip.h"
#include "ui/popups/OfflinePage.h"
#include "ui/widgets/CoinFlight.h"

#include <algorithm>
#include <cmath>

namespace {

using gamefixture::Save;

class InterfaceFeel : public PlayFixture {
protected:
    // Position of the canvas that draws `node` in the frame's canvas order
    // (bottom first); -1 when it is not drawn.
    static int DrawIndex(engine::Node* node)
    {
        auto* canvas = node ? node->GetComponentInParent<engine::Canvas>() : nullptr;
        if (!canvas)
            return -1;
        auto order = engine::Canvas::DrawOrder();
        auto it = std::find(order.begin(), order.end(), canvas->DrawRoot());
        return it == order.end() ? -1 : int(it - order.begin());
    }
};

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

// The victory confetti is thrown in front of the field (above the canvases
// of the soldiers' bars and numbers, which lie over the 3D field) and behind
// the battle page, so the gold badge of its top bar stays readable.
TEST_F(InterfaceFeel, VictoryConfettiFallsBetweenTheFieldAndTheTopBar)
{
    WriteSave(Save(3, "0", PlayFixture::ArmyOf({ { 12, 1008 } })));
    Start();
    TapBattle();
    Frames(2);
    WipeOut(Enemies());
    Frames(20);
    ConfettiManager* confetti = ConfettiManager::Instance();
    ASSERT_NE(confetti, nullptr);
    ConfettiBurst* burst = confetti->target.Get();
    ASSERT_NE(burst, nullptr);
    ASSERT_TRUE(burst->GetNode()->ActiveInHierarchy());
    EXPECT_GT(burst->LiveCount(), 100) << "the pieces are in the air";
    ASSERT_NE(BattlePage::I(), nullptr);
    engine::Node* gold = BattlePage::I()->txtGold.Get();
    ASSERT_TRUE(gold->ActiveInHierarchy());

    const int confettiAt = DrawIndex(burst->GetNode());
    ASSERT_GE(confettiAt, 0);
    EXPECT_LT(confettiAt, DrawIndex(gold)) << "confetti over the top bar's gold badge";
    for (engine::Node* field : { HPBarManager::I()->GetNode(), HurtNumberManager::I()->GetNode() }) {
        ASSERT_GE(DrawIndex(field), 0) << field->GetName();
        EXPECT_GT(confettiAt, DrawIndex(field)) << "confetti under " << field->GetName();
    }
    // Its own generator: the shared one the next battle is seeded from is untouched.
    const std::mt19937_64 before = engine::Random::Engine();
    confetti->Play();
    EXPECT_TRUE(engine::Random::Engine() == before);
}

// The failed-video notice lies clear of every button that asks for a video
// (and of the reward page's plain collect), fades in and out and is gone
// after its life time, as before.
TEST_F(InterfaceFeel, TheNoVideoNoticeCoversNoVideoButtonAndFadesOut)
{
    PlayerData::GameData save = Save(3, "0", PlayFixture::ArmyOf({ { 12, 1008 } }));
    save.meleeCount = save.remoteCount = 5; // past the free units: both prices above the gold
    WriteSave(save);
    Start();
    ISTip* tip = ISTip::Instance();
    ASSERT_NE(tip, nullptr);
    auto noticeRect = [&] {
        tip->Show();
        Frames(15); // faded in, at full size
        engine::Canvas::ForceUpdateCanvases();
        return engine::RectTransformUtility::ScreenRect(tip->GetNode()->GetComponent<engine::RectTransform>());
    };
    auto overlaps = [](engine::Rect a, engine::Rect b) {
        return a.x < b.XMax() && b.x < a.XMax() && a.y < b.YMax() && b.y < a.YMax();
    };
    auto expectClear = [&](engine::Node* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->ActiveInHierarchy()) << button->GetPath();
        engine::Rect notice = noticeRect();
        engine::Rect b = engine::RectTransformUtility::ScreenRect(button->GetComponent<engine::RectTransform>());
        EXPECT_FALSE(overlaps(notice, b)) << "the notice covers " << button->GetPath();
    };
    // Gold 0: the prepare page offers both kinds for a video.
    ASSERT_NE(PrepPage(), nullptr);
    expectClear(PrepPage()->GetChild("btns/btnMeleeFree"));
    expectClear(PrepPage()->GetChild("btns/btnRemoteFree"));
    OfflinePage* offline = PageManager::I()->OpenPage<OfflinePage>();
    Frames(20); // popped in
    expectClear(offline->GetChild("content/btnAdCollect"));
    engine::Destroy(offline->GetNode());
    FlyDragonPage* dragon = RewardCanvas::I()->OpenPage<FlyDragonPage>();
    Frames(20);
    expectClear(dragon->GetChild("content/btnAdCollect"));
    engine::Destroy(dragon->GetNode());
    Frames(2);

    FightTo(true);
    WaitForPlainButton();
    expectClear(Reward()->doubleRewardBtn->GetNode());
    expectClear(Reward()->rewardBtn->GetNode());

    // Fading: full in the middle of its life, part way near the end, gone after.
    tip->Show();
    Frames(60); // 1 s
    EXPECT_FLOAT_EQ(tip->Opacity(), 1.0f);
    Frames(50); // 1.83 s
    EXPECT_GT(tip->Opacity(), 0.0f);
    EXPECT_LT(tip->Opacity(), 1.0f);
    EXPECT_TRUE(tip->GetNode()->ActiveInHierarchy());
    Frames(11); // past 2 s
    EXPECT_FALSE(tip->GetNode()->ActiveInHierarchy());
}

// While preparing, each unit's badge shows its kind beside its grade: the
// sword mark over melee units, the bow mark over ranged ones.
TEST_F(InterfaceFeel, EachBadgeShowsTheUnitsKindAndGrade)
{
    WriteSave(Save(3, "0", PlayFixture::ArmyOf({ { 2, 2003 }, { 6, 2011 }, { 11, 1001 }, { 12, 1014 } })));
    Start();
    Frames(2);
    GradeBadges* badges = world->FindObjectOfType<GradeBadges>();
    ASSERT_NE(badges, nullptr);
    ASSERT_EQ(badges->ShownCount(), 4);
    int melee = 0, ranged = 0;
    for (UnitController* u : Players()->UnitControllers()) {
        SCOPED_TRACE(u->config.Id);
        engine::Node* badge = badges->BadgeOf(u);
        ASSERT_NE(badge, nullptr);
        ASSERT_TRUE(badge->ActiveInHierarchy());
        const bool isRanged = u->config.Id / 1000 == 2;
        engine::Node* sword = badge->Find("kindMelee");
        engine::Node* bow = badge->Find("kindRanged");
        ASSERT_NE(sword, nullptr);
        ASSERT_NE(bow, nullptr);
        EXPECT_EQ(sword->ActiveInHierarchy(), !isRanged);
        EXPECT_EQ(bow->ActiveInHierarchy(), isRanged);
        EXPECT_EQ(TextOf(badge->Find("txtGrade")), std::to_string(u->config.Id % 1000));
        (isRanged ? ranged : melee) += 1;
    }
    EXPECT_EQ(melee, 2);
    EXPECT_EQ(ranged, 2);
}

} // namespace
