/*
 * Builds battle scenery as lists of model parts: ground with hills and sky, props beside the
 * field, and a boulder. ScenePlaces holds the palettes and seeds; each Build function takes one
 * place, starts from NewModel and appends parts through AddPart or AddSurface. The ground gets its
 * shape and colours from noise that depends on position, while props and boulders draw from an Rng
 * seeded by the place, so adding or removing one draw changes what is generated after it.
 */
#include "tools/modelgen/Scenery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace modelgen {

using namespace engine;

namespace {

constexpr Color PropHex(std::uint32_t rgb)
{
    return Color::FromHex(rgb);
}
Color PropShade(Color c, float f)
{
    return { c.r * f, c.g * f, c.b * f, c.a };
}

// Small deterministic generator (the same seed gives the same scenery on
// every machine; std:: distributions are not specified bit for bit).
struct Rng {
    // Must not be 0, because the xorshift steps below would then return 0 for ever. The + 1 covers
    // seed 0.
    std::uint32_t s;
    explicit Rng(std::uint32_t seed)
        : s(seed * 2654435761u + 1)
    {
    }
    std::uint32_t Next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // 24 bits fit a float exactly, so the result runs from 0 to just under 1 and never rounds up
    // to 1.
    float Unit() { return float(Next() & 0xffffff) / float(0x1000000); }
    float Range(float a, float b) { return a + (b - a) * Unit(); }
};

float Hash(int x, int y, int seed)
{
    // Unsigned arithmetic wraps, so negative grid positions work too. The shifts mix high bits
    // into the low 16 that form the result, which runs from 0 to 1 inclusive.
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Smooth value noise in [0, 1].
float Noise(float x, float y, int seed)
{
    // floor, not a plain cast, puts negative positions in the right cell: x = -0.25 gives ix = -1
    // and fx = 0.75.
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - float(ix), fy = y - float(iy);
    // Easing the fractions brings the slope to 0 at the grid lines, so no creases show between
    // cells.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed), c = Hash(ix, iy + 1, seed),
          d = Hash(ix + 1, iy + 1, seed);
    return Lerp(Lerp(a, b, fx), Lerp(c, d, fx), fy);
}

// Gives 0 up to e0, 1 from e1 on and an S-curve between them: Smooth(8, 15, 11.5) is 0.5. e0 and
// e1 must differ.
float Smooth(float e0, float e1, float x)
{
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The order of the materials matters: 0 is lit and 1 is unlit, and callers of AddSurface pass
// these numbers.
ModelAsset NewModel(const std::string& name)
{
    ModelAsset m;
    m.name = name;
    ModelJoint root;
    root.name = "Root";
    root.path = "Root";
    m.joints.push_back(root);
    Material lit;
    lit.name = "lit";
    Material unlit;
    unlit.name = "unlit";
    unlit.shader = ShaderKind::Unlit;
    m.materials = { lit, unlit };
    return m;
}

// Use the returned reference before the next part is added, since the vector may then move its
// elements.
ModelPart& AddPart(
    ModelAsset& m, PartShape shape, Vector3 size, Vector3 pos, Color color, Vector3 rot = {}, int segments = 8)
{
    ModelPart p;
    p.shape = shape;
    p.size = size;
    p.position = pos;
    p.rotation = rot;
    p.color = color;
    p.segments = segments;
    m.parts.push_back(p);
    return m.parts.back();
}

// A grid of quads with heights and colours from callbacks, as one mesh part.
template <class HeightFn, class ColorFn>
void AddSurface(
    ModelAsset& m, int material, float x0, float x1, float z0, float z1, int nx, int nz, HeightFn height, ColorFn color)
{
    ModelPart p;
    p.shape = PartShape::Mesh;
    p.material = material;
    // Vertices go in row by row, nx + 1 to a row, which is the numbering that at() below relies
    // on. The ground with its 44 by 35 quads gets 45 * 36 = 1620 of them. nx and nz must be at
    // least 1, as both are divisors.
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
            float x = Lerp(x0, x1, float(i) / float(nx)), z = Lerp(z0, z1, float(j) / float(nz));
            p.mesh.positions.push_back({ x, height(x, z), z });
            p.mesh.colors.push_back(color(x, z));
        }
    auto at = [&](int i, int j) { return std::uint32_t(j * (nx + 1) + i); };
    // Both ways of splitting a quad wind their triangles in the same direction, so neighbouring
    // facets face the same side. Keep this when changing the index order.
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            // Alternate the diagonal so the facets do not line up in stripes.
            if ((i + j) % 2 == 0)
                p.mesh.indices.insert(p.mesh.indices.end(),
                    { at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j) });
            else
                p.mesh.indices.insert(p.mesh.indices.end(),
                    { at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1) });
        }
    m.parts.push_back(std::move(p));
}

