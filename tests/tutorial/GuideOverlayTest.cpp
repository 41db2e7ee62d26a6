// The tutorial overlay: the tip panel, the finger and the mask with its hole.
#include "engine/ui/UiCollector.h"
#include "tests/engine/ui/UiTestFixture.h"
#include "tutorial/GuideFinger.h"
#include "tutorial/GuideMask.h"
#include "tutorial/GuideTip.h"
#include "tutorial/TutorialTypes.h"

using namespace engine;

namespace {

struct GuideOverlayTest : UiFixture {
    Canvas* canvas = nullptr;
    GuideOverlayTest()
    {
        RegisterTutorialTypes();
        canvas = MakeCanvas("Canvas");
    }
    // Anchors in opposite corners with zero size and offset stretch the rect over its whole
    // parent, so on this canvas it measures 1080 x 1920.
    RectTransform* FullScreen(Node* parent, const std::string& name)
    {
        RectTransform* rt = MakeRect(parent, name, { 0, 0 }, { 0, 0 });
        rt->SetAnchorMin({ 0, 0 });
        rt->SetAnchorMax({ 1, 1 });
        return rt;
    }
    GuideMask* MakeMask()
    {
        RectTransform* rt = FullScreen(canvas->GetNode(), "mask");
        auto* mask = rt->GetNode()->AddComponent<GuideMask>();
        // The colour doubles as a marker: the hole test finds the mask's quads in the draw list by
        // it.
        mask->color = Color { 0, 0, 0, 0.6f };
        return mask;
    }
};

void ExpectRect(Rect actual, Rect expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}

TEST_F(GuideOverlayTest, TipShowsOnlyTheNamedChild)
{
    Node* panel = MakeRect(canvas->GetNode(), "GuideTip", { 0, 0 }, { 600, 200 })->GetNode();
    auto* tip = panel->AddComponent<GuideTip>();
    // The children are created in this order, so index i means the same child in names, in visible
    // and in GetChild(i).
    const char* names[] = { "StartBattle", "DragTowardsHere", "DragToMerge" };
    for (const char* n : names)
        MakeRect(panel, n, { 0, 0 }, { 600, 200 });
    ASSERT_EQ(GuideTip::I(), tip);

    struct Case {
        const char* tip;
        bool visible[3];
    } cases[] = {
        { "DragToMerge", { false, false, true } },
        { "StartBattle", { true, false, false } },
        { "dragtomerge", { false, false, false } }, // exact names only
        { "", { false, false, false } },
    };
    // The cases share one panel, so each also checks that the child shown by the case before is
    // switched off again. The panel itself stays active even when no name matches.
    for (const Case& c : cases) {
        tip->Tip(c.tip);
        EXPECT_TRUE(panel->ActiveSelf()) << c.tip;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(panel->GetChild(i)->ActiveSelf(), c.visible[i]) << c.tip << " child " << names[i];
    }
    tip->Hide();
    EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(GuideOverlayTest, FingerHidesWhenItWakesAndPointsAtTheLowerRightCorner)
{
    Node* fingerNode = MakeRect(canvas->GetNode(), "GuideFinger", { 0, 0 }, { 120, 120 })->GetNode();
    auto* finger = fingerNode->AddComponent<GuideFinger>();
    EXPECT_EQ(GuideFinger::Instance(), finger);
    // Adding the component is enough to hide the node, yet Instance() still finds the finger, so
    // callers can reach it to show it.
    EXPECT_FALSE(fingerNode->ActiveSelf());

    // A 300 x 120 button centred 400 px below the screen centre.
    RectTransform* target = MakeRect(canvas->GetNode(), "btn", { 0, -400 }, { 300, 120 });
    finger->Show(target);
    EXPECT_TRUE(fingerNode->ActiveSelf());
    Vector3 p = fingerNode->GetPosition();
    // Half the button's size is added to the right and taken off below: 540 + 150 = 690 and 960 -
    // 400 - 60 = 500.
    EXPECT_FLOAT_EQ(p.x, 540 + 150);
    EXPECT_FLOAT_EQ(p.y, 960 - 400 - 60);
    finger->Hide();
    EXPECT_FALSE(fingerNode->ActiveSelf());
    world->DestroyImmediate(fingerNode);
    // The static pointer has to be cleared with the component, or later callers would get a
    // destroyed finger.
    EXPECT_EQ(GuideFinger::Instance(), nullptr);
}

TEST_F(GuideOverlayTest, FingerOverAWorldPointSitsOnItsScreenPoint)
{
    Node* camNode = world->CreateNode("Camera");
    camNode->SetTag("MainCamera");
    auto* cam = camNode->AddComponent<Camera>();
    Node* fingerNode = MakeRect(canvas->GetNode(), "GuideFinger", { 0, 0 }, { 120, 120 })->GetNode();
    auto* finger = fingerNode->AddComponent<GuideFinger>();
    Node* target = world->CreateNode("Unit");
    target->SetPosition({ -2, 3, 12 });

    finger->Show(target);
    EXPECT_TRUE(fingerNode->ActiveSelf());
    // Beside the point: one unit to the right and one down in the world.
    const Vector3 screen = cam->WorldToScreenPoint({ -1, 2, 12 });
    const Vector3 at = fingerNode->GetPosition();
    // Both sides come out of floating-point projection, so they are compared within a thousandth
    // of a pixel.
    EXPECT_NEAR(at.x, screen.x, 1e-3f);
    EXPECT_NEAR(at.y, screen.y, 1e-3f);
}

TEST_F(GuideOverlayTest, HoleFollowsTheTargetAndItsOffsets)
{
    GuideMask* mask = MakeMask();
    Node* box = MakeRect(mask->GetNode(), "tipBox", { 0, 0 }, { 10, 10 })->GetNode();
    mask->tipBox = Ref<Node>(box);
    // World position (540, 960) on a 1080 x 1920 screen, local rect (-100, -50, 200, 100).
    Node* target = MakeRect(canvas->GetNode(), "target", { 0, 0 }, { 200, 100 })->GetNode();
    ASSERT_FLOAT_EQ(target->GetPosition().x, 540);
    ASSERT_FLOAT_EQ(target->GetPosition().y, 960);

    mask->SetTarget(target);
    // The rect is in the mask's local space, whose origin is the screen centre. The target sits
    // right there, so its 200 x 100 spreads evenly around zero.
    ExpectRect(mask->targetRect, { -100, -50, 200, 100 });
    ExpectRect(mask->maskRect, { -540, -960, 1080, 1920 });

    // Both offsets push the hole outwards. The lower left corner moves from (-100, -50) to (-110,
    // -60) and the upper right from (100, 50) to (120, 70), which gives 230 x 130.
    mask->minOffset = { 10, 10 };
    mask->maxOffset = { 20, 20 };
    mask->SetTarget(target);
    ExpectRect(mask->targetRect, { -110, -60, 230, 130 });
    // The hole as drawn and the tip box follow once the frame is over.
    ExpectRect(mask->curTargetRect, mask->maskRect);
    // A single frame must bring the drawn hole all the way from the full mask rect to the target.
    Frame();
    ExpectRect(mask->curTargetRect, { -110, -60, 230, 130 });
    auto* boxRect = box->GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(boxRect->Size().x, 230);
    EXPECT_FLOAT_EQ(boxRect->Size().y, 130);
    // The box is placed by the lower left corner of the hole, not by its centre.
    EXPECT_FLOAT_EQ(boxRect->GetAnchoredPosition().x, -110);
    EXPECT_FLOAT_EQ(boxRect->GetAnchoredPosition().y, -60);

    // Four quads around the hole: left and right full height, bottom and top hole-wide.
    VertexHelper vh;
    mask->Rebuild(vh);
    ASSERT_EQ(vh.CurrentVertCount(), 16);
    ASSERT_EQ(vh.CurrentIndexCount(), 24);
    // The widths 430 + 230 + 420 make 1080 and the heights 900 + 130 + 890 make 1920. The quads
    // therefore leave no gap and don't overlap, which would show as a darker strip because the
    // colour is translucent.
    const Rect quads[4]
        = { { -540, -960, 430, 1920 }, { 120, -960, 420, 1920 }, { -110, -960, 230, 900 }, { -110, 70, 230, 890 } };
    for (int q = 0; q < 4; ++q) {
        const auto& v = vh.vertices;
        const Rect& r = quads[q];
        const int b = q * 4;
        EXPECT_EQ(v[b].position, (Vector3 { r.x, r.y, 0 })) << "quad " << q;
        EXPECT_EQ(v[b + 1].position, (Vector3 { r.x, r.YMax(), 0 })) << "quad " << q;
        EXPECT_EQ(v[b + 2].position, (Vector3 { r.XMax(), r.YMax(), 0 })) << "quad " << q;
        EXPECT_EQ(v[b + 3].position, (Vector3 { r.XMax(), r.y, 0 })) << "quad " << q;
        EXPECT_EQ(v[b].color, mask->color);
        EXPECT_EQ(v[b].uv, (Vector2 { 0, 0 }));
        // Two triangles share the diagonal from the lower left to the upper right corner. Quads
        // share no vertices, so quad q starts at vertex q * 4 and index q * 6.
        const int want[6] = { b, b + 1, b + 2, b + 2, b + 3, b };
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(vh.indices[size_t(q * 6 + i)], want[i]) << "quad " << q;
    }

    // What the player sees: the shade drawn as four screen quads.
    DrawList list;
    UiCollector::Collect(list);
    ASSERT_EQ(list.Canvases().size(), 1u);
    int shadeQuads = 0;
    // Counted by colour, so quads of other colours on the canvas don't matter.
    for (const auto& quad : list.Canvases()[0].quads)
        shadeQuads += quad.color == mask->color;
    EXPECT_EQ(shadeQuads, 4);
}

TEST_F(GuideOverlayTest, WithoutATargetTheMaskDrawsNothingAndBlocksNothing)
{
    GuideMask* mask = MakeMask();
    Button* below = MakeButton(canvas->GetNode(), "below", { 0, 0 });
    // The button was created after the mask and would lie on top of it, where a tap reaches it
    // whatever the mask does. As first sibling it lies underneath, so the click has to pass
    // through the mask.
    below->GetNode()->SetAsFirstSibling();
    int clicks = 0;
    below->onClick.AddListener([&] { ++clicks; });
    VertexHelper vh;
    mask->Rebuild(vh);
    EXPECT_EQ(vh.CurrentVertCount(), 0);
    TapAt({ 540, 960 });
    EXPECT_EQ(clicks, 1);

    mask->Close();
    EXPECT_FALSE(mask->GetNode()->ActiveSelf());
    EXPECT_EQ(mask->targetArea.Get(), nullptr);
}

TEST_F(GuideOverlayTest, TouchesReachTheTargetThroughTheHoleOnly)
{
    Button* inHole = MakeButton(canvas->GetNode(), "inHole", { 0, -400 }, { 200, 100 });
    Button* covered = MakeButton(canvas->GetNode(), "covered", { 0, 400 }, { 200, 100 });
    int holeClicks = 0, coveredClicks = 0;
    inHole->onClick.AddListener([&] { ++holeClicks; });
    covered->onClick.AddListener([&] { ++coveredClicks; });
    GuideMask* mask = MakeMask(); // last sibling: on top of both buttons
    mask->SetTarget(inHole->GetNode());
    // The drawn hole catches up with the target only when a frame runs, so the taps come after
    // one.
    Frame();

    // The buttons' centres on screen are 960 - 400 = 560 for the one in the hole and 960 + 400 =
    // 1360 for the covered one.
    TapAt({ 540, 560 });
    EXPECT_EQ(holeClicks, 1);
    TapAt({ 540, 1360 });
    EXPECT_EQ(coveredClicks, 0);
    TapAt({ 100, 100 }); // plain shade
    EXPECT_EQ(holeClicks + coveredClicks, 1);

    mask->Close();
    // The same tap that was swallowed before now lands, which shows that the mask had stopped it
    // and not a wrong position.
    TapAt({ 540, 1360 });
    EXPECT_EQ(coveredClicks, 1);
}

} // namespace
