/*
 * Draws shapes into a float canvas and encodes the result as PNG. The Sd functions return a signed
 * distance, which the canvas turns into pixel coverage; Blend then composites the paint over what
 * is there, so later shapes cover earlier ones. Pixels stay premultiplied until At divides the
 * alpha out again for EncodePng.
 */
#include "tools/lib/Raster.h"

#include <cstdlib>
#include <zlib.h>

namespace {
// The PNG writer's deflate step through zlib at its best level: the writer's
// own compressor has fixed Huffman codes only, and the sprites make up much
// of the download. Lossless either way; the pixels are the same.
unsigned char* ZlibCompress(unsigned char* data, int length, int* outLength, int /*quality*/)
{
    // `size` goes in as the buffer's capacity, the worst case for this length, and comes back from
    // compress2 as the bytes used.
    uLongf size = compressBound(uLong(length));
    // The PNG writer releases this buffer itself, with free by default, so it must come from
    // malloc.
    auto* out = static_cast<unsigned char*>(std::malloc(size));
    if (!out || compress2(out, &size, data, uLong(length), Z_BEST_COMPRESSION) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = int(size);
    return out;
}
} // namespace

// These macros take effect only if defined before the include, and ZlibCompress must already be
// declared there.
#define STBIW_ZLIB_COMPRESS ZlibCompress
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace tools {

Rgba Mix(Rgba a, Rgba b, float t)
{
    return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t };
}

Rgba Shade(Rgba c, float f)
{
    return { std::clamp(c.r * f, 0.0f, 1.0f), std::clamp(c.g * f, 0.0f, 1.0f), std::clamp(c.b * f, 0.0f, 1.0f), c.a };
}

Rgba Hsv(float h, float s, float v, float alpha)
{
    // The double fmod wraps negative hues too: -30 becomes 330, then 5.5, which lands in the
    // default case.
    h = std::fmod(std::fmod(h, 360.0f) + 360.0f, 360.0f) / 60.0f;
    float c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    switch (int(h)) {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
        break;
    }
    return { r + m, g + m, b + m, alpha };
}

float SdCircle(V2 p, V2 c, float r)
{
    return Length(p - c) - r;
}

// The box is shrunk by the corner radius and the distance then reduced by it, so `half` includes
// the rounding. With half (3, 2) and r 1, the point (3, 2) gives 1.41 - 1 = 0.41, outside the
// rounded corner.
float SdBox(V2 p, V2 c, V2 half, float r)
{
    V2 d = { std::fabs(p.x - c.x) - half.x + r, std::fabs(p.y - c.y) - half.y + r };
    V2 outside = { std::max(d.x, 0.0f), std::max(d.y, 0.0f) };
    return Length(outside) + std::min(std::max(d.x, d.y), 0.0f) - r;
}

// Projects p onto the segment and clamps to its ends, which makes the caps round. The ends a and b
// must differ, or the division is by zero.
float SdCapsule(V2 p, V2 a, V2 b, float r)
{
    V2 pa = p - a, ba = b - a;
    float h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
    return Length(pa - ba * h) - r;
}

float SdTriangle(V2 p, V2 a, V2 b, V2 c)
{
    // Distance to the nearest edge, negative when inside all three.
    V2 e[3] = { b - a, c - b, a - c };
    V2 v[3] = { p - a, p - b, p - c };
    // The winding sign lets the corners come in either order. `best` holds a squared distance
    // until the final square root.
    float orient = e[0].x * e[2].y - e[0].y * e[2].x > 0 ? 1.0f : -1.0f;
    float best = 1e30f, side = 1e30f;
    for (int i = 0; i < 3; ++i) {
        float t = std::clamp(Dot(v[i], e[i]) / Dot(e[i], e[i]), 0.0f, 1.0f);
        V2 q = v[i] - e[i] * t;
        best = std::min(best, Dot(q, q));
        side = std::min(side, orient * (v[i].x * e[i].y - v[i].y * e[i].x));
    }
    return side > 0 ? -std::sqrt(best) : std::sqrt(best);
}

float SdStar(V2 p, V2 centre, float r, float inner)
{
    // Fold the plane into one of the ten half-point sectors, then measure
    // against the edge from the outer point to the inner corner.
    V2 q = p - centre;
    q.y = -q.y;
    const float pi = 3.14159265f;
    float sector = 2 * pi / 5;
    float angle = std::atan2(q.x, q.y); // 0 = straight up
    angle = std::fmod(std::fmod(angle, sector) + sector, sector);
    // Mirrors the far half of a sector onto the near one: 60 degrees from a tip is 12 from the
    // next, as tips are 72 apart.
    if (angle > sector / 2)
        angle = sector - angle;
    float len = Length(q);
    V2 f = { len * std::sin(angle), len * std::cos(angle) };
    V2 tip = { 0, r };
    V2 corner = { inner * r * std::sin(sector / 2), inner * r * std::cos(sector / 2) };
    V2 e = corner - tip, v = f - tip;
    float t = std::clamp(Dot(v, e) / Dot(e, e), 0.0f, 1.0f);
    float d = Length(v - e * t);
    float cross = e.x * v.y - e.y * v.x; // < 0: on the centre side
    return cross < 0 ? -d : d;
}

float SdArc(V2 p, V2 centre, float radius, float half, float direction, float aperture)
{
    // Turns the arc's middle onto the positive x axis, so one absolute angle covers both sides.
    // Past the aperture the distance is to the nearer end point, which gives round caps.
    V2 q = Rotate(p - centre, -direction);
    float angle = std::fabs(std::atan2(q.y, q.x));
    if (angle <= aperture)
        return std::fabs(Length(q) - radius) - half;
    V2 end = { radius * std::cos(aperture), radius * std::sin(aperture) };
    V2 qa = { q.x, std::fabs(q.y) };
    return Length(qa - end) - half;
}

// Without a positive scale, half the shorter side is used: 96 x 48 gives 24, so x spans -2 to 2
// and y -1 to 1.
Canvas::Canvas(int w, int h, float s)
    : width(w)
    , height(h)
    , scale(s > 0 ? s : std::min(w, h) / 2.0f)
    , pixels(std::size_t(w) * h, Rgba { 0, 0, 0, 0 })
{
}

V2 Canvas::ToUnits(int x, int y) const
{
    return { (x + 0.5f - width / 2.0f) / scale, (y + 0.5f - height / 2.0f) / scale };
}

void Canvas::Blend(int x, int y, Rgba c, float coverage)
{
    Rgba& d = pixels[std::size_t(y) * width + x];
    float a = std::clamp(c.a, 0.0f, 1.0f) * coverage;
    d.r = c.r * a + d.r * (1 - a);
    d.g = c.g * a + d.g * (1 - a);
    d.b = c.b * a + d.b * (1 - a);
    d.a = a + d.a * (1 - a);
}

Rgba Canvas::At(int x, int y) const
{
    Rgba p = pixels[std::size_t(y) * width + x];
    if (p.a <= 0)
        return { 0, 0, 0, 0 };
    return { p.r / p.a, p.g / p.a, p.b / p.a, p.a };
}

std::string Canvas::EncodePng() const
{
    std::vector<unsigned char> rgba(std::size_t(width) * height * 4);
    auto byte = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgba p = At(x, y);
            unsigned char* o = &rgba[(std::size_t(y) * width + x) * 4];
            unsigned char alpha = byte(p.a);
            // An alpha that rounds to 0 also clears the colour, so invisible pixels share the same
            // bytes.
            o[0] = alpha ? byte(p.r) : 0;
            o[1] = alpha ? byte(p.g) : 0;
            o[2] = alpha ? byte(p.b) : 0;
            o[3] = alpha;
        }
    std::string out;
    // The writer takes a plain function pointer, so the lambda captures nothing and reaches `out`
    // through the context argument.
    auto sink = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
    };
    stbi_write_png_to_func(sink, &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

} // namespace tools