// Centre line of the dirt path that crosses the field between the armies.
float PathZ(float x, int seed)
{
    // seed shifts the wide wave alone. The path strays at most 0.55 from z = 0.
    return 0.35f * std::sin(x * 0.33f + float(seed)) + 0.2f * std::sin(x * 0.9f);
}

} // namespace

const std::vector<ScenePlace>& ScenePlaces()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // In BuildGround the first two grass colours mix in broad patches and the third shows in small
    // ones.
    static const std::vector<ScenePlace> places = [] {
        std::vector<ScenePlace> v;
        ScenePlace meadow;
        meadow.name = "Meadow";
        meadow.seed = 11;
        meadow.grass[0] = PropHex(0x4f8f34);
        meadow.grass[1] = PropHex(0x6aa53f);
        meadow.grass[2] = PropHex(0x3f7a2c);
        meadow.path[0] = PropHex(0x9c7448);
        meadow.path[1] = PropHex(0x85603a);
        meadow.skyTop = PropHex(0x5aa7e8);
        meadow.skyHorizon = PropHex(0xd4ecfa);
        meadow.hillNear = PropHex(0x3f7d3a);
        meadow.hillFar = PropHex(0x7fa9a0);
        meadow.rock = PropHex(0x9a9a94);
        meadow.flora = ScenePlace::Flora::Meadow;
        v.push_back(meadow);

        ScenePlace desert;
        desert.name = "Desert";
        desert.seed = 23;
        desert.grass[0] = PropHex(0xc9a463);
        desert.grass[1] = PropHex(0xd8b676);
        desert.grass[2] = PropHex(0xb48e52);
        desert.path[0] = PropHex(0xa27340);
        desert.path[1] = PropHex(0x8c6236);
        desert.skyTop = PropHex(0x4f95d6);
        desert.skyHorizon = PropHex(0xf6dfb2);
        desert.hillNear = PropHex(0xc08a50);
        desert.hillFar = PropHex(0xe6bf92);
        desert.rock = PropHex(0xc07a48);
        desert.flora = ScenePlace::Flora::Desert;
        v.push_back(desert);

        ScenePlace snow;
        snow.name = "Snow";
        snow.seed = 37;
        snow.grass[0] = PropHex(0xc9d4e0);
        snow.grass[1] = PropHex(0xb9c7d6);
        snow.grass[2] = PropHex(0xa6b6c9);
        snow.path[0] = PropHex(0x8a8078);
        snow.path[1] = PropHex(0x746a62);
        snow.skyTop = PropHex(0x7d9cc0);
        snow.skyHorizon = PropHex(0xe4ebf2);
        snow.hillNear = PropHex(0xc4d0de);
        snow.hillFar = PropHex(0xaebfd3);
        snow.rock = PropHex(0x7d828c);
        snow.flora = ScenePlace::Flora::Snow;
        v.push_back(snow);
        return v;
    }();
    return places;
}

