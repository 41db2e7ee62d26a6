// Page style (the prepare, battle and reward pages and every popup; reuse it
// for new pages so the screens look like one game):
//  - Canvas units are those of the 1080 x 1920 reference canvas (twice the
//    540 x 960 window's pixels); sprites are drawn at that size, so a sliced
//    border of N picture pixels is N canvas units.
//  - Ink: every shape has a dark navy outline (kPageInk); text is white with
//    a dark outline (Text outlineColor 0.06 0.07 0.14, outlineSize 3 to 5),
//    fontSize 40 or more (20 window pixels).
//  - Buttons: "Sprites/UiButton" (sliced, border 44), white and tinted by the
//    Image colour: buy green (0.30 0.78 0.32), battle orange (1.0 0.58 0.16),
//    rewarded video purple (0.60 0.38 0.92) with "Sprites/UiIconVideo",
//    neutral blue (0.28 0.56 0.92); inert buttons turn grey through UIGray.
//    At least 128 units on the short side, main buttons 192 or more.
//  - Panels: "Sprites/UiPanel" (sliced, border 48, already coloured navy;
//    Image colour white), under a "Sprites/UiRibbon" header (sliced, border
//    96 left and right, 176 high, tinted: blue news, gold victory, red defeat)
//    over a dimming mask ("Sprites/White", colour 0 0 0 0.62, with a Button).
//  - Counters and strips: "Sprites/UiPill" (sliced, border 40, dark
//    translucent) with "Sprites/Coin" beside every amount; health strips are
//    "Sprites/UiBar" (sliced, border 24 left and right, 48 high) in a pill.
//  - Icons are white glyphs ("Sprites/UiIconGear", "...Book", "...Video",
//    "...Swords", "...Shield"), coloured by the Image colour.
//  - Dial: "Sprites/UiDialRim" under eight "Sprites/UiDialSector" images (one
//    45 degree wedge pointing up, the node rotated by k * 45 degrees and
//    tinted per multiple), "Sprites/UiDialPointer" (needle up from the
//    centre, rotate the node) and "Sprites/UiHub".
//  - Glow and rays ("Sprites/UiGlow", "Sprites/UiRays") sit behind icons and
//    headers that celebrate something; "Sprites/UiChest" is the treasure of
//    the flying dragon.
#include "tools/lib/PageSprites.h"

#include "tools/lib/Raster.h"

