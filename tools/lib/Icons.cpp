/*
 * Draws the game's icons and interface sprites in code and returns them as PNG bytes. Shapes are
 * functions from a point to a signed distance, negative inside, with y growing downwards; adding
 * to a distance shrinks the shape and subtracting grows it. Each picture is painted back to front
 * on its own canvas, often a dark grown silhouette first and then the coloured parts, so the order
 * of draw calls decides what stays visible. Painters such as the shield, sword, bow and castle are
 * shared between icons. Colours of unit icons follow the grade, those of level icons the name.
 */
#include "tools/lib/Icons.h"

#include "engine/assets/Bundle.h"
#include "tools/lib/ExtraIcons.h"
#include "tools/lib/Raster.h"

namespace tools {
namespace {

constexpr float kPi = 3.14159265f;
const Rgba kInk = { 0.10f, 0.08f, 0.12f, 0.92f };

// Hue, saturation, value of each tier of five grades.
struct Tier {
    float hue, saturation, value;
    // True swaps the rim tinted in the tier's own hue for one fixed gold.
    bool goldRim;
};
// TierOf takes the row count from the array itself, so a row added here lengthens the cycle by
// five grades.
const Tier kTiers[] = {
    { 28, 0.62f, 0.72f, false }, // bronze
    { 210, 0.30f, 0.78f, false }, // steel
    { 140, 0.58f, 0.62f, false }, // emerald
    { 222, 0.62f, 0.72f, true }, // sapphire
    { 278, 0.50f, 0.66f, true }, // amethyst
    { 354, 0.70f, 0.74f, true }, // ruby
};

float Shield(V2 p)
{
    // A box with rounded top corners, its lower half cut to a point by two
    // circles. Built from unions and intersections of whole shapes so that
    // offsetting the distance insets the outline evenly.
    p = p * 1.06f;
    // The point was scaled up by 1.06, which draws the shield smaller by that factor; the division
    // in the return turns the distance back into canvas units, so offsets such as 0.04 keep their
    // true width.
    float box = SdBox(p, { 0, 0.19f }, { 0.72f, 0.81f }, 0.14f);
    // Chosen so the circles meet the box sides without a step: at y 0.12 the lens is 0.8384 -
    // 0.118 = 0.7204 wide on each side, against 0.72 for the box. The circles cross at about y
    // 0.95, which forms the point.
    const float r = 0.8384f;
    float lens = Intersect(SdCircle(p, { -0.118f, 0.12f }, r), SdCircle(p, { 0.118f, 0.12f }, r));
    // The half-plane above y 0.12 joins the lens so that the cut only shapes the lower part;
    // without it the circles would also trim the upper corners.
    return Intersect(box, Union(lens, p.y - 0.12f)) / 1.06f;
}

void DrawShield(Canvas& c, Rgba base, Rgba rim)
{
    // Three nested layers: ink grown by 0.04, the full shape as rim, then a face inset by 0.08,
    // which leaves a rim of that width showing.
    c.Fill([](V2 p) { return Shield(p) - 0.04f; }, kInk);
    c.Fill(Shield, rim);
    auto inner = [](V2 p) { return Shield(p) + 0.08f; };
    // The shade factor falls from 1.18 at y -0.6 to 0.86 at y 0.9, so the face looks lit from
    // above.
    c.Draw(inner, [&](V2 p) { return Shade(base, 1.18f - 0.32f * (p.y + 0.6f) / 1.5f); });
    // A soft sheen towards the upper left.
    c.Draw(inner, [](V2 p) {
        // Opacity is 0.22 at the centre of the sheen, 0.11 at distance 0.4 and nothing from 0.8
        // outwards; the clamp keeps it from turning negative.
        float fade = std::clamp(1.0f - Length(p - V2 { -0.45f, -0.55f }) / 0.8f, 0.0f, 1.0f);
        return Rgba { 1, 1, 1, 0.22f * fade };
    });
}

void DrawSword(Canvas& c, V2 at)
{
    // The parts are laid out for an upright sword around the origin, with the blade tip at y -0.66
    // and the pommel centre at y 0.55. This maps a canvas point into that layout, which shows the
    // sword tilted by 45 degrees around at.
    auto frame = [at](V2 p) { return Rotate(p - at, -kPi / 4); };
    auto blade = [&](V2 p) {
        V2 q = frame(p);
        // The tip triangle starts at y -0.49 while the box ends at -0.50, and this small overlap
        // prevents a seam.
        return Union(SdBox(q, { 0, -0.12f }, { 0.075f, 0.38f }, 0.01f),
            SdTriangle(q, { -0.075f, -0.49f }, { 0.075f, -0.49f }, { 0, -0.66f }));
    };
    auto guard = [&](V2 p) { return SdCapsule(frame(p), { -0.23f, 0.27f }, { 0.23f, 0.27f }, 0.055f); };
    auto grip = [&](V2 p) { return SdBox(frame(p), { 0, 0.41f }, { 0.04f, 0.11f }, 0.02f); };
    auto pommel = [&](V2 p) { return SdCircle(frame(p), { 0, 0.55f }, 0.07f); };
    auto all = [&](V2 p) { return Union(Union(blade(p), guard(p)), Union(grip(p), pommel(p))); };
    // The ink goes around the union of the parts, so no dark lines appear where they join.
    c.Fill([&](V2 p) { return all(p) - 0.04f; }, kInk);
    c.Draw(blade, [&](V2 p) {
        // The two sides of the blade's middle line get a light and a dark tone, which reads as a
        // ridge; the strip drawn next, 0.024 wide, marks the ridge itself.
        return frame(p).x < 0 ? Rgba { 0.96f, 0.97f, 1.0f, 1 } : Rgba { 0.70f, 0.74f, 0.80f, 1 };
    });
    c.Fill([&](V2 p) { return Intersect(blade(p), std::fabs(frame(p).x) - 0.012f); }, { 0.55f, 0.58f, 0.64f, 1 });
    c.Fill(grip, { 0.42f, 0.25f, 0.14f, 1 });
    Rgba gold = { 0.98f, 0.78f, 0.26f, 1 };
    // The guard is painted after the blade and grip because it has to cover the joint between them
    // near y 0.27.
    c.Draw(guard, [&](V2 p) { return Shade(gold, 1.0f - 0.8f * (frame(p).y - 0.22f)); });
    c.Fill(pommel, gold);
}

void DrawBow(Canvas& c, V2 at)
{
    // In its own layout the bow has a vertical string and an arrow along the x axis pointing to
    // positive x; the frame tilts it by 45 degrees.
    auto frame = [at](V2 p) { return Rotate(p - at, kPi / 4); };
    const float aperture = 0.95f;
    // The string must end where the limb ends, so its end is computed from the same centre, radius
    // and aperture: about (0.06, 0.50), mirrored for the other end. Change the numbers in the limb
    // and here together.
    V2 end = { -0.3f + 0.62f * std::cos(aperture), 0.62f * std::sin(aperture) };
    auto limb = [&](V2 p) { return SdArc(frame(p), { -0.3f, 0 }, 0.62f, 0.055f, 0, aperture); };
    auto string = [&](V2 p) { return SdCapsule(frame(p), { end.x, -end.y }, end, 0.014f); };
    auto shaft = [&](V2 p) { return SdCapsule(frame(p), { -0.5f, 0 }, { 0.5f, 0 }, 0.024f); };
    auto head = [&](V2 p) { return SdTriangle(frame(p), { 0.46f, -0.1f }, { 0.46f, 0.1f }, { 0.68f, 0 }); };
    auto fletch = [&](V2 p) {
        V2 q = frame(p);
        return Union(SdTriangle(q, { -0.56f, -0.11f }, { -0.36f, 0 }, { -0.46f, 0 }),
            SdTriangle(q, { -0.56f, 0.11f }, { -0.46f, 0 }, { -0.36f, 0 }));
    };
    auto all = [&](V2 p) { return Union(Union(limb(p), string(p)), Union(Union(shaft(p), head(p)), fletch(p))); };
    c.Fill([&](V2 p) { return all(p) - 0.04f; }, kInk);
    // Painted from back to front: the limb covers the string ends, and the arrow lies over both.
    c.Fill(string, { 0.93f, 0.90f, 0.82f, 1 });
    c.Draw(limb, [&](V2 p) { return Shade({ 0.62f, 0.38f, 0.18f, 1 }, 1.25f - 0.5f * std::fabs(frame(p).y)); });
    c.Fill(shaft, { 0.80f, 0.64f, 0.42f, 1 });
    c.Fill(head, { 0.86f, 0.88f, 0.92f, 1 });
    c.Fill(fletch, { 0.90f, 0.22f, 0.20f, 1 });
}

void DrawPadlock(Canvas& c, V2 at)
{
    // The shackle is a half ring opening downwards. The legs continue its ends at x 0.2 to each
    // side with the same 0.06, and reach below the top of the body so no gap shows.
    auto shackle = [&](V2 p) { return SdArc(p, { at.x, at.y - 0.08f }, 0.2f, 0.06f, -kPi / 2, kPi / 2); };
    auto legs = [&](V2 p) {
        return Union(SdBox(p, { at.x - 0.2f, at.y + 0.02f }, { 0.06f, 0.11f }, 0),
            SdBox(p, { at.x + 0.2f, at.y + 0.02f }, { 0.06f, 0.11f }, 0));
    };
    auto body = [&](V2 p) { return SdBox(p, { at.x, at.y + 0.28f }, { 0.33f, 0.25f }, 0.07f); };
    auto hole = [&](V2 p) {
        return Union(SdCircle(p, { at.x, at.y + 0.23f }, 0.065f),
            SdTriangle(p, { at.x, at.y + 0.22f }, { at.x - 0.05f, at.y + 0.40f }, { at.x + 0.05f, at.y + 0.40f }));
    };
    auto all = [&](V2 p) { return Union(Union(shackle(p), legs(p)), body(p)); };
    c.Fill([&](V2 p) { return all(p) - 0.04f; }, kInk);
    c.Fill([&](V2 p) { return Union(shackle(p), legs(p)); }, { 0.78f, 0.80f, 0.84f, 1 });
    // The body comes after the shackle because it has to hide the lower ends of the legs, which
    // run from 0.03 to 0.13 below at.
    c.Draw(body, [&](V2 p) { return Shade({ 0.86f, 0.70f, 0.30f, 1 }, 1.15f - 0.6f * (p.y - at.y)); });
    c.Fill(hole, { 0.16f, 0.12f, 0.10f, 1 });
}

Tier TierOf(int grade)
{
    int tiers = int(sizeof(kTiers) / sizeof(kTiers[0]));
    // Grades 1 to 5 give row 0, 6 to 10 row 1 and 26 to 30 row 5; grade 31 starts again at row 0.
    // Raising the grade to at least 1 keeps the index from going negative.
    return kTiers[((std::max(grade, 1) - 1) / 5) % tiers];
}

float HueOf(const std::string& name)
{
    // Hashing makes the hue depend on the name alone, so a level keeps its colour however the
    // table is ordered. The result lies in 0 to 359.
    return float(engine::Fnv1a64(name) % 360);
}

void DrawCastle(Canvas& c, V2 at, float s, Rgba wall, Rgba flag)
{
    // The castle is laid out at size 1 around the origin. Points are divided by s on the way in
    // and distances multiplied by s on the way out, so the distances stay in canvas units.
    auto keep = [&](V2 p) {
        V2 q = (p - at) * (1 / s);
        float body = SdBox(q, { 0, 0.18f }, { 0.42f, 0.26f }, 0.02f);
        float tower = SdBox(q, { 0, -0.12f }, { 0.17f, 0.40f }, 0.02f);
        // A huge distance stands for an empty shape, so the first union simply takes the first
        // merlon. The five sit at x -0.38 to 0.38 in steps of 0.19, and the middle one disappears
        // inside the tower.
        float merlons = 1e9f;
        for (int i = -2; i <= 2; ++i)
            merlons = Union(merlons, SdBox(q, { i * 0.19f, -0.12f }, { 0.055f, 0.07f }, 0.01f));
        float towerMerlons = Union(SdBox(q, { -0.11f, -0.56f }, { 0.05f, 0.06f }, 0.01f),
            SdBox(q, { 0.11f, -0.56f }, { 0.05f, 0.06f }, 0.01f));
        return Union(Union(body, tower), Union(merlons, towerMerlons)) * s;
    };
    auto door = [&](V2 p) {
        V2 q = (p - at) * (1 / s);
        return Union(SdBox(q, { 0, 0.34f }, { 0.1f, 0.1f }, 0), SdCircle(q, { 0, 0.24f }, 0.1f)) * s;
    };
    auto window = [&](V2 p) { return SdBox((p - at) * (1 / s), { 0, -0.2f }, { 0.04f, 0.08f }, 0.03f) * s; };
    auto pole = [&](V2 p) { return SdCapsule((p - at) * (1 / s), { 0, -0.62f }, { 0, -0.92f }, 0.018f) * s; };
    auto banner = [&](V2 p) {
        return SdTriangle((p - at) * (1 / s), { 0.01f, -0.92f }, { 0.01f, -0.74f }, { 0.26f, -0.83f }) * s;
    };
    auto all = [&](V2 p) { return Union(Union(keep(p), pole(p)), banner(p)); };
    // The outline scales with s, unlike the fixed 0.04 of the other painters, so a small castle
    // does not drown in ink.
    c.Fill([&](V2 p) { return all(p) - 0.035f * s; }, kInk);
    // Light comes from the left: the factor runs from 1.1 at x -0.4 to 0.82 at x 0.4 in the
    // castle's own units.
    c.Draw(keep, [&](V2 p) { return Shade(wall, 1.1f - 0.35f * ((p.x - at.x) / s + 0.4f)); });
    c.Fill(pole, { 0.35f, 0.28f, 0.22f, 1 });
    c.Fill(banner, flag);
    c.Fill(door, { 0.25f, 0.16f, 0.10f, 1 });
    c.Fill(window, { 0.20f, 0.16f, 0.14f, 1 });
}

// The grade as a number in a round badge, the notation the field's badges
// use: stars that repeat every five grades made grade 6 look like grade 1.
// Digits are seven-segment strokes (the rasteriser has no font).
void DrawGradeBadge(Canvas& c, int grade, V2 centre, float radius, Rgba fill, Rgba ink)
{
    c.Fill([&](V2 p) { return SdCircle(p, centre, radius + 0.04f); }, kInk);
    c.Draw([&](V2 p) { return SdCircle(p, centre, radius); },
        [&](V2 p) { return Shade(fill, 1.12f - 0.3f * (p.y - centre.y + radius) / (2 * radius)); });
    // Indexed by digit, each string lists the strokes that are lit. The order of its letters does
    // not matter, because only their presence is tested; 1 lights b and c, the two on the right.
    static const char* const segments[10]
        = { "abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg" };
    // The clamp limits the text to one or two digits, which is what the sizes below have room for.
    std::string digits = std::to_string(std::clamp(grade, 0, 99));
    // All sizes derive from the radius. At 0.3 the far corner of a two-digit number lies about
    // 0.29 from the centre, just inside the disc, so a larger factor here would push digits over
    // the edge.
    const float h = radius * 1.05f, hw = h * 0.27f, hh = h * 0.5f, stroke = h * 0.085f;
    // One digit's width plus 3.2 strokes leaves a clear gap of 1.2 strokes between neighbours,
    // since each capsule sticks out by one stroke on its side.
    const float pitch = hw * 2 + stroke * 3.2f;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Centres the row: a single digit sits on centre.x, and two digits sit half a pitch to the
        // left and right of it.
        float cx = centre.x + (float(i) - float(digits.size() - 1) * 0.5f) * pitch, cy = centre.y;
        auto digit = [&, on = std::string(segments[digits[i] - '0'])](V2 p) {
            // Starts as an empty shape, to which each lit stroke is added.
            float d = 1e9f;
            auto seg = [&](char name, V2 a, V2 b) {
                if (on.find(name) != std::string::npos)
                    d = Union(d, SdCapsule(p, a, b, stroke));
            };
            seg('a', { cx - hw, cy - hh }, { cx + hw, cy - hh });
            seg('b', { cx + hw, cy - hh }, { cx + hw, cy });
            seg('c', { cx + hw, cy }, { cx + hw, cy + hh });
            seg('d', { cx - hw, cy + hh }, { cx + hw, cy + hh });
            seg('e', { cx - hw, cy }, { cx - hw, cy + hh });
            seg('f', { cx - hw, cy - hh }, { cx - hw, cy });
            seg('g', { cx - hw, cy }, { cx + hw, cy });
            return d;
        };
        c.Fill(digit, ink);
    }
}

} // namespace