ModelAsset BuildGround(const ScenePlace& pl)
{
    ModelAsset m = NewModel("Scenery/" + pl.name + "/Ground");
    const int seed = pl.seed;
    // The play area stays at or just below y = 0: unit shadows and the cell
    // marks lie on that plane. Outside it the ground swells a little.
    auto height = [&](float x, float z) {
        float bump = -0.05f * Noise(x * 0.7f, z * 0.7f, seed);
        // side is 0 while |x| <= 8 and z <= 8.5, which leaves just the bump between -0.05 and 0.
        // At x = 11.5 and z = 0 it is 0.5, so the ground rises there by at most 0.45.
        float side = Smooth(8.0f, 15.0f, std::fabs(x)) + Smooth(8.5f, 11.0f, z);
        return bump + side * 0.9f * Noise(x * 0.25f, z * 0.25f, seed + 5);
    };
    auto color = [&](float x, float z) {
        float broad = Noise(x * 0.12f, z * 0.12f, seed + 1);
        float fine = Noise(x * 0.9f, z * 0.9f, seed + 2);
        Color c = Lerp(pl.grass[0], pl.grass[1], broad);
        c = Lerp(c, pl.grass[2], Smooth(0.55f, 0.85f, fine));
        // The path reaches 1.05 to 1.4 to each side of PathZ, and its edge blends over 0.45. The
        // fixed second coordinate makes the width depend on x alone.
        float half = 1.05f + 0.35f * Noise(x * 0.6f, 3.0f, seed + 3);
        float d = std::fabs(z - PathZ(x, seed));
        float onPath = 1.0f - Smooth(half - 0.35f, half + 0.1f, d);
        Color dirt = Lerp(pl.path[0], pl.path[1], Noise(x * 1.3f, z * 1.3f, seed + 4));
        c = Lerp(c, dirt, onPath);
        // Darker away from the field: draws the eye to the armies.
        float far = Smooth(9.0f, 17.0f, std::fabs(x)) * 0.12f;
        c = PropShade(c, 1.0f - far);
        c.a = 1;
        return c;
    };
    AddSurface(m, 0, -17.6f, 17.6f, -16.0f, 11.6f, 44, 35, height, color);

    // Hills behind the enemy's side: a far ridge over a low near one.
    auto ridge = [&](int material, float z, float base, float amp, float scale, Color top, Color foot, int s) {
        AddSurface(
            m, material, -40, 40, z - 3.0f, z, 40, 2,
            [&](float x, float zz) {
                // t runs from 0 at the front edge to 1 at the crest. The square root climbs
                // steeply and then flattens: the middle row, at t = 0.5, already has 0.71 of the
                // crest height. Taking off 0.3 sinks the foot of the hill, and max keeps a
                // rounding error from reaching the root as a negative number.
                float t = (zz - (z - 3.0f)) / 3.0f;
                float crest = base + amp * Noise(x * scale, 0.5f, s) + 0.4f * amp * Noise(x * scale * 3, 1.5f, s);
                return crest * std::sqrt(std::max(0.0f, t)) - 0.3f;
            },
            [&](float, float zz) {
                float t = (zz - (z - 3.0f)) / 3.0f;
                return Lerp(foot, top, t);
            });
    };
    // The far strip covers z from 8.3 to 11.3 and the near one 7.6 to 10.6, so the near ridge
    // stands in front. Different seeds keep their outlines from matching.
    ridge(0, 11.3f, 1.1f, 2.2f, 0.13f, pl.hillFar, PropShade(pl.hillFar, 0.97f), seed + 7);
    ridge(0, 10.6f, 0.3f, 0.9f, 0.22f, pl.hillNear, PropShade(pl.hillNear, 0.9f), seed + 8);

    // Sky: a wall behind the hills, horizon colour at the bottom.
    AddSurface(
        m, 1, -60, 60, 0, 1, 4, 4, [](float, float) { return 0.0f; },
        [&](float, float v) { return Lerp(pl.skyHorizon, pl.skyTop, Smooth(0.0f, 1.0f, v)); });
    // This reference holds because no part is added after it.
    ModelPart& sky = m.parts.back();
    // The surface was made flat with z from 0 to 1, which also drove its colour; now z turns into
    // height. Its five rows land at y = -1, 0.875, 6.5, 15.875 and 29, closest together near the
    // horizon. The wall stands at z = 11.5, just behind the far ridge, which ends at 11.3.
    for (Vector3& p : sky.mesh.positions)
        p = { p.x, -1.0f + 30.0f * p.z * p.z, 11.5f };
    // Raised this way the quads keep their winding and face the camera (-z).
    return m;
}

