#pragma once
// ConfettiBurst: paper confetti drawn on a screen-space canvas, so it lies in
// front of the whole field (ground, soldiers, their bars and numbers) and
// behind the pages, whose canvas sorts above it. Burst() throws `count`
// pieces from two cannons at the lower left and right edges of its rectangle
// (`cannonHeight` of the way up), up and inward; they slow in the air, fall,
// sway and spin (a piece's drawn width follows the cosine of its turn) and
// fade out over the last `fadeTime` seconds of their life.
//
// Units: canvas units (the 1080 x 1920 reference) and seconds of game time.
// The scatter comes from a generator of its own with a fixed seed, never the
// shared one the battles are seeded with, so a victory's confetti changes no
// later battle. Plain colour quads (no texture), one per live piece, at most
// `count` at a time.
#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <vector>

class ConfettiBurst : public engine::Graphic {
public:
    int count = 160;
    float cannonHeight = 0.3f;
    float speedMin = 1500;
    float speedMax = 2600;
    float gravity = 1700;
    float drag = 1.6f; // share of the speed lost per second
    float lifeMin = 2.4f;
    float lifeMax = 3.4f;
    float fadeTime = 0.6f;
    float sizeMin = 22;
    float sizeMax = 38;
    std::vector<engine::Color> colors;

    void Burst();
    int LiveCount() const { return int(pieces.size()); }

    void Update() override;
    void OnPopulateMesh(engine::VertexHelper& vh) override;
    static void Register();

private:
    struct Piece {
        engine::Vector2 position;
        engine::Vector2 velocity;
        engine::Vector2 size;
        engine::Color color;
        float age = 0;
        float life = 1;
        float spin = 0; // turns per second
        float phase = 0;
        float sway = 0;
    };
    float Next(float lo, float hi);
    std::vector<Piece> pieces;
    uint32_t seed = 0x9e3779b9u;
};
