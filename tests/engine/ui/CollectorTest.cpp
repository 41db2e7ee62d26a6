/*
 * Checks what the UI collector makes of a node tree: a list of canvases in drawing order, holding
 * coloured and textured quads in screen pixels, with clip rectangles beside them. The tests build
 * canvases and components through the shared fixture, collect, and compare the quads with
 * hand-worked numbers. A rect at offset (0, 0) directly under a canvas is centred on (540, 960).
 * Text is drawn through a fake rasteriser with simple glyph sizes, so its layout can be worked out
 * by hand. The sprite resolver and the font registry are global state, so tests that set them put
 * them back as their last step.
 */
#include "UiTestFixture.h"
#include "engine/ui/UiCollector.h"

using namespace engine;

namespace {

// Allows a thousandth of a pixel of difference, as anchoring and scaling are float arithmetic.
void ExpectQuadRect(Rect actual, Rect expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

// Renders every character as a 10 x 20 px cell per 20 px of font size.
struct FakeRasteriser : FontRasteriser {
    // Names in the order they were loaded, with the pixel size after the '@', as in "Default@20".
    std::vector<std::string> fonts;
    // Counts only Render, not Measure, so a test can tell a reused picture from a new one.
    int renders = 0;
    bool LoadFont(const std::string& name, std::shared_ptr<const std::string>, int, std::string&) override
    {
        fonts.push_back(name);
        return true;
    }
    // The size comes from the name alone, so the name must carry digits after the '@':
    // "Default@10" gives 10. With no number to read, stoi throws.
    static int Px(const std::string& font) { return std::stoi(font.substr(font.find('@') + 1)); }
    bool Render(const std::string& font, std::string_view text, Color, Image& out) override
    {
        ++renders;
        int w = 0, h = 0;
        // Taking the size from Measure keeps the picture and the measured text equally large.
        Measure(font, text, w, h);
        out = Image(w, h, Color::White());
        return true;
    }
    bool Measure(const std::string& font, std::string_view text, int& w, int& h) override
    {
        // Half the pixel size per byte: "12K" at 20 px is 3 * 20 / 2 = 30 wide. Bytes equal
        // characters only for ASCII text.
        w = int(text.size()) * Px(font) / 2;
        h = Px(font);
        return true;
    }
    std::vector<std::string> unloaded;
    void UnloadFont(const std::string& font) override { unloaded.push_back(font); }
};

struct CollectorTest : UiFixture {
    DrawList list;
    std::span<const UiCanvas> Collect()
    {
        // The list is reused, so it must be emptied first or quads of the previous call would be
        // counted again. The returned span owns nothing: take what is needed from it before
        // collecting again.
        list.Clear();
        UiCollector::Collect(list);
        return list.Canvases();
    }
};

TEST_F(CollectorTest, CanvasesInSortOrderAndGraphicsInHierarchyOrder)
{
    Canvas* high = MakeCanvas("High", 3);
    // Made second but with the lower order, so it must come out first; creation order would put it
    // last.
    Canvas* low = MakeCanvas("Low", -1);
    MakeRect(high->GetNode(), "h", { 0, 0 }, { 10, 10 })->GetNode()->AddComponent<UiImage>()->color = Color::Red();
    RectTransform* back = MakeRect(low->GetNode(), "back", { 0, 0 }, { 100, 100 });
    back->GetNode()->AddComponent<UiImage>();
    MakeRect(back->GetNode(), "front", { 0, 0 }, { 50, 50 })->GetNode()->AddComponent<UiImage>()->color = Color::Blue();
    auto canvases = Collect();
    ASSERT_EQ(canvases.size(), 2u);
    ASSERT_EQ(canvases[0].quads.size(), 2u);
    // 100 x 100 centred on (540, 960) starts at 540 - 50 = 490 and 960 - 50 = 910.
    ExpectQuadRect(canvases[0].quads[0].rect, { 490, 910, 100, 100 });
    // The child follows its parent in the list and is therefore drawn over it.
    EXPECT_EQ(canvases[0].quads[1].color, Color::Blue());
    ASSERT_EQ(canvases[1].quads.size(), 1u);
    EXPECT_EQ(canvases[1].quads[0].color, Color::Red());
}

TEST_F(CollectorTest, FilledImageShrinksWithItsFillAndScale)
{
    Canvas* c = MakeCanvas("C");
    RectTransform* bar = MakeRect(c->GetNode(), "bar", { 0, 0 }, { 200, 20 });
    auto* img = bar->GetNode()->AddComponent<UiImage>();
    img->type = ImageType::Filled;
    img->fillAmount = 0.5f;
    auto q = Collect()[0].quads;
    ASSERT_EQ(q.size(), 1u);
    // The full bar runs from x 440 to 640; half a fill keeps the left edge and 100 of the 200 px.
    ExpectQuadRect(q[0].rect, { 440, 950, 100, 20 });
    // The texture is cut at the same share as the rect, so the picture is cropped and not
    // squeezed.
    EXPECT_FLOAT_EQ(q[0].uv1.x, 0.5f);
    // Fill by scale, as health bars do: half the width about the pivot.
    img->type = ImageType::Simple;
    bar->GetNode()->SetLocalScale({ 0.5f, 1, 1 });
    q = Collect()[0].quads;
    // Scaling works about the centred pivot instead: 540 - 100 / 2 = 490, so both ends move in.
    ExpectQuadRect(q[0].rect, { 490, 950, 100, 20 });
    img->fillAmount = 0;
    img->type = ImageType::Filled;
    // An empty fill gives no quad at all, not one of zero width.
    EXPECT_TRUE(Collect()[0].quads.empty());
}

TEST_F(CollectorTest, GreyMaterialTintsAndHiddenOrTransparentGraphicsAreSkipped)
{
    Canvas* c = MakeCanvas("C");
    auto* img = MakeRect(c->GetNode(), "i", { 0, 0 }, { 10, 10 })->GetNode()->AddComponent<UiImage>();
    auto gray = std::make_shared<Material>();
    // The test sets nothing but the name, so the name is what marks the material as grey.
    gray->name = "builtin:UIGray";
    img->SetMaterial(gray);
    img->tint = Color { 0.5f, 0.5f, 0.5f, 1 };
    auto q = Collect()[0].quads;
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(q[0].gray);
    EXPECT_FLOAT_EQ(q[0].color.r, 0.5f);
    img->tint.a = 0;
    EXPECT_TRUE(Collect()[0].quads.empty());
    // Visible again, so that only the inactive node can explain the empty result below.
    img->tint.a = 1;
    img->GetNode()->SetActive(false);
    EXPECT_TRUE(Collect()[0].quads.empty());
}

TEST_F(CollectorTest, SpritesResolveByNameAndSlicedImagesKeepTheirBorders)
{
    auto pic = std::make_shared<Image>(40, 40);
    std::vector<std::string> asked;
    UiImage::SetSpriteResolver([&](const std::string& name) -> std::shared_ptr<const Image> {
        asked.push_back(name);
        return name == "frame" ? pic : nullptr;
    });
    Canvas* c = MakeCanvas("C");
    auto* img = MakeRect(c->GetNode(), "i", { 0, 0 }, { 200, 100 })->GetNode()->AddComponent<UiImage>();
    img->sprite = "frame";
    img->type = ImageType::Sliced;
    img->border = { 10, 10, 10, 10 };
    auto q = Collect()[0].quads;
    // Three columns by three rows: four corners, four edges and the centre.
    ASSERT_EQ(q.size(), 9u);
    EXPECT_EQ(q[0].texture, pic.get());
    ExpectQuadRect(q[0].rect, { 440, 910, 10, 10 }); // bottom-left corner
    ExpectQuadRect(q[4].rect, { 450, 920, 180, 80 }); // centre
    EXPECT_FLOAT_EQ(q[0].uv0.x, 0);
    // v counts down from the top of the picture: the bottom 10 of its 40 rows begin at 30 / 40 =
    // 0.75.
    EXPECT_FLOAT_EQ(q[0].uv0.y, 0.75f);
    Collect();
    EXPECT_EQ(asked.size(), 1u); // resolved once per name
    img->SetSpriteName("missing");
    // An unresolved sprite still draws its quad, just without a texture.
    EXPECT_EQ(Collect()[0].quads[0].texture, nullptr);
    // The resolver refers to locals of this test, so it must be gone before they are.
    UiImage::SetSpriteResolver({});
}

// Four rectangles around a hole, built as vertices and triangles.
struct HoleGraphic : Graphic {
    // In local units about the pivot, like the rect from GetRect.
    Rect hole { -50, -50, 100, 100 };
    void OnPopulateMesh(VertexHelper& vh) override
    {
        Rect m = GetRectTransform()->GetRect();
        // Left and right strips take the full height; the ones below and above only fill the width
        // of the hole, so no two overlap. With a 400 x 400 rect the left one is x -200 to -50, y
        // -200 to 200.
        Rect quads[4] = { { m.x, m.y, hole.x - m.x, m.height }, { hole.XMax(), m.y, m.XMax() - hole.XMax(), m.height },
            { hole.x, m.y, hole.width, hole.y - m.y }, { hole.x, hole.YMax(), hole.width, m.YMax() - hole.YMax() } };
        for (Rect r : quads) {
            // Indices count over the whole mesh, so the triangles of a strip must start from the
            // vertices added before it.
            int s = vh.CurrentVertCount();
            vh.AddVert({ r.x, r.y, 0 }, color, { 0, 0 });
            vh.AddVert({ r.x, r.YMax(), 0 }, color, { 0, 0 });
            vh.AddVert({ r.XMax(), r.YMax(), 0 }, color, { 0, 0 });
            vh.AddVert({ r.XMax(), r.y, 0 }, color, { 0, 0 });
            vh.AddTriangle(s, s + 1, s + 2);
            vh.AddTriangle(s + 2, s + 3, s);
        }
    }
};

TEST_F(CollectorTest, CustomGeometryAndClipping)
{
    Canvas* c = MakeCanvas("C");
    RectTransform* maskRt = MakeRect(c->GetNode(), "mask", { 0, 0 }, { 400, 400 });
    maskRt->GetNode()->AddComponent<HoleGraphic>();
    auto q = Collect()[0].quads;
    // Eight triangles come back as four quads, a pair for each strip.
    ASSERT_EQ(q.size(), 4u);
    ExpectQuadRect(q[0].rect, { 340, 760, 150, 400 });
    ExpectQuadRect(q[1].rect, { 590, 760, 150, 400 });
    ExpectQuadRect(q[2].rect, { 490, 760, 100, 150 });
    ExpectQuadRect(q[3].rect, { 490, 1010, 100, 150 });

    RectTransform* clipRt = MakeRect(c->GetNode(), "clip", { 0, 0 }, { 100, 100 });
    clipRt->GetNode()->AddComponent<RectMask2D>();
    MakeRect(clipRt->GetNode(), "inside", { 0, 0 }, { 300, 300 })->GetNode()->AddComponent<UiImage>();
    auto canvas = Collect()[0];
    ASSERT_EQ(canvas.clips.size(), 1u);
    ExpectQuadRect(canvas.clips[0], { 490, 910, 100, 100 });
    // Clip numbers start at 1: this value means clips[0].
    EXPECT_EQ(canvas.quads.back().clip, 1);
    // The mask drops hits outside it.
    RaycastResult hit;
    // (660, 960) lies in the 300 px image, which reaches x 690, but outside the 100 px mask, which
    // ends at 590. The hit falls to the graphic behind.
    ASSERT_TRUE(EventSystem::RaycastTopmost({ 540 + 120, 960 }, hit));
    EXPECT_EQ(hit.node, maskRt->GetNode());
}

TEST_F(CollectorTest, TextIsMeasuredHeadlessAndDrawnWithARasteriser)
{
    UiFonts::Reset();
    Canvas* c = MakeCanvas("C");
    RectTransform* rt = MakeRect(c->GetNode(), "t", { 0, 0 }, { 400, 100 });
    auto* t = rt->GetNode()->AddComponent<Text>();
    t->text = "Gold\n12K";
    t->fontSize = 20;
    // Without a rasteriser a character counts as half the font size: 4 * 10 wide for "Gold", two
    // lines of 20 high.
    EXPECT_EQ(t->PreferredSize(), (Vector2 { 40, 40 }));
    EXPECT_TRUE(Collect()[0].quads.empty());

    FakeRasteriser fake;
    UiFonts::SetRasteriser(&fake);
    UiFonts::AddFont("Default", std::make_shared<const std::string>("bytes"));
    t->alignment = TextAnchor::MiddleCenter;
    t->color = Color::Green();
    auto q = Collect()[0].quads;
    ASSERT_EQ(q.size(), 2u);
    // The 40 px block is centred on y 960, so it spans 940 to 980 with the first line on top.
    // Lines are centred one by one: 540 - 40 / 2 = 520 here, 540 - 30 / 2 = 525 for the shorter
    // one.
    ExpectQuadRect(q[0].rect, { 520, 960, 40, 20 });
    ExpectQuadRect(q[1].rect, { 525, 940, 30, 20 });
    EXPECT_EQ(q[0].color, Color::Green());
    Collect();
    EXPECT_EQ(fake.renders, 2); // cached while the text stays
    // Half-size screen: rendered at the on-screen pixel size.
    Display::width = 540;
    Display::height = 960;
    q = Collect()[0].quads;
    EXPECT_EQ(fake.fonts.back(), "Default@10");
    // The centre is now (270, 480) and "Gold" is 4 * 10 / 2 = 20 wide, so the picture needs no
    // scaling.
    ExpectQuadRect(q[0].rect, { 260, 480, 20, 10 });
    UiFonts::Reset();
}

TEST_F(CollectorTest, FontSizesNoTextAskedForSinceTheLastReleaseCloseAndOpenAgain)
{
    UiFonts::Reset();
    FakeRasteriser fake;
    UiFonts::SetRasteriser(&fake);
    UiFonts::AddFont("Default", std::make_shared<const std::string>("bytes"));
    Canvas* c = MakeCanvas("C");
    RectTransform* rt = MakeRect(c->GetNode(), "t", { 0, 0 }, { 400, 100 });
    auto* t = rt->GetNode()->AddComponent<Text>();
    t->text = "Gold";
    t->fontSize = 20;
    Collect();
    Display::width = 540; // the screen halves: the text is laid out at 10 px
    Display::height = 960;
    Collect();
    ASSERT_EQ(fake.fonts, (std::vector<std::string> { "Default@20", "Default@10" }));
    // The call also starts a new count: what was asked for before it no longer protects a size at
    // the next release.
    EXPECT_EQ(UiFonts::ReleaseUnused(), 0u) << "both asked for since the start";

    // The size the text is shown at stays open; the one it left closes.
    Collect();
    EXPECT_EQ(UiFonts::ReleaseUnused(), 1u);
    EXPECT_EQ(fake.unloaded, (std::vector<std::string> { "Default@20" }));
    // Asked for again, a closed size opens again and draws as before.
    Display::width = 1080;
    Display::height = 1920;
    auto q = Collect()[0].quads;
    EXPECT_EQ(fake.fonts.back(), "Default@20");
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].rect.width, 40);
    EXPECT_EQ(UiFonts::ReleaseUnused(), 1u) << "the 10 px size, left now";
    UiFonts::Reset();
}