namespace {

// at is the point on the ground, while parts are placed by their centre: a trunk 1.3 * s tall sits
// at 0.65 * s. Meadow trees take three draws from r and the others two, so the flora also affects
// where later props land.
void Tree(ModelAsset& m, Rng& r, Vector3 at, ScenePlace::Flora flora)
{
    float s = r.Range(0.85f, 1.3f);
    if (flora == ScenePlace::Flora::Meadow) {
        Color trunk = PropHex(0x7a5230), leaf = Lerp(PropHex(0x3f8a32), PropHex(0x5aa83c), r.Unit());
        AddPart(
            m, PartShape::Cylinder, { 0.28f * s, 1.3f * s, 0.28f * s }, at + Vector3 { 0, 0.65f * s, 0 }, trunk, {}, 6);
        AddPart(m, PartShape::Sphere, { 1.7f * s, 1.5f * s, 1.7f * s }, at + Vector3 { 0, 1.9f * s, 0 }, leaf,
            { 0, r.Range(0, 90), 0 }, 7);
        AddPart(m, PartShape::Sphere, { 1.1f * s, 1.0f * s, 1.1f * s }, at + Vector3 { 0.3f * s, 2.6f * s, 0.1f * s },
            PropShade(leaf, 1.12f), {}, 6);
    } else if (flora == ScenePlace::Flora::Snow) {
        Color trunk = PropHex(0x5e4030), needle = Lerp(PropHex(0x2f5e44), PropHex(0x3c7052), r.Unit()),
              snow = PropHex(0xf4f8fc);
        AddPart(
            m, PartShape::Cylinder, { 0.22f * s, 0.8f * s, 0.22f * s }, at + Vector3 { 0, 0.4f * s, 0 }, trunk, {}, 6);
        // Three tiers, 1.6, 1.2 and 0.8 wide and 0.75 apart before scaling. Each carries a
        // narrower white cone, raised by 0.32 and turned with its tier so that the facets line up.
        for (int i = 0; i < 3; ++i) {
            float w = (1.6f - 0.4f * float(i)) * s, y = (0.9f + 0.75f * float(i)) * s;
            AddPart(
                m, PartShape::Cone, { w, 1.1f * s, w }, at + Vector3 { 0, y, 0 }, needle, { 0, float(i) * 20, 0 }, 7);
            AddPart(m, PartShape::Cone, { w * 0.55f, 0.5f * s, w * 0.55f }, at + Vector3 { 0, y + 0.32f * s, 0 }, snow,
                { 0, float(i) * 20, 0 }, 7);
        }
    } else {
        // Cactus with two arms.
        Color green = Lerp(PropHex(0x4f8a3c), PropHex(0x6a9c48), r.Unit());
        float h = 1.6f * s;
        AddPart(m, PartShape::Capsule, { 0.42f * s, h, 0.42f * s }, at + Vector3 { 0, h * 0.5f, 0 }, green, {}, 7);
        AddPart(m, PartShape::Capsule, { 0.28f * s, 0.7f * s, 0.28f * s }, at + Vector3 { 0.36f * s, h * 0.62f, 0 },
            green, {}, 6);
        AddPart(m, PartShape::Capsule, { 0.26f * s, 0.6f * s, 0.26f * s }, at + Vector3 { -0.34f * s, h * 0.48f, 0 },
            green, {}, 6);
        // The two boxes join the arms to the stem.
        AddPart(m, PartShape::Box, { 0.5f * s, 0.12f * s, 0.2f * s }, at + Vector3 { 0.2f * s, h * 0.45f, 0 }, green);
        AddPart(
            m, PartShape::Box, { 0.45f * s, 0.12f * s, 0.2f * s }, at + Vector3 { -0.18f * s, h * 0.34f, 0 }, green);
    }
}

void Bush(ModelAsset& m, Rng& r, Vector3 at, ScenePlace::Flora flora)
{
    float s = r.Range(0.6f, 1.0f);
    Color c = flora == ScenePlace::Flora::Meadow ? Lerp(PropHex(0x4f9a38), PropHex(0x6fb548), r.Unit())
        : flora == ScenePlace::Flora::Snow       ? PropHex(0xf0f5fa)
                                                 : Lerp(PropHex(0x9a8a50), PropHex(0x7a6a3a), r.Unit());
    for (int i = 0; i < 3; ++i) {
        // 2.1 radians is about a third of a turn, which spreads the three lumps round the centre;
        // the random part of up to 1 radian hides the pattern.
        float a = float(i) * 2.1f + r.Range(0, 1);
        float rad = s * r.Range(0.45f, 0.7f);
        AddPart(m, PartShape::Sphere, { rad * 2, rad * 1.5f, rad * 2 },
            at + Vector3 { 0.35f * s * std::cos(a), rad * 0.55f, 0.35f * s * std::sin(a) },
            PropShade(c, r.Range(0.92f, 1.08f)), {}, 6);
    }
    if (flora == ScenePlace::Flora::Meadow && r.Unit() < 0.5f) // flowers
        for (int i = 0; i < 3; ++i)
            AddPart(m, PartShape::Box, { 0.12f, 0.12f, 0.12f },
                at + Vector3 { r.Range(-0.4f, 0.4f), 0.75f * s, r.Range(-0.4f, 0.4f) },
                i % 2 ? PropHex(0xf6e04a) : PropHex(0xf07aa0));
}

void Stone(ModelAsset& m, Rng& r, Vector3 at, Color rock, bool snowy)
{
    float s = r.Range(0.4f, 0.9f);
    Vector3 size { s * r.Range(1.0f, 1.6f), s * r.Range(0.6f, 0.9f), s * r.Range(0.9f, 1.3f) };
    // The centre sits at 0.3 of the height, not 0.5, which buries about the lowest fifth so that
    // the stone looks settled in the ground.
    AddPart(m, PartShape::Sphere, size, at + Vector3 { 0, size.y * 0.3f, 0 }, PropShade(rock, r.Range(0.9f, 1.1f)),
        { r.Range(-10, 10), r.Range(0, 180), r.Range(-10, 10) }, 5);
    if (snowy)
        AddPart(m, PartShape::Sphere, { size.x * 0.8f, size.y * 0.4f, size.z * 0.8f },
            at + Vector3 { 0, size.y * 0.68f, 0 }, PropHex(0xf6f9fc), {}, 5);
}

// Posts and two rails along z at x, from z0 to z1.
void Fence(ModelAsset& m, float x, float z0, float z1, ScenePlace::Flora flora)
{
    Color wood = flora == ScenePlace::Flora::Desert ? PropHex(0x9a7450) : PropHex(0x8a6238);
    // A fence 6.6 long gets int(5.07) + 1 = 6 posts, 1.32 apart. There are at least two because
    // the spacing divides by posts - 1.
    int posts = std::max(2, int((z1 - z0) / 1.3f) + 1);
    for (int i = 0; i < posts; ++i) {
        float z = Lerp(z0, z1, float(i) / float(posts - 1));
        AddPart(m, PartShape::Box, { 0.16f, 0.9f, 0.16f }, { x, 0.45f, z }, PropShade(wood, 0.9f));
        if (flora == ScenePlace::Flora::Snow)
            AddPart(m, PartShape::Box, { 0.2f, 0.08f, 0.2f }, { x, 0.93f, z }, PropHex(0xf4f8fc));
    }
    float len = z1 - z0, mid = (z0 + z1) * 0.5f;
    AddPart(m, PartShape::Box, { 0.08f, 0.1f, len }, { x, 0.7f, mid }, wood);
    AddPart(m, PartShape::Box, { 0.08f, 0.1f, len }, { x, 0.38f, mid }, wood);
    if (flora == ScenePlace::Flora::Snow)
        AddPart(m, PartShape::Box, { 0.12f, 0.05f, len }, { x, 0.77f, mid }, PropHex(0xf4f8fc));
}

} // namespace