std::string UnitIconPng(int type, int grade, int size)
{
    Canvas c(size, size);
    Tier t = TierOf(grade);
    Rgba base = Hsv(t.hue, t.saturation, t.value);
    // Tiers without gold get a rim of the same hue with 60 percent of the saturation, darkened to
    // 0.75.
    Rgba rim = t.goldRim ? Rgba { 0.96f, 0.78f, 0.30f, 1 } : Shade(Hsv(t.hue, t.saturation * 0.6f, t.value), 0.75f);
    DrawShield(c, base, rim);
    // Type 2 gets the bow, and every other value falls back to the sword.
    if (type == 2)
        DrawBow(c, { 0.0f, 0.14f });
    else
        DrawSword(c, { 0.0f, 0.12f });
    // Drawn last because the badge straddles the shield's top edge, reaching from y -0.92 to
    // -0.32, and must cover whatever lies there.
    DrawGradeBadge(c, std::max(grade, 1), { 0.0f, -0.62f }, 0.3f, { 1.0f, 0.84f, 0.22f, 1 }, kInk);
    return c.EncodePng();
}

std::string AppIconPng(int size)
{
    // A sword on the blue, gold-rimmed shield, since grade 20 falls in row 3; the badge therefore
    // shows 20.
    return UnitIconPng(1, 20, size);
}

