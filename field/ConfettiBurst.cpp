/*
 * Simulates and draws paper pieces as coloured quads. Burst fills the list with randomised pieces,
 * Update ages, moves and removes them, and OnPopulateMesh turns what is left into rectangles. Both
 * Burst and Update mark the vertices dirty, since the mesh depends on the list they change.
 */
#include "field/ConfettiBurst.h"

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

// The top 24 bits of the state, which a float holds exactly, are divided by 2^24 to give a
// fraction from 0 up to but not including 1. The state must never be 0, as xorshift would then
// stay at 0.
float ConfettiBurst::Next(float lo, float hi)
{
    // xorshift32: cheap, and nothing else draws from it.
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
}

void ConfettiBurst::Burst()
{
    engine::RectTransform* rt = GetRectTransform();
    engine::Rect r = rt ? rt->GetRect() : engine::Rect {};
    // A new burst replaces the pieces still in the air, which keeps the total within count.
    pieces.clear();
    // A negative count would become a huge size_t, so it is clamped; the loop below then throws
    // nothing.
    pieces.reserve(size_t(std::max(count, 0)));
    static const engine::Color fallback[] = { { 1.0f, 0.80f, 0.20f, 1 }, { 0.95f, 0.30f, 0.35f, 1 },
        { 0.30f, 0.60f, 1.0f, 1 }, { 0.35f, 0.85f, 0.45f, 1 }, { 0.70f, 0.45f, 0.95f, 1 }, { 1, 1, 1, 1 } };
    for (int i = 0; i < count; ++i) {
        Piece p;
        const bool left = i % 2 == 0;
        p.position = { left ? r.x : r.XMax(), r.y + r.height * cannonHeight + Next(-40, 40) };
        // Up and inward, 55 to 80 degrees above the horizon.
        float angle = Next(55, 80) * engine::Deg2Rad;
        float speed = Next(speedMin, speedMax);
        p.velocity = { std::cos(angle) * speed * (left ? 1.0f : -1.0f), std::sin(angle) * speed };
        float s = Next(sizeMin, sizeMax);
        p.size = { s, s * Next(0.45f, 0.7f) };
        // Halving the index gives both cannons the same colours: pieces 0 and 1 take the first, 2
        // and 3 the second.
        if (colors.empty())
            p.color = fallback[size_t(i / 2) % std::size(fallback)];
        else
            p.color = colors[size_t(i / 2) % colors.size()];
        p.life = Next(lifeMin, lifeMax);
        p.spin = Next(0.8f, 2.4f);
        p.phase = Next(0, 1);
        p.sway = Next(-160, 160);
        pieces.push_back(p);
    }
    SetVerticesDirty();
}

void ConfettiBurst::Update()
{
    if (pieces.empty())
        return;
    const float dt = engine::Time::deltaTime;
    // At drag 1.6 and a 0.02 s frame, 0.968 of the speed is kept. The clamp stops a very long
    // frame from reversing the motion.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (Piece& p : pieces) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.velocity = p.velocity * keep;
        // Falling paper drifts sideways as it turns.
        float drift = p.sway * std::sin((p.age * p.spin + p.phase) * 6.2831853f);
        // The drift goes into the position only, so it never builds up in the velocity.
        p.position = p.position + engine::Vector2 { p.velocity.x + drift, p.velocity.y } * dt;
    }
    // Removal precedes the dirty mark, so the frame that drops the last piece still refreshes the
    // mesh to empty.
    std::erase_if(pieces, [](const Piece& p) { return p.age >= p.life; });
    SetVerticesDirty();
}

void ConfettiBurst::OnPopulateMesh(engine::VertexHelper& vh)
{
    vh.Clear();
    for (const Piece& p : pieces) {
        float turn = std::fabs(std::cos((p.age * p.spin + p.phase) * 6.2831853f));
        // A piece never gets thinner than 15% of its width: one 30 wide swings between 4.5 and 30,
        // twice per turn.
        float w = p.size.x * (0.15f + 0.85f * turn);
        engine::Color c = p.color * color;
        float left = p.life - p.age;
        // With fadeTime 0.6, a piece with 0.3 s left is drawn at half its alpha. A fadeTime of 0
        // skips the division.
        if (left < fadeTime && fadeTime > 0)
            c.a *= std::max(left, 0.0f) / fadeTime;
        vh.AddRect({ p.position.x - w * 0.5f, p.position.y - p.size.y * 0.5f, w, p.size.y }, c);
    }
}

void ConfettiBurst::Register()
{
    engine::RegisterType<ConfettiBurst>("ConfettiBurst")
        .Inherit("Graphic")
        .Field("count", &ConfettiBurst::count)
        .Field("cannonHeight", &ConfettiBurst::cannonHeight)
        .Field("speedMin", &ConfettiBurst::speedMin)
        .Field("speedMax", &ConfettiBurst::speedMax)
        .Field("gravity", &ConfettiBurst::gravity)
        .Field("drag", &ConfettiBurst::drag)
        .Field("lifeMin", &ConfettiBurst::lifeMin)
        .Field("lifeMax", &ConfettiBurst::lifeMax)
        .Field("fadeTime", &ConfettiBurst::fadeTime)
        .Field("sizeMin", &ConfettiBurst::sizeMin)
        .Field("sizeMax", &ConfettiBurst::sizeMax)
        .Field("colors", &ConfettiBurst::colors)
        .Method("Burst", &ConfettiBurst::Burst);
}