ModelAsset BuildProps(const ScenePlace& pl)
{
    ModelAsset m = NewModel("Scenery/" + pl.name + "/Props");
    Rng r(std::uint32_t(pl.seed));
    const bool snowy = pl.flora == ScenePlace::Flora::Snow;
    std::vector<Vector3> taken;
    // Compares squared distances, which needs no root. The gap is that of the newcomer, whatever
    // its neighbour asked for: a bush may stand 1.1 from a tree although trees keep 2.2 from each
    // other.
    auto freeAt = [&](Vector3 p, float gap) {
        for (Vector3 q : taken)
            if ((p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z) < gap * gap)
                return false;
        return true;
    };
    // Outside the corridor the armies use: the grids span |x| <= 4 between
    // z = -7.4 and z = 7.4, and units chase each other inside |x| < 6.
    auto outside = [](Vector3 p, float margin) { return std::fabs(p.x) >= 6.0f + margin; };

    // Fences along both edges of the player's half.
    for (float side : { -1.0f, 1.0f })
        Fence(m, side * 5.6f, -9.4f, -2.8f, pl.flora);
    // The fences are entered as points because bushes may come as close as |x| = 6.3, just 0.7
    // from the fence line at 5.6.
    for (float side : { -1.0f, 1.0f })
        for (float z = -9.4f; z <= -2.8f; z += 1.3f)
            taken.push_back({ side * 5.6f, 0, z });

    // Trees and cacti: outer bands and behind the enemy.
    for (int tries = 0, placed = 0; tries < 900 && placed < 46; ++tries) {
        // A rejected try still uses up two draws. The limit of 900 tries ends the loop when room
        // runs out, so fewer than 46 trees may be placed. Trees go before bushes because they need
        // the wider gap.
        Vector3 p { r.Range(-16, 16), 0, r.Range(-14, 9.5f) };
        if (!outside(p, 1.6f) || !freeAt(p, 2.2f))
            continue;

        Tree(m, r, p, pl.flora);
        taken.push_back(p);
        ++placed;
    }
    // Bushes and stones closer in, some at the field's very edge.
    for (int tries = 0, placed = 0; tries < 900 && placed < 40; ++tries) {
        Vector3 p { r.Range(-13, 13), 0, r.Range(-13, 9.5f) };
        if (!outside(p, 0.3f) || !freeAt(p, 1.1f))
            continue;
        if (r.Unit() < 0.5f)
            Bush(m, r, p, pl.flora);
        else
            Stone(m, r, p, pl.rock, snowy);
        taken.push_back(p);
        ++placed;
    }
    return m;
}

