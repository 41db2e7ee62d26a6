#pragma once
// A small anti-aliased rasteriser for the generated sprites. Shapes are signed
// distance functions (negative inside, in pixels); coverage of a pixel is
// clamp(0.5 - distance), which gives one pixel of smooth edge. Pixels are
// stored premultiplied; EncodePng writes straight-alpha RGBA8.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct V2 {
    float x = 0, y = 0;
    V2 operator+(V2 o) const { return { x + o.x, y + o.y }; }
    V2 operator-(V2 o) const { return { x - o.x, y - o.y }; }
    V2 operator*(float s) const { return { x * s, y * s }; }
};
inline float Dot(V2 a, V2 b)
{
    return a.x * b.x + a.y * b.y;
}
inline float Length(V2 a)
{
    return std::sqrt(Dot(a, a));
}
inline V2 Rotate(V2 p, float radians)
{
    float c = std::cos(radians), s = std::sin(radians);
    return { c * p.x - s * p.y, s * p.x + c * p.y };
}

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1; // straight alpha, 0..1
};
Rgba Mix(Rgba a, Rgba b, float t);
Rgba Shade(Rgba c, float factor); // scales r, g, b; keeps alpha
Rgba Hsv(float hueDegrees, float saturation, float value, float alpha = 1);

// Distance functions in any unit; the canvas scales them to pixels.
float SdCircle(V2 p, V2 centre, float radius);
float SdBox(V2 p, V2 centre, V2 half, float cornerRadius);
float SdCapsule(V2 p, V2 a, V2 b, float radius);
float SdTriangle(V2 p, V2 a, V2 b, V2 c);
// Five-pointed star with one point up (y grows downward), `inner` the ratio
// of the inner to the outer radius.
float SdStar(V2 p, V2 centre, float radius, float inner);
// Ring of the circle (centre, radius) with half thickness `half`, kept where
// the direction from the centre is within `aperture` radians of `direction`.
float SdArc(V2 p, V2 centre, float radius, float half, float direction, float aperture);
inline float Union(float a, float b)
{
    return std::min(a, b);
}
inline float Intersect(float a, float b)
{
    return std::max(a, b);
}
inline float Subtract(float a, float b)
{
    return std::max(a, -b);
}

class Canvas {
public:
    // Shapes are given in "units": x = (pixelX + 0.5 - width/2) / scale, same
    // for y; scale defaults to half the smaller side, so units run -1..1.
    Canvas(int width, int height, float scale = 0);
    int Width() const { return width; }
    int Height() const { return height; }
    float Scale() const { return scale; }
    V2 ToUnits(int x, int y) const;

    // Composites `paint` over the canvas where `sdf` (in units) is inside.
    template <class Sdf, class Paint> void Draw(Sdf sdf, Paint paint)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                V2 p = ToUnits(x, y);
                float coverage = std::clamp(0.5f - sdf(p) * scale, 0.0f, 1.0f);
                if (coverage > 0)
                    Blend(x, y, paint(p), coverage);
            }
    }
    template <class Sdf> void Fill(Sdf sdf, Rgba colour)
    {
        Draw(sdf, [&](V2) { return colour; });
    }
    // The shape with an outline of `width` units around it.
    template <class Sdf, class Paint> void DrawOutlined(Sdf sdf, Paint paint, Rgba outline, float width)
    {
        Fill([&](V2 p) { return sdf(p) - width; }, outline);
        Draw(sdf, paint);
    }
    void Blend(int x, int y, Rgba colour, float coverage);
    Rgba At(int x, int y) const; // straight alpha

    // PNG bytes (RGBA8). Deterministic for a given canvas.
    std::string EncodePng() const;

private:
    int width, height;
    float scale;
    std::vector<Rgba> pixels; // premultiplied
};

} // namespace tools