// The kind is ignored on purpose: a locked unit shows the same grey shield and padlock for either
// kind, and only the grade number differs.
std::string LockIconPng(int type, int grade, int size)
{
    (void)type;
    Canvas c(size, size);
    DrawShield(c, { 0.42f, 0.43f, 0.46f, 1 }, { 0.30f, 0.31f, 0.34f, 1 });
    DrawPadlock(c, { 0.0f, 0.0f });
    DrawGradeBadge(c, std::max(grade, 1), { 0.0f, -0.62f }, 0.3f, { 0.62f, 0.62f, 0.64f, 1 }, kInk);
    return c.EncodePng();
}

std::string LevelSmallIconPng(const std::string& name, int size)
{
    Canvas c(size, size);
    // The whole palette turns around this one hue: sky at the hue, ground 90 degrees on, flag
    // opposite at 180 so it stands out.
    float hue = HueOf(name);
    c.Fill([](V2 p) { return SdCircle(p, { 0, 0 }, 0.94f); }, kInk);
    c.Fill([](V2 p) { return SdCircle(p, { 0, 0 }, 0.9f); }, { 0.96f, 0.78f, 0.30f, 1 });
    c.Draw(
        [](V2 p) {
            return SdCircle(p, { 0, 0 }, 0.78f);
        },
        [&](V2 p) { return Hsv(hue, 0.45f, 0.95f - 0.3f * (p.y + 0.78f) / 1.56f); });
    // Ground, clipped to the badge.
    c.Fill([](V2 p) { return Intersect(SdCircle(p, { 0, 0 }, 0.78f), 0.42f - p.y); }, Hsv(hue + 90, 0.5f, 0.55f));
    // The foot of the castle lands at 0.12 + 0.44 * 0.72 = 0.437, slightly below the ground line
    // at 0.42, so it does not float.
    DrawCastle(c, { 0, 0.12f }, 0.72f, { 0.82f, 0.80f, 0.76f, 1 }, Hsv(hue + 180, 0.75f, 0.9f));
    return c.EncodePng();
}

