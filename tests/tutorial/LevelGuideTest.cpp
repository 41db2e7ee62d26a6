// Level guide steps against a probe page: the chain of steps, the cloned
// button with the finger and the tip, and steps that cannot run.
#include "tutorial/LevelGuide.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "tests/engine/ui/UiTestFixture.h"
#include "tutorial/GuideFinger.h"
#include "tutorial/GuideTip.h"
#include "tutorial/TutorialTypes.h"
#include "ui/framework/GameControllerApi.h"

using namespace engine;

namespace {

// SendMessage steps look this component up by its registered name, so `hits` counts how many such
// steps have really run.
struct GuideProbePage : Component {
    int hits = 0;
    void Hit() { ++hits; }
};

// Each test gets a fresh guide with an empty step list, plus a page, a tip panel and a finger side
// by side under one canvas.
struct LevelGuideTest : UiFixture {
    Canvas* canvas = nullptr;
    GuideProbePage* page = nullptr;
    Button* btn = nullptr;
    Node* finger = nullptr;
    Node* tip = nullptr;
    int originalClicks = 0;
    std::shared_ptr<LevelGuide> guide = std::make_shared<LevelGuide>();

    LevelGuideTest()
    {
        // The types must be registered before a guide runs, because the steps name their page and
        // method as strings. "Hit" is the one method registered for the probe, which lets a test
        // ask for another name and see the step skipped.
        RegisterTutorialTypes();
        RegisterType<GuideProbePage>("GuideProbePage").Method("Hit", &GuideProbePage::Hit);
        canvas = MakeCanvas("Canvas");
        Node* pageNode = MakeRect(canvas->GetNode(), "page", { 0, 0 }, { 1080, 1920 })->GetNode();
        page = pageNode->AddComponent<GuideProbePage>();
        // The positions add up from the page's centre at (540, 960): the row is 600 lower, at y
        // 360, and the button 200 to the right, at x 740.
        Node* row = MakeRect(pageNode, "btns", { 0, -600 }, { 800, 200 })->GetNode();
        btn = MakeButton(row, "btn", { 200, 0 }, { 300, 120 }); // centred at (740, 360) on screen
        btn->onClick.AddListener([this] { ++originalClicks; });
        // Added after the button row so that the page has an ordinary last child; Clone() then
        // returns null until a guide appends its own button.
        MakeRect(pageNode, "other", { 0, 600 }, { 100, 100 });

        tip = MakeRect(canvas->GetNode(), "GuideTip", { 0, 300 }, { 800, 120 })->GetNode();
        tip->AddComponent<GuideTip>();
        // Two tips are there so that a test can tell the asked one from the other. The panel
        // starts hidden, so a step has to switch it on.
        MakeRect(tip, "Tip1", { 0, 0 }, { 800, 120 });
        MakeRect(tip, "Tip2", { 0, 0 }, { 800, 120 });
        tip->SetActive(false);
        finger = MakeRect(canvas->GetNode(), "GuideFinger", { 0, 0 }, { 80, 80 })->GetNode();
        finger->AddComponent<GuideFinger>();
    }
    // With `next` true the chain runs straight on to the following step.
    GuideData Hit(bool next) { return GuideData::SendMessage("GuideProbePage", "Hit", next); }
    // The page's own button sits inside "btns", so a last child of the page named "btn" can only
    // be the guide's copy.
    Node* Clone() const
    {
        Node* last = page->GetNode()->GetChild(page->GetNode()->ChildCount() - 1);
        return last->GetName() == "btn" ? last : nullptr;
    }
};

TEST_F(LevelGuideTest, StepsRunInAChainUntilAButtonWithoutStraightNextIsPressed)
{
    // The first step counts a hit and runs on; the button step then leaves the list as soon as it
    // is shown, not when it is pressed, so one step remains. Its false flag holds that last step
    // back until Execute is called again.
    guide->guideDatas = { Hit(true), GuideData::Button("GuideProbePage", "btns/btn", "Tip2", false), Hit(true) };
    guide->Execute();
    EXPECT_EQ(page->hits, 1);
    EXPECT_EQ(guide->guideDatas.size(), 1u);

    // The page's button is hidden; a clone stands in its place as the page's last child.
    EXPECT_FALSE(btn->GetNode()->ActiveSelf());
    Node* clone = Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->ActiveInHierarchy());
    EXPECT_EQ(clone->GetPosition(), (Vector3 { 740, 360, 0 }));
    EXPECT_EQ(clone->GetComponent<RectTransform>()->Size(), (Vector2 { 300, 120 }));
    // The finger at the clone's lower right corner, the asked tip alone.
    EXPECT_TRUE(finger->ActiveSelf());
    // The button is 300 by 120, so its lower right corner lies 150 right of and 60 below the
    // centre.
    EXPECT_EQ(finger->GetPosition(), (Vector3 { 740 + 150, 360 - 60, 0 }));
    EXPECT_TRUE(tip->ActiveSelf());
    EXPECT_FALSE(tip->Find("Tip1")->ActiveSelf());
    EXPECT_TRUE(tip->Find("Tip2")->ActiveSelf());