ModelAsset BuildBoulder(const ScenePlace& pl)
{
    ModelAsset m = NewModel("Scenery/" + pl.name + "/Boulder");
    // The added 100 gives the boulder a different random sequence from the props of the same
    // place.
    Rng r(std::uint32_t(pl.seed + 100));
    // Overlapping faceted lumps inside the unit box (y from -0.5 to 0.5).
    for (int i = 0; i < 5; ++i) {
        float x = r.Range(-0.22f, 0.22f), z = r.Range(-0.15f, 0.15f);
        float h = r.Range(0.75f, 1.0f);
        // A centre at -0.5 + h / 2 puts the base of each lump at -0.5 whatever its height, before
        // the small tilt. The tops then lie between 0.25 and 0.5, where the snow cap below is
        // placed.
        AddPart(m, PartShape::Sphere, { r.Range(0.5f, 0.62f), h, r.Range(0.75f, 0.95f) }, { x, -0.5f + h * 0.5f, z },
            PropShade(pl.rock, r.Range(0.88f, 1.1f)), { r.Range(-8, 8), r.Range(0, 180), r.Range(-8, 8) }, 6);
    }
    if (pl.flora == ScenePlace::Flora::Snow)
        AddPart(m, PartShape::Sphere, { 0.9f, 0.3f, 0.9f }, { 0, 0.4f, 0 }, PropHex(0xf6f9fc), {}, 6);
    return m;
}

} // namespace modelgen