namespace tools {
namespace {

constexpr float kPagePi = 3.14159265f;
const Rgba kPageInk = { 0.06f, 0.07f, 0.14f, 1 };
const Rgba kPageWhite = { 1, 1, 1, 1 };

// A rounded box filling a w x h canvas (in pixels) minus `inset` pixels.
float PixelBox(V2 p, const Canvas& c, float inset, float radius)
{
    float s = c.Scale();
    V2 half = { c.Width() / (2 * s) - inset / s, c.Height() / (2 * s) - inset / s };
    return SdBox(p, { 0, 0 }, half, radius / s);
}

std::string ButtonPng()
{
    Canvas c(128, 128);
    const float s = c.Scale();
    c.Fill([&](V2 p) { return PixelBox(p, c, 1, 40); }, kPageInk);
    // The lip: a darker band at the bottom gives the button its thickness.
    c.Fill([&](V2 p) { return PixelBox(p, c, 7, 34); }, { 0.58f, 0.58f, 0.62f, 1 });
    const V2 faceCentre = { 0, -7 / s }, faceHalf = { 57 / s, 50 / s };
    c.Draw([&](V2 p) { return SdBox(p, faceCentre, faceHalf, 34 / s); },
        [](V2 p) { return Shade(kPageWhite, 1.0f - 0.14f * (p.y + 1) / 2); });
    // Gloss on the upper half.
    c.Fill(
        [&](V2 p) {
            return Intersect(SdBox(p, { 0, -30 / s }, { 46 / s, 22 / s }, 20 / s), 0.0f);
        },
        { 1, 1, 1, 0.35f });
    return c.EncodePng();
}

std::string PanelPng()
{
    Canvas c(128, 128);
    c.Fill([&](V2 p) { return PixelBox(p, c, 1, 44); }, kPageInk);
    c.Fill([&](V2 p) { return PixelBox(p, c, 7, 38); }, { 0.30f, 0.40f, 0.64f, 1 });
    c.Draw([&](V2 p) { return PixelBox(p, c, 13, 32); },
        [](V2 p) {
            return Shade({ 0.15f, 0.19f, 0.34f, 1 }, 1.12f - 0.12f * (p.y + 1));
        });
    return c.EncodePng();
}

std::string PillPng()
{
    Canvas c(96, 96);
    c.Fill([&](V2 p) { return PixelBox(p, c, 1, 46); }, { 0.05f, 0.06f, 0.12f, 0.92f });
    c.Fill(
        [&](V2 p) { return Subtract(PixelBox(p, c, 5, 42), PixelBox(p, c, 8, 39)); }, { 0.55f, 0.62f, 0.85f, 0.55f });
    c.Fill([&](V2 p) { return PixelBox(p, c, 8, 39); }, { 0.10f, 0.13f, 0.25f, 0.9f });
    return c.EncodePng();
}

std::string BarPng()
{
    // 96 x 48, a capsule: sliced with 24 px left and right it stretches to any width.
    Canvas c(96, 48, 24);
    c.Draw(
        [](V2 p) {
            return SdCapsule(p, { -1.0f, 0 }, { 1.0f, 0 }, 0.96f);
        },
        [](V2 p) { return Shade(kPageWhite, 1.0f - 0.22f * (p.y + 1) / 2); });
    return c.EncodePng();
}

std::string RibbonPng()
{
    // 320 x 176: a banner whose ends are chevrons pointing outward.
    Canvas c(320, 176, 88);
    auto banner = [](V2 p, float inset) {
        // Flat top and bottom, ends pointed outward: the points start at
        // |x| = 1.22 and end at |x| = 1.78 on the middle line.
        const float k = 0.84f / 0.56f;
        float flat = std::fabs(p.y) - 0.84f;
        float point = (std::fabs(p.y) + k * std::fabs(p.x) - k * 1.78f) / std::sqrt(1 + k * k);
        return std::max(flat, point) + inset;
    };
    c.Fill([&](V2 p) { return banner(p, 0.0f); }, kPageInk);
    c.Draw([&](V2 p) { return banner(p, 0.09f); },
        [](V2 p) { return Shade(kPageWhite, 1.0f - 0.18f * (p.y + 0.8f) / 1.6f); });
    c.Fill([&](V2 p) { return Intersect(banner(p, 0.16f), p.y + 0.18f); }, { 1, 1, 1, 0.30f });
    return c.EncodePng();
}

// A 45 degree wedge of the dial pointing up (towards negative y).
std::string DialSectorPng()
{
    Canvas c(512, 512);
    const float half = 22.5f * kPagePi / 180;
    auto wedge = [&](V2 p, float gap) {
        // Signed distances to the two edges (negative on the wedge's side),
        // kept `gap` units inside so that neighbouring sectors show a seam.
        V2 a = Rotate({ 0, -1 }, half), b = Rotate({ 0, -1 }, -half);
        float edgeA = p.y * a.x - p.x * a.y;
        float edgeB = p.x * b.y - p.y * b.x;
        float sides = std::max(edgeA, edgeB) + gap;
        return Intersect(Intersect(sides, Length(p) - (0.90f - gap)), p.y);
    };
    c.Draw([&](V2 p) { return wedge(p, 0.012f); },
        [](V2 p) { return Shade(kPageWhite, 0.80f + 0.22f * std::min(1.0f, Length(p) / 0.9f)); });
    return c.EncodePng();
}

std::string DialRimPng()
{
    Canvas c(512, 512);
    c.Fill([](V2 p) { return SdCircle(p, { 0, 0 }, 0.995f); }, kPageInk);
    c.Draw(
        [](V2 p) {
            return SdCircle(p, { 0, 0 }, 0.965f);
        },
        [](V2 p) {
            return Shade({ 1.0f, 0.80f, 0.28f, 1 }, 1.15f - 0.3f * (p.y + 1) / 2);
        });
    c.Fill([](V2 p) { return SdCircle(p, { 0, 0 }, 0.915f); }, kPageInk);
    // Studs on the rim, one between every two sectors.
    for (int k = 0; k < 8; ++k) {
        V2 at = Rotate({ 0, -0.94f }, (22.5f + 45.0f * k) * kPagePi / 180);
        c.Fill([&](V2 p) { return SdCircle(p, at, 0.022f); }, { 1, 0.97f, 0.85f, 1 });
    }
    return c.EncodePng();
}

std::string DialPointerPng()
{
    Canvas c(512, 512);
    auto needle = [](V2 p) { return SdTriangle(p, { 0, -0.86f }, { -0.075f, 0.02f }, { 0.075f, 0.02f }); };
    c.Fill([&](V2 p) { return needle(p) - 0.025f; }, kPageInk);
    c.Draw(needle, [](V2 p) { return p.x < 0 ? Rgba { 1, 1, 1, 1 } : Rgba { 0.86f, 0.88f, 0.94f, 1 }; });
    return c.EncodePng();
}

std::string HubPng()
{
    Canvas c(96, 96);
    c.Fill([](V2 p) { return SdCircle(p, { 0, 0 }, 0.97f); }, kPageInk);
    c.Draw(
        [](V2 p) {
            return SdCircle(p, { 0, 0 }, 0.80f);
        },
        [](V2 p) { return Shade(kPageWhite, 1.0f - 0.2f * (p.y + 1) / 2); });
    c.Fill([](V2 p) { return SdCircle(p, { 0, 0 }, 0.32f); }, { 0.98f, 0.72f, 0.18f, 1 });
    return c.EncodePng();
}

std::string GlowPng()
{
    Canvas c(128, 128);
    c.Draw(
        [](V2 p) {
            return SdCircle(p, { 0, 0 }, 1.0f);
        },
        [](V2 p) {
            float t = std::clamp(1.0f - Length(p), 0.0f, 1.0f);
            return Rgba { 1, 1, 1, t * t };
        });
    return c.EncodePng();
}

std::string RaysPng()
{
    Canvas c(512, 512);
    c.Draw(
        [](V2 p) {
            return SdCircle(p, { 0, 0 }, 1.0f);
        },
        [](V2 p) {
            float angle = std::atan2(p.y, p.x);
            float ray = 0.5f + 0.5f * std::cos(angle * 12);
            float fade = std::clamp(1.0f - Length(p), 0.0f, 1.0f);
            return Rgba { 1, 1, 1, ray > 0.5f ? 0.55f * fade : 0.12f * fade };
        });
    return c.EncodePng();
}

std::string RingPng()
{
    Canvas c(96, 96);
    c.Fill([](V2 p) { return std::fabs(Length(p) - 0.78f) - 0.17f; }, kPageInk);
    c.Fill([](V2 p) { return std::fabs(Length(p) - 0.78f) - 0.10f; }, kPageWhite);
    return c.EncodePng();
}

std::string GearPng()
{
    Canvas c(128, 128);
    auto gear = [](V2 p) {
        float r = Length(p);
        float angle = std::atan2(p.y, p.x);
        float teeth = std::cos(angle * 8) > 0.25f ? 0.86f : 0.66f;
        return Subtract(r - teeth, SdCircle(p, { 0, 0 }, 0.30f));
    };
    c.Fill([&](V2 p) { return gear(p) - 0.07f; }, kPageInk);
    c.Fill(gear, kPageWhite);
    return c.EncodePng();
}

std::string BookPng()
{
    Canvas c(128, 128);
    auto pages = [](V2 p) {
        float left = SdBox(p, { -0.40f, 0.02f }, { 0.36f, 0.58f }, 0.06f);
        float right = SdBox(p, { 0.40f, 0.02f }, { 0.36f, 0.58f }, 0.06f);
        return Union(left, right);
    };
    c.Fill([&](V2 p) { return SdBox(p, { 0, 0.10f }, { 0.86f, 0.62f }, 0.1f); }, kPageInk);
    c.Fill(pages, kPageWhite);
    for (int i = 0; i < 3; ++i) {
        float y = -0.26f + 0.24f * i;
        c.Fill([&](V2 p) { return SdCapsule(p, { -0.62f, y }, { -0.18f, y }, 0.03f); }, { 0.55f, 0.6f, 0.75f, 1 });
        c.Fill([&](V2 p) { return SdCapsule(p, { 0.18f, y }, { 0.62f, y }, 0.03f); }, { 0.55f, 0.6f, 0.75f, 1 });
    }
    return c.EncodePng();
}

std::string VideoIconPng()
{
    Canvas c(96, 64, 32);
    auto camera = [](V2 p) {
        float body = SdBox(p, { -0.30f, 0 }, { 0.85f, 0.66f }, 0.16f);
        float lens = SdTriangle(p, { 0.62f, 0 }, { 1.38f, -0.58f }, { 1.38f, 0.58f });
        return Union(body, lens);
    };
    c.Fill([&](V2 p) { return camera(p) - 0.1f; }, kPageInk);
    c.Fill(camera, kPageWhite);
    c.Fill(
        [](V2 p) {
            return SdTriangle(p, { -0.52f, -0.34f }, { -0.52f, 0.34f }, { 0.0f, 0 });
        },
        { 0.60f, 0.38f, 0.92f, 1 });
    return c.EncodePng();
}

std::string SwordsPng()
{
    Canvas c(96, 96);
    auto swords = [](V2 p) {
        float a = SdCapsule(p, { -0.68f, -0.68f }, { 0.56f, 0.56f }, 0.11f);
        float b = SdCapsule(p, { 0.68f, -0.68f }, { -0.56f, 0.56f }, 0.11f);
        float ga = SdCapsule(p, { 0.30f, 0.70f }, { 0.70f, 0.30f }, 0.10f);
        float gb = SdCapsule(p, { -0.30f, 0.70f }, { -0.70f, 0.30f }, 0.10f);
        return Union(Union(a, b), Union(ga, gb));
    };
    c.Fill([&](V2 p) { return swords(p) - 0.09f; }, kPageInk);
    c.Fill(swords, kPageWhite);
    return c.EncodePng();
}

std::string ShieldIconPng()
{
    Canvas c(96, 96);
    // A heater shield: straight top, sides curving into a point.
    auto shield = [](V2 p) {
        float box = SdBox(p, { 0, 0.05f }, { 0.70f, 0.85f }, 0.10f);
        float lens = Intersect(SdCircle(p, { 0.72f, -0.30f }, 1.44f), SdCircle(p, { -0.72f, -0.30f }, 1.44f));
        return Intersect(box, Union(lens, p.y + 0.1f));
    };
    c.Fill([&](V2 p) { return shield(p) - 0.09f; }, kPageInk);
    c.Fill(shield, kPageWhite);
    c.Fill([&](V2 p) { return Intersect(shield(p) + 0.16f, std::fabs(p.x) - 0.09f); }, { 0.72f, 0.78f, 0.90f, 1 });
    return c.EncodePng();
}

// A treasure chest spilling gold (the flying dragon's bonus).
std::string ChestPng()
{
    Canvas c(256, 256);
    const Rgba wood = { 0.62f, 0.36f, 0.18f, 1 }, gold = { 1.0f, 0.78f, 0.22f, 1 };
    auto body = [](V2 p) { return SdBox(p, { 0, 0.38f }, { 0.78f, 0.42f }, 0.06f); };
    auto lid = [](V2 p) { return Intersect(SdBox(p, { 0, -0.16f }, { 0.78f, 0.40f }, 0.34f), p.y + 0.02f); };
    // Coins heaped above the open chest.
    const V2 heap[] = { { -0.44f, -0.58f }, { -0.10f, -0.66f }, { 0.26f, -0.62f }, { 0.54f, -0.52f }, { 0.08f, -0.84f },
        { -0.26f, -0.82f } };
    for (V2 at : heap) {
        c.Fill([&](V2 p) { return SdCircle(p, at, 0.20f); }, kPageInk);
        c.Draw([&](V2 p) { return SdCircle(p, at, 0.16f); },
            [&](V2 p) { return Shade(gold, 1.15f - 0.35f * (p.y - at.y + 0.16f) / 0.32f); });
    }
    c.Fill([&](V2 p) { return Union(body(p), lid(p)) - 0.05f; }, kPageInk);
    c.Draw(lid, [&](V2 p) { return Shade(wood, 1.05f - 0.25f * (p.y + 0.5f)); });
    c.Draw(body, [&](V2 p) { return Shade(wood, 0.95f - 0.3f * (p.y - 0.0f)); });
    // Gold bands and the lock.
    for (float x : { -0.48f, 0.48f })
        c.Fill([&](V2 p) { return Intersect(Union(body(p), lid(p)), std::fabs(p.x - x) - 0.07f); }, gold);
    c.Fill([](V2 p) { return SdBox(p, { 0, 0.02f }, { 0.80f, 0.05f }, 0.02f); }, kPageInk);
    c.Fill([](V2 p) { return SdBox(p, { 0, 0.14f }, { 0.13f, 0.15f }, 0.04f) - 0.03f; }, kPageInk);
    c.Fill([](V2 p) { return SdBox(p, { 0, 0.14f }, { 0.13f, 0.15f }, 0.04f); }, gold);
    c.Fill([](V2 p) { return SdCircle(p, { 0, 0.11f }, 0.04f); }, kPageInk);
    return c.EncodePng();
}

} // namespace

std::vector<std::pair<std::string, std::string>> PageSpritePngs()
{
    return {
        { "Sprites/UiButton", ButtonPng() },
        { "Sprites/UiPanel", PanelPng() },
        { "Sprites/UiPill", PillPng() },
        { "Sprites/UiRibbon", RibbonPng() },
        { "Sprites/UiBar", BarPng() },
        { "Sprites/UiDialSector", DialSectorPng() },
        { "Sprites/UiDialRim", DialRimPng() },
        { "Sprites/UiDialPointer", DialPointerPng() },
        { "Sprites/UiHub", HubPng() },
        { "Sprites/UiGlow", GlowPng() },
        { "Sprites/UiRays", RaysPng() },
        { "Sprites/UiRing", RingPng() },
        { "Sprites/UiIconGear", GearPng() },
        { "Sprites/UiIconBook", BookPng() },
        { "Sprites/UiIconVideo", VideoIconPng() },
        { "Sprites/UiIconSwords", SwordsPng() },
        { "Sprites/UiIconShield", ShieldIconPng() },
        { "Sprites/UiChest", ChestPng() },
    };
}

} // namespace tools