    // A tap elsewhere does nothing; a tap on the clone runs the page's button.
    TapAt({ 100, 100 });
    // The button spans x 590 to 890 and y 300 to 420, so (100, 100) misses it.
    EXPECT_EQ(originalClicks, 0);
    TapAt({ 740, 360 });
    EXPECT_EQ(originalClicks, 1);
    EXPECT_EQ(Clone(), nullptr) << "the clone is destroyed at once";
    EXPECT_FALSE(finger->ActiveSelf());
    EXPECT_FALSE(tip->ActiveSelf());
    EXPECT_EQ(page->hits, 1) << "the chain ends with that button";
    EXPECT_FALSE(btn->GetNode()->ActiveSelf()) << "the page shows its button again itself";

    // The next call (the next prepare phase) goes on with the rest; an empty guide does nothing.
    guide->Execute();
    EXPECT_EQ(page->hits, 2);
    guide->Execute();
    EXPECT_EQ(page->hits, 2);
}

TEST_F(LevelGuideTest, AButtonStepWithoutTipStillPointsTheFinger)
{
    // Straight next is set here, so the single tap below must both run the page's button and start
    // the following step, without a second Execute.
    guide->guideDatas = { GuideData::Button("GuideProbePage", "btns/btn", "", true), Hit(true) };
    guide->Execute();
    EXPECT_FALSE(tip->ActiveSelf());
    EXPECT_TRUE(finger->ActiveSelf());
    TapAt({ 740, 360 });
    EXPECT_EQ(originalClicks, 1);
    EXPECT_EQ(page->hits, 1) << "straight next: the following step ran after the press";
}

TEST_F(LevelGuideTest, StepsThatCannotRunAreLoggedByNameAndSkipped)
{
    // The capture has to exist before Execute, or the skip messages would be missed. Each of the
    // first five steps fails on a different lookup or kind of step, and the final Hit proves that
    // the chain got past them all.
    LogCapture log;
    guide->guideDatas = {
        GuideData::SendMessage("NoSuchPage", "Hit", true),
        GuideData::SendMessage("GuideProbePage", "NoSuchOperation", true),
        GuideData::Button("GuideProbePage", "btns/missing", "Tip1", true),
        GuideData::Button("NoSuchPage", "btn", "", true),
        GuideData::DragUnit(2, 12, "Tip1", true), // no controller in this test
        Hit(true),
    };
    guide->Execute();
    EXPECT_EQ(page->hits, 1);
    EXPECT_TRUE(guide->guideDatas.empty());
    EXPECT_TRUE(log.Contains("Guide step SendMessage NoSuchPage.Hit skipped: no active component 'NoSuchPage'"));
    EXPECT_TRUE(log.Contains("Guide step SendMessage GuideProbePage.NoSuchOperation skipped"));
    EXPECT_TRUE(log.Contains("Guide step Button GuideProbePage/btns/missing skipped"));
    EXPECT_TRUE(log.Contains("Guide step Button NoSuchPage/btn skipped"));
    EXPECT_TRUE(log.Contains("Guide step DragUnit cell 2 to cell 12 skipped: no game controller"));
    // A skipped step must leave no trace: the button is not hidden, and neither tip nor finger is
    // left showing.
    EXPECT_TRUE(btn->GetNode()->ActiveSelf());
    EXPECT_FALSE(tip->ActiveSelf());
    EXPECT_FALSE(finger->ActiveSelf());
}

TEST_F(LevelGuideTest, InactiveComponentsAreNotFound)
{
    page->GetNode()->SetActive(false);
    EXPECT_EQ(LevelGuide::FindActiveComponent("GuideProbePage"), nullptr);
    page->GetNode()->SetActive(true);
    EXPECT_EQ(LevelGuide::FindActiveComponent("GuideProbePage"), page);
    // No frame runs between Destroy and the search, so the search itself has to pass over a node
    // that is already on its way out. `page` must not be used after this.
    Destroy(page->GetNode());
    EXPECT_EQ(LevelGuide::FindActiveComponent("GuideProbePage"), nullptr) << "a page going away this frame";
}

} // namespace