namespace {

// The battle place a big icon stands for, from the trailing digit of its
// name ("BigIcon_BattleScene2" is the desert): 0 when the name has none.
int PlaceOf(const std::string& name)
{
    // The prefix has 19 characters, so length 20 means exactly one more. "BigIcon_BattleScene12"
    // and "BigIcon_BattleScene4" both give 0 and get the general card.
    if (name.rfind("BigIcon_BattleScene", 0) != 0 || name.size() != 20)
        return 0;
    char d = name.back();
    return d >= '1' && d <= '3' ? d - '0' : 0;
}

// A landscape card of one of the three battle places: the same sky, ground
// and props the battle scene shows, so the "new battlefield" notice shows
// where the next fights happen.
std::string PlaceIconPng(int place)
{
    // The place must be 1, 2 or 3, because it indexes the looks below without a check; PlaceOf
    // returns nothing else apart from 0, which the caller filters out.
    Canvas c(kLevelBigIconWidth, kLevelBigIconHeight);
    // Half the card's width in canvas units, so positions written as a share of w follow the
    // icon's proportions.
    float w = kLevelBigIconWidth / c.Scale() / 2, h = 1.0f;
    auto card = [&](V2 p) { return SdBox(p, { 0, 0 }, { w - 0.04f, h - 0.04f }, 0.16f); };
    auto inside = [&](V2 p) { return card(p) + 0.07f; };
    struct Look {
        Rgba skyTop, skyLow, far, near, ground, path, sun;
    };
    // One row per place in order: green field, desert, snow. The values follow the member order of
    // Look, so a member inserted in the middle shifts every colour after it.
    const Look looks[3] = {
        { { 0.35f, 0.65f, 0.91f, 1 }, { 0.83f, 0.93f, 0.98f, 1 }, { 0.50f, 0.66f, 0.63f, 1 },
            { 0.25f, 0.49f, 0.23f, 1 }, { 0.36f, 0.62f, 0.25f, 1 }, { 0.64f, 0.47f, 0.29f, 1 },
            { 1.0f, 0.95f, 0.70f, 0.95f } },
        { { 0.31f, 0.58f, 0.84f, 1 }, { 0.96f, 0.87f, 0.70f, 1 }, { 0.90f, 0.75f, 0.57f, 1 },
            { 0.75f, 0.54f, 0.31f, 1 }, { 0.85f, 0.71f, 0.45f, 1 }, { 0.66f, 0.46f, 0.26f, 1 },
            { 1.0f, 0.90f, 0.55f, 1 } },
        { { 0.49f, 0.61f, 0.75f, 1 }, { 0.89f, 0.92f, 0.95f, 1 }, { 0.68f, 0.75f, 0.83f, 1 },
            { 0.80f, 0.85f, 0.91f, 1 }, { 0.90f, 0.93f, 0.97f, 1 }, { 0.55f, 0.51f, 0.48f, 1 },
            { 1.0f, 1.0f, 0.95f, 0.8f } },
    };
    const Look& k = looks[place - 1];
    c.Fill([&](V2 p) { return card(p) - 0.02f; }, kInk);
    c.Fill(card, { 0.96f, 0.78f, 0.30f, 1 });
    // The sky reaches its low colour at y 0.3, the level where the ground begins; the clamp holds
    // that colour below it.
    c.Draw(inside, [&](V2 p) { return Mix(k.skyTop, k.skyLow, std::clamp((p.y + 1) / 1.3f, 0.0f, 1.0f)); });
    c.Fill(
        [&](V2 p) {
            return Intersect(inside(p), SdCircle(p, { w * 0.5f, -0.5f }, place == 2 ? 0.26f : 0.2f));
        },
        k.sun);
    // Builds the area below a sine curve, clipped to the card. The returned function copies the
    // four numbers because these parameters end with the call.
    auto band = [&](float base, float amp, float freq, float phase) {
        return [=](V2 p) { return Intersect(inside(p), (base + amp * std::sin(p.x * freq + phase)) - p.y); };
    };
    // The order runs from far to near with a growing base, so each band covers the lower part of
    // the one behind it and leaves only its crest visible.
    c.Fill(band(0.0f, 0.12f, 2.3f, 0.7f), k.far);
    c.Fill(band(0.18f, 0.09f, 3.1f, 2.1f), k.near);
    c.Fill(band(0.3f, 0.02f, 5.0f, 0.0f), k.ground);
    // The dirt path running from the viewer into the field.
    c.Fill(
        [&](V2 p) {
            return Intersect(inside(p), SdTriangle(p, { -0.55f, 1.0f }, { 0.35f, 1.0f }, { -0.05f, 0.3f }));
        },
        k.path);
    // Draws one tree, cactus or fir standing at the given point. The shapes are not clipped to the
    // card, so a new position or scale must keep them inside the frame.
    auto prop = [&](V2 at, float s) {
        if (place == 1) {
            c.Fill(
                [&](V2 p) {
                    return SdBox(p, at + V2 { 0, -0.1f * s }, { 0.035f * s, 0.14f * s }, 0.01f);
                },
                { 0.45f, 0.30f, 0.18f, 1 });
            c.DrawOutlined(
                [&](V2 p) {
                    return SdCircle(p, at + V2 { 0, -0.32f * s }, 0.19f * s);
                },
                [&](V2 p) {
                    return Shade({ 0.30f, 0.60f, 0.24f, 1 }, 1.15f - 0.3f * (p.y - at.y + 0.5f * s) / s);
                },
                kInk, 0.02f);
        } else if (place == 2) {
            auto cactus = [&](V2 p) {
                float trunk = SdCapsule(p, at, at + V2 { 0, -0.5f * s }, 0.06f * s);
                float arm
                    = SdCapsule(p, at + V2 { 0.13f * s, -0.28f * s }, at + V2 { 0.13f * s, -0.42f * s }, 0.04f * s);
                float link = SdCapsule(p, at + V2 { 0, -0.25f * s }, at + V2 { 0.13f * s, -0.28f * s }, 0.04f * s);
                // Trunk, arm and link form one shape before outlining; outlined one by one they
                // would show ink across the joints.
                return Union(trunk, Union(arm, link));
            };
            c.DrawOutlined(
                cactus,
                [](V2) {
                    return Rgba { 0.33f, 0.56f, 0.25f, 1 };
                },
                kInk, 0.02f);
        } else {
            c.Fill(
                [&](V2 p) {
                    return SdBox(p, at + V2 { 0, -0.04f * s }, { 0.03f * s, 0.06f * s }, 0.01f);
                },
                { 0.37f, 0.25f, 0.19f, 1 });
            for (int i = 0; i < 3; ++i) {
                // Each tier starts 0.15 higher and is 0.05 narrower per side than the last, but is
                // 0.24 tall. The tiers thus overlap by 0.09, and drawing from the bottom up lets
                // the upper one cover the lower tip.
                float y = -0.1f * s - 0.15f * s * float(i), half = (0.2f - 0.05f * float(i)) * s;
                c.DrawOutlined(
                    [&](V2 p) {
                        return SdTriangle(p, at + V2 { -half, y }, at + V2 { half, y }, at + V2 { 0, y - 0.24f * s });
                    },
                    [](V2) {
                        return Rgba { 0.20f, 0.40f, 0.29f, 1 };
                    },
                    kInk, 0.015f);
                c.Fill(
                    [&](V2 p) {
                        // The snow cap shares the tier's tip. At 0.13 above its base the tier
                        // still has 0.11 / 0.24 = 0.458 of its half width, so 0.45 keeps the cap
                        // within the green.
                        return SdTriangle(p, at + V2 { -half * 0.45f, y - 0.13f * s },
                            at + V2 { half * 0.45f, y - 0.13f * s }, at + V2 { 0, y - 0.24f * s });
                    },
                    { 0.96f, 0.97f, 1.0f, 1 });
            }
        }
    };
    // Scale grows with y, from 0.8 at 0.4 to 1.2 at 0.62, so props lower on the card look nearer.
    prop({ -w * 0.72f, 0.55f }, 1.1f);
    prop({ -w * 0.45f, 0.4f }, 0.8f);
    prop({ w * 0.55f, 0.5f }, 1.0f);
    prop({ w * 0.8f, 0.62f }, 1.2f);
    DrawCastle(c, { w * 0.05f, 0.22f }, 0.42f, { 0.84f, 0.82f, 0.78f, 1 }, { 0.95f, 0.3f, 0.2f, 1 });
    return c.EncodePng();
}

} // namespace

