/*
 * Checks how rects are placed: scaling a canvas to the screen, anchors and pivots, moves of a
 * node, conversion of screen points, and the grid and row layout groups. Expected values are
 * screen pixels with y pointing up, worked out from canvas units times the scale factor. Layout is
 * brought up to date by a pass over the canvases, which tests force after they change the screen
 * size or add layout groups.
 */
#include "UiTestFixture.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransformUtility.h"

using namespace engine;

namespace {

// Allows a thousandth of a pixel of difference for float rounding.
void ExpectRect(Rect actual, Rect expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

using LayoutTest = UiFixture;

TEST_F(LayoutTest, ScalerFollowsWidthOrHeightOfTheReferenceResolution)
{
    // Used without a canvas; its default reference resolution gives a factor of 1 at 1080 x 1920.
    CanvasScaler s;
    struct Case {
        int w, h;
        // Match 0 follows the width and 1 the height. At 1080 x 960 the two ratios are 1 and 0.5,
        // and a match of 0.5 gives their geometric mean, sqrt(0.5) = 0.7071, not the average 0.75.
        float match, factor;
    } cases[] = {
        { 1080, 1920, 0, 1 },
        { 540, 960, 0, 0.5f },
        { 540, 960, 1, 0.5f },
        { 1080, 960, 0, 1 },
        { 1080, 960, 1, 0.5f },
        { 1080, 960, 0.5f, 0.70710678f },
    };
    for (auto& c : cases) {
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.ComputeScaleFactor(c.w, c.h), c.factor, 1e-4f) << c.w << "x" << c.h << " match " << c.match;
    }
    s.uiScaleMode = ScaleMode::ConstantPixelSize;
    s.scaleFactor = 2;
    // In this mode the screen size has no say: the fixed factor comes back as it is.
    EXPECT_FLOAT_EQ(s.ComputeScaleFactor(540, 960), 2);
}

TEST_F(LayoutTest, RootCanvasCoversTheScreenInCanvasUnits)
{
    Display::width = 540;
    Display::height = 960;
    Canvas* canvas = MakeCanvas("Canvas");
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
    // The size in units is the screen divided by the factor: 540 / 0.5 = 1080.
    EXPECT_EQ(canvas->Rect()->Size(), (Vector2 { 1080, 1920 }));
    ExpectRect(RectTransformUtility::ScreenRect(canvas->Rect()), { 0, 0, 540, 960 });

    // A stretched child with 20-unit margins and a corner-anchored badge.
    RectTransform* panel = MakeRect(canvas->GetNode(), "panel", { 0, 0 }, { -40, -40 });
    panel->anchorMin = { 0, 0 };
    panel->SetAnchorMax({ 1, 1 });
    ExpectRect(RectTransformUtility::ScreenRect(panel), { 10, 10, 520, 940 });
    RectTransform* badge = MakeRect(panel->GetNode(), "badge", { 0, 0 }, { 100, 50 });
    badge->anchorMin = badge->anchorMax = { 1, 1 };
    badge->SetPivot({ 1, 1 });
    // The panel's top right corner is at (530, 950), and the badge of 50 x 25 px hangs from it by
    // its own top right corner.
    ExpectRect(RectTransformUtility::ScreenRect(badge), { 480, 925, 50, 25 });

    // The screen grows: the next layout pass follows it, anchored position kept.
    Display::width = 1080;
    Display::height = 1920;
    Canvas::ForceUpdateCanvases();
    // At factor 1 the panel's corner is at (1060, 1900) and the badge is 100 x 50 px.
    ExpectRect(RectTransformUtility::ScreenRect(badge), { 960, 1850, 100, 50 });
    EXPECT_EQ(badge->GetAnchoredPosition(), (Vector2 { 0, 0 }));
}

TEST_F(LayoutTest, MovingTheNodeChangesTheAnchoredPosition)
{
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* r = MakeRect(canvas->GetNode(), "r", { 100, 50 }, { 10, 10 });
    EXPECT_EQ(r->GetNode()->GetPosition(), (Vector3 { 640, 1010, 0 }));
    r->GetNode()->SetPosition({ 540, 960 + 300, 0 });
    EXPECT_EQ(r->GetAnchoredPosition(), (Vector2 { 0, 300 }));
    // A layout pass must not pull the node back to where it was before the move.
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(r->GetNode()->GetPosition(), (Vector3 { 540, 1260, 0 }));
    // A move followed by an offset from the anchored position it gave.
    r->GetNode()->SetPosition({ 600, 900, 0 });
    // No layout pass runs in between, so the anchored position read here must already be (60, -60)
    // from the move, or the offset would start from an old value.
    r->SetAnchoredPosition(r->GetAnchoredPosition() + Vector2 { 5, -5 });
    EXPECT_EQ(r->GetAnchoredPosition(), (Vector2 { 65, -65 }));
    EXPECT_EQ(r->GetNode()->GetPosition(), (Vector3 { 605, 895, 0 }));
}

TEST_F(LayoutTest, ScreenPointsConvertToLocalPointsThroughScaleAndRotation)
{
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* r = MakeRect(canvas->GetNode(), "r", { 100, 0 }, { 200, 100 });
    // The scale is undone when converting: 40 px on the screen are 20 local units. The rect
    // reaches 100 units along local x and 50 along local y from its centre.
    r->GetNode()->SetLocalScale({ 2, 2, 1 });
    r->GetNode()->SetLocalEulerAngles({ 0, 0, 90 });
    Vector2 local;
    // Centre of the rect is at (640, 960); local +x points up the screen at 2 px per unit.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(r, { 640, 1000 }, nullptr, local));
    EXPECT_NEAR(local.x, 20, 1e-3f);
    EXPECT_NEAR(local.y, 0, 1e-3f);
    // After the quarter turn local +y points left, so 40 px to the left are 20 units up in the
    // rect.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(r, { 600, 960 }, nullptr, local));
    EXPECT_NEAR(local.x, 0, 1e-3f);
    EXPECT_NEAR(local.y, 20, 1e-3f);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(r, { 640, 1150 })); // 190 px up: local x 95
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(r, { 640, 1170 })); // local x 105
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(r, { 545, 960 })); // local y 47.5
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(r, { 530, 960 })); // local y 55
}