TEST_F(CollectorTest, OutlinedTextDrawsEightShiftedCopiesUnderTheGlyphs)
{
    UiFonts::Reset();
    FakeRasteriser fake;
    UiFonts::SetRasteriser(&fake);
    UiFonts::AddFont("Default", std::make_shared<const std::string>("bytes"));
    Canvas* c = MakeCanvas("C");
    RectTransform* rt = MakeRect(c->GetNode(), "t", { 0, 0 }, { 400, 100 });
    auto* t = rt->GetNode()->AddComponent<Text>();
    t->text = "12K";
    t->fontSize = 20;
    t->alignment = TextAnchor::MiddleCenter;
    t->outlineColor = { 0, 0, 0, 1 };
    // In canvas units, which equal pixels here because the screen has the reference size.
    t->outlineSize = 3;
    t->color = { 1, 1, 1, 0.5f };
    auto q = Collect()[0].quads;
    ASSERT_EQ(q.size(), 9u);
    // The glyphs come last, on top; every copy has the text's picture and alpha.
    ExpectQuadRect(q[8].rect, { 525, 950, 30, 20 });
    EXPECT_EQ(q[8].color, (Color { 1, 1, 1, 0.5f }));
    float dx = 0, dy = 0;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(q[size_t(i)].texture, q[8].texture);
        // The outline colour's alpha is multiplied by the text's, 1 * 0.5, so that outline and
        // glyphs fade together.
        EXPECT_EQ(q[size_t(i)].color, (Color { 0, 0, 0, 0.5f }));
        float ox = q[size_t(i)].rect.x - q[8].rect.x, oy = q[size_t(i)].rect.y - q[8].rect.y;
        EXPECT_NEAR(std::sqrt(ox * ox + oy * oy), 3, 1e-3f);
        dx += ox;
        dy += oy;
    }
    // The distance check alone would pass with the copies all on one side; offsets that cancel out
    // rule that out.
    EXPECT_NEAR(dx, 0, 1e-3f); // all around the glyphs
    EXPECT_NEAR(dy, 0, 1e-3f);

    t->outlineSize = 0;
    EXPECT_EQ(Collect()[0].quads.size(), 1u);
    UiFonts::Reset();
}

} // namespace