std::string LevelBigIconPng(const std::string& name)
{
    // Only the three known battle names take the fixed scenes; 0 falls through to a card coloured
    // from the name's hash.
    if (int place = PlaceOf(name))
        return PlaceIconPng(place);
    Canvas c(kLevelBigIconWidth, kLevelBigIconHeight);
    float hue = HueOf(name);
    float w = kLevelBigIconWidth / c.Scale() / 2, h = 1.0f;
    auto card = [&](V2 p) { return SdBox(p, { 0, 0 }, { w - 0.04f, h - 0.04f }, 0.16f); };
    auto inside = [&](V2 p) { return card(p) + 0.07f; };
    c.Fill([&](V2 p) { return card(p) - 0.02f; }, kInk);
    c.Fill(card, { 0.96f, 0.78f, 0.30f, 1 });
    c.Draw(inside, [&](V2 p) { return Mix(Hsv(hue, 0.55f, 0.95f), Hsv(hue + 30, 0.25f, 1.0f), (p.y + 1) / 1.6f); });
    c.Fill(
        [&](V2 p) {
            return Intersect(inside(p), SdCircle(p, { w * 0.55f, -0.45f }, 0.22f));
        },
        { 1.0f, 0.95f, 0.7f, 0.95f });
    auto hill = [&](float base, float amp, float freq, float phase) {
        return [=](V2 p) { return Intersect(inside(p), (base + amp * std::sin(p.x * freq + phase)) - p.y); };
    };
    // The hue also shifts the phase of both curves, so names with different hues differ in their
    // skyline as well as in colour.
    c.Fill(hill(0.25f, 0.12f, 2.1f, hue * 0.05f), Hsv(hue + 100, 0.35f, 0.62f));
    c.Fill(hill(0.55f, 0.08f, 3.0f, hue * 0.11f), Hsv(hue + 110, 0.55f, 0.48f));
    DrawCastle(c, { -w * 0.22f, 0.2f }, 0.62f, { 0.84f, 0.82f, 0.78f, 1 }, Hsv(hue + 180, 0.75f, 0.9f));
    return c.EncodePng();
}