TEST_F(LayoutTest, ClonedTemplateKeepsItsLayoutUnderTheNewParent)
{
    Canvas* canvas = MakeCanvas("Canvas");
    // The template belongs to no canvas while its fields are set, so its place on the screen can
    // only be worked out once it is cloned.
    auto templ = std::make_shared<Node>("T");
    auto* rt = templ->AddComponent<RectTransform>();
    rt->anchorMin = { 0, 0 };
    rt->anchorMax = { 0, 0 };
    rt->pivot = { 0, 0 };
    rt->anchoredPosition = { 30, 40 };
    rt->sizeDelta = { 50, 60 };
    Node* clone = world->Instantiate(*templ, canvas->GetNode());
    // Anchors and pivot at the lower left corner make the anchored position the distance from the
    // canvas's own corner.
    ExpectRect(RectTransformUtility::ScreenRect(clone->GetComponent<RectTransform>()), { 30, 40, 50, 60 });
}

} // namespace

TEST_F(LayoutTest, LayoutGroupsArrangeActiveChildrenWhenTheCanvasIsLaidOut)
{
    Display::width = 540;
    Display::height = 960;
    Canvas* canvas = MakeCanvas("Canvas"); // 1080 x 1920 units, half a pixel each
    RectTransform* grid = MakeRect(canvas->GetNode(), "grid", { 0, 0 }, { 500, 800 });
    auto* layout = grid->GetNode()->AddComponent<GridLayoutGroup>();
    layout->cellSize = { 100, 50 };
    layout->spacing = { 20, 10 };
    layout->columns = 3;
    layout->paddingTop = 30;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(MakeRect(grid->GetNode(), "cell" + std::to_string(i), { 999, 999 }, { 7, 7 }));
    cells[1]->GetNode()->SetActive(false); // skipped: the others close up
    RectTransform* row = MakeRect(canvas->GetNode(), "row", { 0, -600 }, { 600, 80 });
    auto* hl = row->GetNode()->AddComponent<HorizontalLayoutGroup>();
    hl->spacing = 10;
    hl->center = true;
    // Unlike the grid cells, children of the row keep their own widths, 200 and 100 here.
    RectTransform* a = MakeRect(row->GetNode(), "a", { 0, 0 }, { 200, 80 });
    RectTransform* b = MakeRect(row->GetNode(), "b", { 0, 0 }, { 100, 80 });
    Canvas::ForceUpdateCanvases();

    // Grid block: 3 x 100 + 2 x 20 = 340 units wide, centred; rows start 30 below the top.
    // Grid top in screen pixels: 480 + 400 / 2 = 680; left of the block: 270 - 170 / 2 = 185.
    ExpectRect(RectTransformUtility::ScreenRect(cells[0]), { 185, 680 - 15 - 25, 50, 25 });
    // Cell 2 moves up into the second column: one step is (100 + 20) / 2 = 60 px.
    ExpectRect(RectTransformUtility::ScreenRect(cells[2]), { 185 + 60, 640, 50, 25 });
    ExpectRect(RectTransformUtility::ScreenRect(cells[3]), { 185 + 120, 640, 50, 25 });
    // The fourth active cell starts the second row, (50 + 10) / 2 = 30 px lower.
    ExpectRect(RectTransformUtility::ScreenRect(cells[4]), { 185, 640 - 30, 50, 25 });
    // Row: 310 units centred in 600: starts 145 units (72.5 px) right of the row's left edge (120 px).
    ExpectRect(RectTransformUtility::ScreenRect(a), { 120 + 72.5f, 160, 100, 40 });
    // It starts after the first child and the gap: (200 + 10) / 2 = 105 px.
    ExpectRect(RectTransformUtility::ScreenRect(b), { 120 + 72.5f + 105, 160, 50, 40 });
}
