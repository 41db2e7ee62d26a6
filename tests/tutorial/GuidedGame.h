#pragma once
// The whole game headless (tests/flow/GameFixture.h) with what the guide
// tests look at: the prepare page, the guide's cloned buttons, the finger,
// the tip, the arrows, and a helper that plays a battle out and claims its
// reward through the pointer.
#include "tests/flow/GameFixture.h"
#include "tutorial/GuideFinger.h"
#include "tutorial/GuideTip.h"
#include "ui/framework/AnimationPage.h"
#include "ui/pages/BattlePage.h"
#include "ui/pages/PreparePage.h"
#include "ui/pages/RewardPage.h"
#include "ui/popups/OfflinePage.h"
#include "ui/popups/UnitUnlockPage.h"

class GuidedGame : public GameFixture {
protected:
    PreparePage* Prepare() { return Page<PreparePage>(); }
    // The guide's stand-in for a page button: the page's last child, active.
    engine::Node* Clone(const std::string& name)
    {
        PreparePage* page = Prepare();
        if (!page)
            return nullptr;
        engine::Node* n = page->GetNode();
        engine::Node* last = n->ChildCount() ? n->GetChild(n->ChildCount() - 1) : nullptr;
        const bool own = last == page->btnBattle.Get() || last == page->btnRemote.Get() || last == page->btnMelee.Get();
        return last && !own && last->GetName() == name && last->ActiveInHierarchy() ? last : nullptr;
    }
    engine::Node* Finger() { return GuideFinger::Instance() ? GuideFinger::Instance()->GetNode() : nullptr; }
    bool FingerShown() { return Finger() && Finger()->ActiveInHierarchy(); }
    // The visible tip's name; empty when the panel is hidden or shows none.
    std::string ShownTip()
    {
        GuideTip* tip = GuideTip::I();
        if (!tip || !tip->GetNode()->ActiveInHierarchy())
            return "";
        for (int i = 0; i < tip->GetNode()->ChildCount(); ++i)
            if (tip->GetNode()->GetChild(i)->ActiveSelf())
                return tip->GetNode()->GetChild(i)->GetName();
        return "";
    }
    void ExpectFingerAtLowerRightOf(engine::Node* widget)
    {
        ASSERT_TRUE(FingerShown());
        engine::Vector3 corners[4];
        widget->GetComponent<engine::RectTransform>()->GetWorldCorners(corners);
        engine::Vector3 f = Finger()->GetPosition();
        EXPECT_NEAR(f.x, corners[3].x, 0.5f);
        EXPECT_NEAR(f.y, corners[3].y, 0.5f);
    }
    engine::Node* Arrow(const char* name) { return world->FindNodeByName(name); }
    bool Shown(engine::Node* n) { return n && n->ActiveInHierarchy(); }

    // Waits for the battle's end, claims the plain reward and waits for the
    // next prepare phase. Returns the battle's damage share.
    float PlayOutBattleAndClaim()
    {
        EXPECT_TRUE(FramesUntil([&] { return Page<BattlePage>() != nullptr; }, 30));
        EXPECT_TRUE(FramesUntil([&] { return Page<RewardPage>() != nullptr; }, 60 * 90));
        // The plain claim appears after the page's delay.
        if (RewardPage* r = Page<RewardPage>())
            Frames(static_cast<int>(r->delayTime * 60) + 5);
        EXPECT_TRUE(FramesUntil(
            [&] {
                RewardPage* r = Page<RewardPage>();
                return r && r->rewardBtn && r->rewardBtn->GetNode()->ActiveInHierarchy();
            },
            60 * 5));
        const float share = Controller()->damageProportion();
        RewardPage* reward = Page<RewardPage>();
        if (!reward)
            return share;
        TapNode(reward->rewardBtn->GetNode());
        // The interstitial's countdown runs on the ad overlay's clock, which
        // the window's host advances; here the frames do.
        for (int i = 0; i < 60 * 10 && !Prepare(); ++i) {
            engine::ads::MobileAds::Tick(Dt);
            Frame();
        }
        EXPECT_NE(Prepare(), nullptr) << "no prepare phase after the reward";
        // The level's opening transition covers the screen until it has played.
        EXPECT_TRUE(FramesUntil([&] { return Page<AnimationPage>() == nullptr; }, 60 * 5));
        return share;
    }
    void ExpectAllBuyButtonsHidden()
    {
        PreparePage* p = Prepare();
        ASSERT_NE(p, nullptr);
        for (engine::Node* b : { p->btnRemote.Get(), p->btnRemoteFree.Get(), p->btnMelee.Get(), p->btnMeleeFree.Get() })
            EXPECT_FALSE(b->ActiveSelf()) << b->GetPath();
    }
    // Level 1's first phase: only the cloned battle button, pointed at and explained.
    void ExpectFirstPhaseOfLevelOne()
    {
        ASSERT_EQ(PlayerData::level(), 1);
        EXPECT_TRUE(Controller()->isGuide());
        EXPECT_FALSE(Controller()->FSMDrag()->IsEnabled());
        ExpectAllBuyButtonsHidden();
        EXPECT_FALSE(Prepare()->btnBattle->ActiveSelf());
        engine::Node* clone = Clone("btnBattle");
        ASSERT_NE(clone, nullptr);
        ExpectFingerAtLowerRightOf(clone);
        EXPECT_EQ(ShownTip(), "StartBattle");
        EXPECT_EQ(Army(), (std::vector<int> { 0, 0, 1001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
        EXPECT_EQ(Page<OfflinePage>(), nullptr);
    }
};