std::vector<std::pair<std::string, std::string>> UiSpritePngs()
{
    std::vector<std::pair<std::string, std::string>> out;
    const Rgba white = { 1, 1, 1, 1 };
    {
        Canvas c(4, 4);
        // A constant distance far inside fills the whole canvas, corners included.
        c.Fill([](V2) { return -10.0f; }, white);
        out.emplace_back("Sprites/White", c.EncodePng());
    }
    {
        Canvas c(64, 64);
        c.Fill([](V2 p) { return SdCircle(p, { 0, 0 }, 0.96f); }, white);
        out.emplace_back("Sprites/Round", c.EncodePng());
    }
    {
        // White, lightly shaded: tinted by the widget colour. Border 16 px.
        Canvas c(96, 48, 24);
        // At 24 pixels per unit the corner ends (2 - 1.94 + 0.5) * 24 = 13.4 pixels from the edge,
        // within the 16 pixel border. Keep it so, or stretching the middle would distort the
        // corner.
        auto shape = [](V2 p) { return SdBox(p, { 0, 0 }, { 1.94f, 0.94f }, 0.5f); };
        c.Fill(shape, { 0.62f, 0.62f, 0.62f, 1 });
        c.Draw([&](V2 p) { return shape(p) + 0.09f; },
            [](V2 p) {
                return Shade({ 1, 1, 1, 1 }, 1.0f - 0.12f * (p.y + 1));
            });
        c.Fill([&](V2 p) { return Intersect(shape(p) + 0.09f, -0.05f - p.y); }, { 1, 1, 1, 0.35f });
        out.emplace_back("Sprites/Button", c.EncodePng());
    }
    {
        // Border 24 px.
        Canvas c(96, 96, 48);
        // The same rule at 48 pixels per unit: (1 - 0.97 + 0.4) * 48 = 20.6 pixels, within the
        // border of 24.
        auto shape = [](V2 p) { return SdBox(p, { 0, 0 }, { 0.97f, 0.97f }, 0.4f); };
        c.Fill(shape, { 0.70f, 0.70f, 0.72f, 1 });
        c.Fill([&](V2 p) { return shape(p) + 0.07f; }, { 0.97f, 0.97f, 0.97f, 1 });
        out.emplace_back("Sprites/Panel", c.EncodePng());
    }
    {
        // Border 8 px left and right.
        Canvas c(64, 16, 8);
        // The round ends begin one unit, or 8 pixels, from the sides, exactly at the border, so
        // only the straight part stretches.
        c.Fill([](V2 p) { return SdCapsule(p, { -3.0f, 0 }, { 3.0f, 0 }, 0.94f); }, white);
        out.emplace_back("Sprites/Bar", c.EncodePng());
    }
    {
        Canvas c(64, 64);
        Rgba gold = { 0.98f, 0.76f, 0.20f, 1 };
        c.Fill([](V2 p) { return SdCircle(p, { 0, 0 }, 0.95f); }, kInk);
        // Ink, dark rim and bright face are discs of shrinking radius, each leaving a ring of the
        // one before.
        c.Fill([](V2 p) { return SdCircle(p, { 0, 0 }, 0.88f); }, Shade(gold, 0.8f));
        c.Draw(
            [](V2 p) {
                return SdCircle(p, { 0, 0 }, 0.7f);
            },
            [&](V2 p) { return Shade(gold, 1.15f - 0.25f * (p.y + 0.7f)); });
        c.Fill([](V2 p) { return SdStar(p, { 0, 0.03f }, 0.45f, 0.5f); }, Shade(gold, 0.75f));
        out.emplace_back("Sprites/Coin", c.EncodePng());
    }
    {
        Canvas c(48, 48);
        c.Fill([](V2 p) { return SdCircle(p, { 0, 0 }, 0.95f); }, kInk);
        c.Fill([](V2 p) { return SdCircle(p, { 0, 0 }, 0.86f); }, { 0.90f, 0.26f, 0.22f, 1 });
        c.Fill(
            [](V2 p) {
                return Union(SdCapsule(p, { -0.38f, -0.38f }, { 0.38f, 0.38f }, 0.12f),
                    SdCapsule(p, { -0.38f, 0.38f }, { 0.38f, -0.38f }, 0.12f));
            },
            white);
        out.emplace_back("Sprites/Close", c.EncodePng());
    }
    {
        Canvas c(64, 48, 24);
        auto shape = [](V2 p) { return SdBox(p, { 0, 0 }, { 1.28f, 0.94f }, 0.3f); };
        c.Fill(shape, kInk);
        c.Fill([&](V2 p) { return shape(p) + 0.08f; }, { 0.20f, 0.70f, 0.35f, 1 });
        c.Fill([](V2 p) { return SdTriangle(p, { -0.35f, -0.5f }, { -0.35f, 0.5f }, { 0.5f, 0 }); }, white);
        out.emplace_back("Sprites/Video", c.EncodePng());
    }
    {
        Canvas c(64, 64);
        c.DrawOutlined(
            [](V2 p) {
                return SdStar(p, { 0, 0.06f }, 0.88f, 0.48f);
            },
            [](V2 p) {
                return Shade({ 1.0f, 0.84f, 0.22f, 1 }, 1.1f - 0.3f * (p.y + 0.8f));
            },
            kInk, 0.05f);
        out.emplace_back("Sprites/Star", c.EncodePng());
    }
    {
        // Points up; rotate the widget for other directions.
        Canvas c(64, 64);
        auto arrow = [](V2 p) {
            // The head ends at y -0.1 and the shaft starts at -0.14, so the two overlap and read
            // as one shape.
            return Union(SdTriangle(p, { 0, -0.92f }, { -0.7f, -0.1f }, { 0.7f, -0.1f }),
                SdBox(p, { 0, 0.38f }, { 0.26f, 0.52f }, 0.06f));
        };
        c.Fill(arrow, white);
        out.emplace_back("Sprites/Arrow", c.EncodePng());
    }
    {
        // A pointing hand, finger tip at the top centre.
        Canvas c(64, 64);
        auto hand = [](V2 p) {
            float finger = SdCapsule(p, { 0, -0.72f }, { 0, 0.05f }, 0.17f);
            float palm = SdBox(p, { 0.12f, 0.42f }, { 0.42f, 0.4f }, 0.22f);
            float knuckles = Union(SdCapsule(p, { 0.25f, 0.05f }, { 0.25f, 0.2f }, 0.15f),
                SdCapsule(p, { 0.5f, 0.12f }, { 0.5f, 0.25f }, 0.13f));
            float thumb = SdCapsule(p, { -0.2f, 0.4f }, { -0.5f, 0.12f }, 0.14f);
            return Union(Union(finger, palm), Union(knuckles, thumb));
        };
        // One ink layer behind the joined hand outlines it as a whole, leaving no lines between
        // fingers and palm.
        c.Fill([&](V2 p) { return hand(p) - 0.06f; }, kInk);
        c.Fill(hand, white);
        out.emplace_back("Sprites/Finger", c.EncodePng());
    }
    // The kind marks of the field's grade badges: the unit icons' sword and
    // bow on a small navy disc, so the kind reads beside the grade number.
    for (int type = 1; type <= 2; ++type) {
        Canvas c(64, 64);
        c.Fill([](V2 p) { return SdCircle(p, { 0, 0 }, 0.97f); }, kInk);
        c.Draw(
            [](V2 p) {
                return SdCircle(p, { 0, 0 }, 0.86f);
            },
            [](V2 p) {
                return Shade({ 0.20f, 0.30f, 0.62f, 1 }, 1.15f - 0.3f * (p.y + 0.86f) / 1.72f);
            });
        if (type == 1)
            DrawSword(c, { 0.02f, 0.02f });
        else
            DrawBow(c, { 0.06f, -0.02f });
        out.emplace_back(type == 1 ? "Sprites/KindMelee" : "Sprites/KindRanged", c.EncodePng());
    }
    // The loop keeps the returned list alive while it runs, so its strings can be moved out
    // instead of copying the image bytes.
    for (auto& extra : ExtraUiSpritePngs())
        out.push_back(std::move(extra));
    return out;
}

} // namespace tools
