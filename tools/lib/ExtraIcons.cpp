/*
 * Draws a set of small sprites from signed distance functions, negative inside a shape, and
 * returns each as a name without extension paired with its PNG bytes. Every block owns its canvas
 * and paints from back to front, so the order of the calls decides what stays visible. The icons
 * put a dark silhouette under their colours, while the particle and trail sprites shape their
 * softness through alpha. Positive y points down.
 */
#include "tools/lib/ExtraIcons.h"

#include "tools/lib/Raster.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {
// The shared outline colour of the icons; the particle sprites leave it out because a dark rim
// would spoil their tint.
const Rgba kExtraInk = { 0.10f, 0.09f, 0.16f, 1 };
}

std::vector<std::pair<std::string, std::string>> ExtraUiSpritePngs()
{
    std::vector<std::pair<std::string, std::string>> out;
    {
        Canvas c(48, 48);
        // The circles reach 0.04 past the middle line (0.42 - 0.38), so the lobes join without a
        // gap, and the triangle adds the point below.
        auto heart = [](V2 p) {
            float lobes = Union(SdCircle(p, { -0.38f, -0.22f }, 0.42f), SdCircle(p, { 0.38f, -0.22f }, 0.42f));
            return Union(lobes, SdTriangle(p, { -0.79f, -0.08f }, { 0.79f, -0.08f }, { 0, 0.82f }));
        };
        c.DrawOutlined(
            heart,
            [](V2 p) {
                // The factor falls from 1.15 at y = -0.6 to about 0.80 at the tip (y = 0.82), as
                // if lit from above.
                return Shade({ 0.93f, 0.27f, 0.33f, 1 }, 1.15f - 0.25f * (p.y + 0.6f));
            },
            kExtraInk, 0.1f);
        c.Fill([](V2 p) { return SdCircle(p, { -0.4f, -0.3f }, 0.14f); }, { 1, 1, 1, 0.6f });
        out.emplace_back("Sprites/Heart", c.EncodePng());
    }
    {
        Canvas c(48, 48);
        // Blade from bottom-left to top-right, with guard and grip.
        auto blade = [](V2 p) { return SdCapsule(p, { -0.25f, 0.25f }, { 0.7f, -0.7f }, 0.13f); };
        // Runs at right angles to the blade and crosses it near its lower end, where the grip also
        // starts, so the three parts overlap.
        auto guard = [](V2 p) { return SdCapsule(p, { -0.52f, 0.02f }, { -0.02f, 0.52f }, 0.1f); };
        auto grip = [](V2 p) { return SdCapsule(p, { -0.3f, 0.3f }, { -0.68f, 0.68f }, 0.1f); };
        // Subtracting 0.1 from the distance grows the joined shape by that much. It must be filled
        // first: the parts drawn over it leave only the rim and cover the inner seams.
        c.Fill([&](V2 p) { return Union(Union(blade(p), guard(p)), grip(p)) - 0.1f; }, kExtraInk);
        c.Fill(blade, { 0.86f, 0.9f, 0.96f, 1 });
        c.Fill(guard, { 0.98f, 0.76f, 0.2f, 1 });
        c.Fill(grip, { 0.55f, 0.34f, 0.18f, 1 });
        out.emplace_back("Sprites/Sword", c.EncodePng());
    }
    {
        Canvas c(64, 64);
        const Rgba white = { 1, 1, 1, 1 };
        auto body = [](V2 p) {
            return Union(SdBox(p, { -0.55f, 0 }, { 0.2f, 0.26f }, 0.05f),
                SdTriangle(p, { -0.45f, 0 }, { 0.05f, -0.62f }, { 0.05f, 0.62f }));
        };
        auto waves = [](V2 p) {
            return Union(SdArc(p, { 0.0f, 0 }, 0.36f, 0.07f, 0, 0.8f), SdArc(p, { 0.0f, 0 }, 0.66f, 0.07f, 0, 0.8f));
        };
        c.Fill([&](V2 p) { return Union(body(p), waves(p)) - 0.09f; }, kExtraInk);
        c.Fill(body, white);
        c.Fill(waves, white);
        out.emplace_back("Sprites/Speaker", c.EncodePng());
    }
    {
        Canvas c(64, 64);
        const Rgba white = { 1, 1, 1, 1 };
        auto phone = [](V2 p) { return SdBox(p, { 0, 0 }, { 0.3f, 0.55f }, 0.1f); };
        auto screen = [](V2 p) { return SdBox(p, { 0, -0.04f }, { 0.2f, 0.38f }, 0.03f); };
        auto shake = [](V2 p) {
            float l = Union(SdCapsule(p, { -0.52f, -0.3f }, { -0.52f, 0.3f }, 0.06f),
                SdCapsule(p, { -0.72f, -0.18f }, { -0.72f, 0.18f }, 0.06f));
            float r = Union(SdCapsule(p, { 0.52f, -0.3f }, { 0.52f, 0.3f }, 0.06f),
                SdCapsule(p, { 0.72f, -0.18f }, { 0.72f, 0.18f }, 0.06f));
            return Union(l, r);
        };
        // The bars on one side are 0.72 - 0.52 - 2 * 0.06 = 0.08 apart, less than two rims of
        // 0.09, so the ink closes the gap between them.
        c.Fill([&](V2 p) { return Union(phone(p), shake(p)) - 0.09f; }, kExtraInk);
        c.Fill(phone, white);
        c.Fill(screen, { 0.35f, 0.55f, 0.85f, 1 });
        c.Fill(shake, white);
        out.emplace_back("Sprites/Vibrate", c.EncodePng());
    }
    {
        Canvas c(64, 64);
        // The white disc drawn next has radius 0.82, which leaves a rim of 0.13.
        c.Fill([](V2 p) { return SdCircle(p, { 0, 0 }, 0.95f); }, kExtraInk);
        c.Draw(
            [](V2 p) {
                return SdCircle(p, { 0, 0 }, 0.82f);
            },
            [](V2 p) {
                return Shade({ 1, 1, 1, 1 }, 1.0f - 0.18f * (p.y + 0.8f));
            });
        out.emplace_back("Sprites/Knob", c.EncodePng());
    }
    {
        // A four-pointed glint with a soft halo: white, tinted per particle
        // (battle sparks, drawn additively).
        Canvas c(32, 32);
        c.Draw([](V2 p) { return Length(p) - 0.95f; },
            [](V2 p) {
                // Falls to 0 exactly where the disc ends, so the halo has no visible edge. Halfway
                // out, fall is 0.5 and alpha 0.45 * 0.25 = 0.11.
                float fall = std::max(0.0f, 1.0f - Length(p) / 0.95f);
                return Rgba { 1, 1, 1, 0.45f * fall * fall };
            });
        // One arm through the centre along `axis`, which must have unit length. The half width
        // shrinks linearly: 0.16 in the middle, 0.08 at 0.475, nothing at 0.95. std::min below
        // joins the two arms.
        auto ray = [](V2 p, V2 axis) {
            float along = std::fabs(p.x * axis.x + p.y * axis.y);
            float across = std::fabs(p.x * axis.y - p.y * axis.x);
            return across - 0.16f * std::max(0.0f, 1.0f - along / 0.95f);
        };
        c.Fill([&](V2 p) { return std::min(ray(p, { 1, 0 }), ray(p, { 0, 1 })); }, { 1, 1, 1, 1 });
        c.Fill([](V2 p) { return SdCircle(p, { 0, 0 }, 0.22f); }, { 1, 1, 1, 1 });
        out.emplace_back("Sprites/Spark", c.EncodePng());
    }
    {
        // A soft, lumpy puff, opaque in the middle and fading out to the
        // edge: white, tinted per particle (battle dust).
        Canvas c(48, 48);
        auto puff = [](V2 p) {
            float lobes = Union(SdCircle(p, { -0.3f, -0.1f }, 0.55f), SdCircle(p, { 0.32f, -0.05f }, 0.5f));
            return Union(lobes, SdCircle(p, { 0.0f, 0.3f }, 0.52f));
        };
        c.Draw(puff, [&](V2 p) {
            // The same function gives the outline and the depth inside it, so alpha is 0 right at
            // the rim. At 0.25 inside, depth is 0.5 and alpha 0.5 * 1.5 = 0.75; from 0.5 inwards
            // it is opaque.
            float depth = std::clamp(-puff(p) / 0.5f, 0.0f, 1.0f);
            return Rgba { 1, 1, 1, depth * (2 - depth) };
        });
        out.emplace_back("Sprites/Dust", c.EncodePng());
    }
    {
        // Across a projectile's trail (rows: one edge to the other): a white
        // core with a dark rim, so that a tinted trail reads on grass, sand
        // and snow alike. Even along its length.
        Canvas c(8, 32, 4);
        // A constant negative distance puts the whole canvas inside the shape, leaving the edges
        // to alpha alone.
        c.Draw([](V2) { return -10.0f; },
            [](V2 p) {
                float across = std::fabs(p.y) / 4.0f; // 0 at the middle, 1 at the edge
                float core = std::clamp(1.0f - (across - 0.4f) / 0.3f, 0.0f, 1.0f);
                // Smoothstep between white (across up to 0.4) and 0.3 grey (from 0.7); at 0.55
                // core is 0.5 and shade 0.65. Alpha stays 1 until 0.85, so the dark rim shows
                // before the fade.
                float shade = 0.3f + 0.7f * core * core * (3 - 2 * core);
                float alpha = std::clamp((1.0f - across) / 0.15f, 0.0f, 1.0f);
                return Rgba { shade, shade, shade, alpha };
            });
        out.emplace_back("Sprites/Trail", c.EncodePng());
    }
    return out;
}

} // namespace tools
