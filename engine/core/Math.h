/*
 * Supplies small value types for vectors, colours, rotations, 4x4 matrices, integer cells and
 * rectangles, with free functions that blend, measure and normalise them. The types build on each
 * other: quaternions are made from axis-angle turns with the vector helpers, and Matrix4x4::TRS
 * merges a translation, a quaternion and a scale into one matrix for transforming points. There is
 * no shared mutable state. Normalize answers degenerate input with a zero vector or the identity
 * rotation, and LookRotation and LookAt test for that zero to choose a fallback axis.
 */
#pragma once
// Value math types shared by the whole engine and the game.
// Conventions: world space is left-handed as the scene data means it (+x
// right, +y up, +z away from a camera at rest); view space is GL's
// right-handed one, the camera looking down -z (Camera::ViewMatrix flips z).
// Matrix4x4::LookAt builds a plain right-handed view without that flip.
// Matrices are column-major (m[column * 4 + row]), act on column vectors
// (p' = M * p) and upload to GL without transposing. Angles given to the
// Euler helpers are degrees; rotation order is Z, then X, then Y
// (q = qy * qx * qz), so yaw is applied last.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;

inline float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
// The lower bound is tested first, so it wins for a value below it even if `lo` exceeds `hi`. NaN
// fails both comparisons and comes back unchanged, here and in Clamp01.
inline float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
// `t` is not clamped, so values outside 0..1 extrapolate: Lerp(0, 10, 1.5) is 15. The vector and
// colour overloads behave the same way.
inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
// Linear interpolation of angles in degrees along the shortest way.
inline float LerpAngle(float a, float b, float t)
{
    // fmod keeps the sign of its first operand and stays within (-360, 360), so one correction by
    // 360 brings d into [-180, 180]. From 350 to 10, d is -340, then 20, and t = 0.5 gives 360:
    // the result is not wrapped.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    if (d < -180.0f)
        d += 360.0f;
    return a + d * t;
}

// Equality compares components exactly, without tolerance, and division does not check for a zero
// divisor; Vector3 follows the same rules.
struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_)
        : x(x_)
        , y(y_)
    {
    }
    constexpr Vector2 operator+(Vector2 o) const { return { x + o.x, y + o.y }; }
    constexpr Vector2 operator-(Vector2 o) const { return { x - o.x, y - o.y }; }
    constexpr Vector2 operator-() const { return { -x, -y }; }
    constexpr Vector2 operator*(float s) const { return { x * s, y * s }; }
    constexpr Vector2 operator/(float s) const { return { x / s, y / s }; }
    Vector2& operator+=(Vector2 o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vector2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    static constexpr Vector2 Zero() { return { 0, 0 }; }
    static constexpr Vector2 One() { return { 1, 1 }; }
};
constexpr Vector2 operator*(float s, Vector2 v)
{
    return v * s;
}
constexpr float Dot(Vector2 a, Vector2 b)
{
    return a.x * b.x + a.y * b.y;
}
inline float Distance(Vector2 a, Vector2 b)
{
    return (a - b).Length();
}
inline Vector2 Lerp(Vector2 a, Vector2 b, float t)
{
    return a + (b - a) * t;
}

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_)
        : x(x_)
        , y(y_)
        , z(z_)
    {
    }
    constexpr Vector3 operator+(Vector3 o) const { return { x + o.x, y + o.y, z + o.z }; }
    constexpr Vector3 operator-(Vector3 o) const { return { x - o.x, y - o.y, z - o.z }; }
    constexpr Vector3 operator-() const { return { -x, -y, -z }; }
    constexpr Vector3 operator*(float s) const { return { x * s, y * s, z * s }; }
    constexpr Vector3 operator/(float s) const { return { x / s, y / s, z / s }; }
    Vector3& operator+=(Vector3 o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;
    // An index other than 0 or 1 reaches z, so callers must keep to 0..2 themselves.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // Saves the square root when comparing against a squared threshold: 1e-12 here stands for a
    // length of 1e-6.
    constexpr float SqrLength() const { return x * x + y * y + z * z; }
    static constexpr Vector3 Zero() { return { 0, 0, 0 }; }
    static constexpr Vector3 One() { return { 1, 1, 1 }; }
    static constexpr Vector3 Up() { return { 0, 1, 0 }; }
    static constexpr Vector3 Forward() { return { 0, 0, 1 }; }
    static constexpr Vector3 Right() { return { 1, 0, 0 }; }
};
constexpr Vector3 operator*(float s, Vector3 v)
{
    return v * s;
}
constexpr float Dot(Vector3 a, Vector3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Operand order sets the sign: Cross(Right, Up) is Forward, (0, 0, 1), and swapping them gives (0,
// 0, -1). LookRotation and LookAt depend on this.
constexpr Vector3 Cross(Vector3 a, Vector3 b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}
// Component-wise product.
constexpr Vector3 Scale(Vector3 a, Vector3 b)
{
    return { a.x * b.x, a.y * b.y, a.z * b.z };
}
// Zero vector stays zero.
inline Vector3 Normalize(Vector3 v)
{
    // Lengths up to 1e-8 count as zero, which avoids dividing by almost nothing. For finite input
    // of ordinary size the result is either about unit length or exactly zero, so callers can test
    // for the zero.
    float len = v.Length();
    return len > 1e-8f ? v / len : Vector3 {};
}
inline float Distance(Vector3 a, Vector3 b)
{
    return (a - b).Length();
}
inline Vector3 Lerp(Vector3 a, Vector3 b, float t)
{
    return a + (b - a) * t;
}
// Moves `from` towards `to` by at most `maxDelta`.
inline Vector3 MoveTowards(Vector3 from, Vector3 to, float maxDelta)
{
    Vector3 d = to - from;
    float len = d.Length();
    // Returning `to` itself prevents overshoot and lets a caller detect arrival with ==. The
    // second test avoids a division by zero when `maxDelta` is negative, which otherwise moves
    // away from `to`. From (0, 0, 0) to (10, 0, 0) with 3, the result is (3, 0, 0).
    if (len <= maxDelta || len < 1e-8f)
        return to;
    return from + d * (maxDelta / len);
}

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_)
        : x(x_)
        , y(y_)
        , z(z_)
        , w(w_)
    {
    }
    // w decides how an affine matrix treats the vector: 1 makes it a point that picks up the
    // translation, as in MultiplyPoint, and 0 a direction that does not.
    constexpr Vector4(Vector3 v, float w_)
        : x(v.x)
        , y(v.y)
        , z(v.z)
        , w(w_)
    {
    }
    constexpr Vector4 operator+(Vector4 o) const { return { x + o.x, y + o.y, z + o.z, w + o.w }; }
    constexpr Vector4 operator-(Vector4 o) const { return { x - o.x, y - o.y, z - o.z, w - o.w }; }
    constexpr Vector4 operator*(float s) const { return { x * s, y * s, z * s, w * s }; }
    constexpr bool operator==(const Vector4&) const = default;
    constexpr Vector3 Xyz() const { return { x, y, z }; }
};
constexpr float Dot(Vector4 a, Vector4 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline Vector4 Lerp(Vector4 a, Vector4 b, float t)
{
    return a + (b - a) * t;
}

// Linear RGBA, each 0..1 (values above 1 are allowed for flashes).
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f)
        : r(r_)
        , g(g_)
        , b(b_)
        , a(a_)
    {
    }
    // Products and sums include alpha and are not clamped, so scaling by 0.5 also halves the
    // alpha; WithAlpha sets it separately.
    constexpr Color operator*(Color o) const { return { r * o.r, g * o.g, b * o.b, a * o.a }; }
    constexpr Color operator*(float s) const { return { r * s, g * s, b * s, a * s }; }
    constexpr Color operator+(Color o) const { return { r + o.r, g + o.g, b + o.b, a + o.a }; }
    constexpr bool operator==(const Color&) const = default;
    constexpr Color WithAlpha(float alpha) const { return { r, g, b, alpha }; }
    static constexpr Color White() { return { 1, 1, 1, 1 }; }
    static constexpr Color Black() { return { 0, 0, 0, 1 }; }
    static constexpr Color Clear() { return { 0, 0, 0, 0 }; }
    static constexpr Color Red() { return { 1, 0, 0, 1 }; }
    static constexpr Color Green() { return { 0, 1, 0, 1 }; }
    static constexpr Color Blue() { return { 0, 0, 1, 1 }; }
    // 0xRRGGBB or 0xRRGGBBAA when `hasAlpha`.
    static constexpr Color FromHex(std::uint32_t hex, bool hasAlpha = false)
    {
        // Without alpha the value moves up one byte and gets 0xff as opaque alpha, so both forms
        // unpack alike: 0xFF8000 becomes 0xFF8000FF, giving r = 1, g = 128/255, b = 0, a = 1.
        if (!hasAlpha)
            hex = (hex << 8) | 0xffu;
        return { float((hex >> 24) & 0xff) / 255.0f, float((hex >> 16) & 0xff) / 255.0f,
            float((hex >> 8) & 0xff) / 255.0f, float(hex & 0xff) / 255.0f };
    }
    // Packs to RGBA8 bytes in memory order r, g, b, a (clamped).
    std::uint32_t ToRgba8() const
    {
        // Adding 0.5 before truncation rounds to the nearest step, so 0.5 gives 128. Red lands in
        // the lowest byte, the reverse of FromHex: FromHex(0x11223344, true) packs to 0x44332211.
        // The memory order r, g, b, a therefore holds on little-endian machines.
        auto c = [](float v) { return std::uint32_t(Clamp01(v) * 255.0f + 0.5f); };
        return c(r) | (c(g) << 8) | (c(b) << 16) | (c(a) << 24);
    }
};
// Works channel by channel because Color defines no subtraction for the usual a + (b - a) * t.
inline Color Lerp(Color a, Color b, float t)
{
    return { Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t) };
}

// Rotating vectors, using Conjugate as the inverse and converting to a matrix all rely on unit
// length, which the constructor does not enforce. q and -q describe the same rotation, although ==
// tells them apart.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_)
        : x(x_)
        , y(y_)
        , z(z_)
        , w(w_)
    {
    }
    static constexpr Quaternion Identity() { return { 0, 0, 0, 1 }; }
    // Hamilton product: a * b applies b first and then a, so swapping the operands generally gives
    // another rotation.
    constexpr Quaternion operator*(Quaternion q) const
    {
        return { w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z };
    }
    // Rotates a vector.
    Vector3 operator*(Vector3 v) const
    {
        // Gives q * v * conjugate(q) with two cross products. A 90 degree turn about +y has u =
        // (0, 0.707, 0) and w = 0.707. For v = (0, 0, 1), t is (1.414, 0, 0), v + t * w is (1, 0,
        // 1) and Cross(u, t) is (0, 0, -1), so the sum is (1, 0, 0).
        Vector3 u { x, y, z };
        Vector3 t = Cross(u, v) * 2.0f;
        return v + t * w + Cross(u, t);
    }
    constexpr bool operator==(const Quaternion&) const = default;
    constexpr Quaternion Conjugate() const { return { -x, -y, -z, w }; }
    // Rotation of `degrees` about `axis` (need not be unit length).
    static Quaternion AngleAxis(float degrees, Vector3 axis)
    {
        Vector3 n = Normalize(axis);
        // A quaternion stores the half angle: 90 degrees gives the sine and cosine of 45, both
        // about 0.707.
        float h = degrees * Deg2Rad * 0.5f;
        float s = std::sin(h);
        return { n.x * s, n.y * s, n.z * s, std::cos(h) };
    }
    // Degrees; applied z, then x, then y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg)
    {
        // The rightmost factor acts first, which is why z stands last. EulerAngles inverts exactly
        // this order, so the two must change together.
        return AngleAxis(yDeg, { 0, 1, 0 }) * AngleAxis(xDeg, { 1, 0, 0 }) * AngleAxis(zDeg, { 0, 0, 1 });
    }
    static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
    // Inverse of Euler(): angles in degrees, x in [-90, 90], y and z in (-180, 180].
    Vector3 EulerAngles() const;
    // Rotation whose +z points along `forward` and whose +y is as close to `up` as possible.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
};
constexpr float Dot(Quaternion a, Quaternion b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline Quaternion Normalize(Quaternion q)
{
    float len = std::sqrt(Dot(q, q));
    if (len < 1e-8f)
        return Quaternion::Identity();
    return { q.x / len, q.y / len, q.z / len, q.w / len };
}
// Normalised linear blend along the shorter arc.
inline Quaternion Nlerp(Quaternion a, Quaternion b, float t)
{
    // Negating b keeps its rotation but makes the blend take the short arc. Normalising afterwards
    // is needed because a straight blend between different unit quaternions falls short of unit
    // length.
    if (Dot(a, b) < 0)
        b = { -b.x, -b.y, -b.z, -b.w };
    return Normalize(Quaternion { Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t), Lerp(a.w, b.w, t) });
}
// Spherical blend along the shorter arc.
inline Quaternion Slerp(Quaternion a, Quaternion b, float t)
{
    float d = Dot(a, b);
    if (d < 0) {
        b = { -b.x, -b.y, -b.z, -b.w };
        d = -d;
    }
    // Near d = 1 the sine below approaches zero and the division loses precision, while the linear
    // blend is almost identical. acos(0.9995) is about 1.8 degrees, or 3.6 degrees of actual
    // rotation.
    if (d > 0.9995f)
        return Nlerp(a, b, t);
    float theta = std::acos(Clamp(d, -1.0f, 1.0f));
    float s = std::sin(theta);
    // The weights are 1 and 0 at t = 0, and 0 and 1 at t = 1. For unit inputs they keep the result
    // at unit length, so no normalising follows.
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return { a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb };
}
// Angle between two rotations in degrees.
inline float Angle(Quaternion a, Quaternion b)
{
    // fabs treats q and -q as one rotation, which keeps the result within 0..180. The min below
    // guards acos against a dot product rounded just above 1, which would give NaN.
    float d = std::fabs(Dot(Normalize(a), Normalize(b)));
    return 2.0f * std::acos(std::min(d, 1.0f)) * Rad2Deg;
}

inline Vector3 Quaternion::EulerAngles() const
{
    // q = qy * qx * qz; rotation matrix R = Ry * Rx * Rz.
    // R[1][2] (row 1, column 2) = -sin(x).
    float m12 = 2.0f * (y * z - w * x);
    // Rounding can push the sine slightly outside -1..1, where asin returns NaN.
    float sx = Clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    // Beyond 0.9999, about 89.2 degrees of pitch, cos(x) is so small that both atan2 calls would
    // work on arguments near zero and give unstable angles.
    if (std::fabs(sx) < 0.9999f) {
        // R[0][2] = cos(x) sin(y), R[2][2] = cos(x) cos(y)
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        // R[1][0] = cos(x) sin(z), R[1][1] = cos(x) cos(z)
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    } else {
        // Gimbal lock: put everything in y.
        ez = 0.0f;
        // With z set to 0 the matrix is Ry * Rx, where R[2][0] = -sin(y) and R[0][0] = cos(y), so
        // y follows directly. The angles may differ from those given to Euler while describing
        // nearly the same rotation.
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    }
    return { ex * Rad2Deg, ey * Rad2Deg, ez * Rad2Deg };
}

// Rotation from an orthonormal basis (columns right, up, forward).
inline Quaternion QuaternionFromBasis(Vector3 r, Vector3 u, Vector3 f)
{
    float m00 = r.x, m11 = u.y, m22 = f.z;
    // The trace and diagonal choose which component comes from the square root, so that s, four
    // times that component, is well away from zero when the others are divided by it. A half turn
    // about y has the diagonal (-1, 1, -1): the m11 branch gets s = 4 and q = (0, 1, 0, 0).
    float tr = m00 + m11 + m22;
    Quaternion q;
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = { (u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s };
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = { 0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s };
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = { (u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s };
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = { (f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s };
    }
    return Normalize(q);
}

inline Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up)
{
    Vector3 f = Normalize(forward);
    // A zero forward gives no direction to turn towards, so the result is the identity.
    if (f.SqrLength() < 1e-12f)
        return Identity();
    Vector3 r = Normalize(Cross(up, f));
    // An `up` that is zero or parallel to forward leaves no right vector, so the x axis stands in,
    // and the z axis if forward runs along x too. Looking straight up with the default `up` gives
    // r = (0, 0, 1) and u = (1, 0, 0).
    if (r.SqrLength() < 1e-12f)
        r = Normalize(Cross(Vector3 { 1, 0, 0 }, f));
    if (r.SqrLength() < 1e-12f)
        r = Normalize(Cross(Vector3 { 0, 0, 1 }, f));
    // f and r are perpendicular unit vectors, so u needs no normalising. The order f, r makes it
    // point to the side of `up`.
    Vector3 u = Cross(f, r);
    return QuaternionFromBasis(r, u, f);
}

// Starts as the identity, which Translate, Scale, Perspective, Ortho and LookAt rely on: they
// write only entries that may differ from it.
struct Matrix4x4 {
    float m[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

    static constexpr Matrix4x4 Identity() { return {}; }
    constexpr float& At(int row, int col) { return m[col * 4 + row]; }
    constexpr float At(int row, int col) const { return m[col * 4 + row]; }
    constexpr bool operator==(const Matrix4x4&) const = default;

    // (A * B) * v equals A * (B * v) up to rounding, so the right factor acts first. The sums go
    // into a separate matrix, which keeps both operands intact while they are read.
    Matrix4x4 operator*(const Matrix4x4& o) const
    {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c)
            for (int rr = 0; rr < 4; ++rr) {
                float s = 0;
                for (int k = 0; k < 4; ++k)
                    s += At(rr, k) * o.At(k, c);
                r.m[c * 4 + rr] = s;
            }
        return r;
    }
    Vector4 operator*(Vector4 v) const
    {
        return { m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w };
    }
    // Point transform with perspective divide.
    Vector3 MultiplyPoint(Vector3 p) const
    {
        Vector4 r = *this * Vector4 { p, 1.0f };
        // An affine matrix leaves w at 1 and needs no divide. A w of 0 has no finite point, so x,
        // y and z are returned undivided.
        if (r.w != 0.0f && r.w != 1.0f)
            return { r.x / r.w, r.y / r.w, r.z / r.w };
        return r.Xyz();
    }
    // Affine point transform (ignores the bottom row).
    Vector3 MultiplyPoint3x4(Vector3 p) const
    {
        return { m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14] };
    }
    // Leaves out the translation column, as suits directions and offsets. Scale still applies, so
    // a unit vector need not stay one.
    Vector3 MultiplyVector(Vector3 v) const
    {
        return { m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z };
    }
    Vector3 GetPosition() const { return { m[12], m[13], m[14] }; }
    // `c` must be 0 to 3. Columns 0 to 2 are the transformed axes with their scale, and column 3
    // equals GetPosition.
    Vector3 GetColumn3(int c) const
    {
        const std::size_t i = static_cast<std::size_t>(c) * 4;
        return { m[i], m[i + 1], m[i + 2] };
    }

    static Matrix4x4 Translate(Vector3 t)
    {
        Matrix4x4 r;
        r.m[12] = t.x;
        r.m[13] = t.y;
        r.m[14] = t.z;
        return r;
    }
    static Matrix4x4 Scale(Vector3 s)
    {
        Matrix4x4 r;
        r.m[0] = s.x;
        r.m[5] = s.y;
        r.m[10] = s.z;
        return r;
    }
    static Matrix4x4 Rotate(Quaternion q) { return TRS({}, q, Vector3::One()); }
    // Translation * Rotation * Scale.
    static Matrix4x4 TRS(Vector3 t, Quaternion q, Vector3 s)
    {
        // Expands q into a rotation matrix, which is a true rotation only for unit length. Each
        // scale factor multiplies a whole column, so scaling happens before rotation, and t enters
        // the last column unaffected by both.
        float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        Matrix4x4 r;
        r.m[0] = (1 - 2 * (yy + zz)) * s.x;
        r.m[1] = (2 * (xy + wz)) * s.x;
        r.m[2] = (2 * (xz - wy)) * s.x;
        r.m[3] = 0;
        r.m[4] = (2 * (xy - wz)) * s.y;
        r.m[5] = (1 - 2 * (xx + zz)) * s.y;
        r.m[6] = (2 * (yz + wx)) * s.y;
        r.m[7] = 0;
        r.m[8] = (2 * (xz + wy)) * s.z;
        r.m[9] = (2 * (yz - wx)) * s.z;
        r.m[10] = (1 - 2 * (xx + yy)) * s.z;
        r.m[11] = 0;
        r.m[12] = t.x;
        r.m[13] = t.y;
        r.m[14] = t.z;
        r.m[15] = 1;
        return r;
    }
    // GL-style projection to clip space with depth -1..1. fovY in degrees.
    static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar)
    {
        // f is 1 at a 90 degree field of view. With zNear 1 and zFar 3, m[10] is -2 and m[14] is
        // -3: z = -1 gives clip z -1 and w 1, so depth -1, and z = -3 gives 3 and 3, so depth 1.
        // The planes must differ and `aspect` must not be zero.
        float f = 1.0f / std::tan(fovYDeg * Deg2Rad * 0.5f);
        Matrix4x4 r;
        r.m[0] = f / aspect;
        r.m[5] = f;
        r.m[10] = (zFar + zNear) / (zNear - zFar);
        r.m[11] = -1;
        r.m[14] = 2 * zFar * zNear / (zNear - zFar);
        // The identity's 1 in this corner has to be cleared, or w would be 1 - z instead of -z.
        r.m[15] = 0;
        return r;
    }
    // Maps the box to -1..1 on each axis while w stays 1. With left 0 and right 800, m[0] is
    // 0.0025 and m[12] is -1, so x = 800 gives 1. The two bounds of each pair must differ; `zNear`
    // and `zFar` are distances along -z.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
    {
        Matrix4x4 r;
        r.m[0] = 2 / (right - left);
        r.m[5] = 2 / (top - bottom);
        r.m[10] = -2 / (zFar - zNear);
        r.m[12] = -(right + left) / (right - left);
        r.m[13] = -(top + bottom) / (top - bottom);
        r.m[14] = -(zFar + zNear) / (zFar - zNear);
        return r;
    }
    // View matrix of an eye at `eye` looking at `target`.
    static Matrix4x4 LookAt(Vector3 eye, Vector3 target, Vector3 up = Vector3::Up())
    {
        Vector3 f = Normalize(target - eye);
        Vector3 s = Normalize(Cross(f, up));
        // Looking along `up` leaves no side vector, so the z axis replaces it; the default `up` is
        // never parallel to that.
        if (s.SqrLength() < 1e-12f)
            s = Normalize(Cross(f, Vector3 { 0, 0, 1 }));
        Vector3 u = Cross(s, f);
        Matrix4x4 r;
        r.m[0] = s.x;
        r.m[4] = s.y;
        r.m[8] = s.z;
        r.m[1] = u.x;
        r.m[5] = u.y;
        r.m[9] = u.z;
        r.m[2] = -f.x;
        r.m[6] = -f.y;
        r.m[10] = -f.z;
        // The dot products move the eye to the origin. From (0, 0, 5) looking at (0, 0, 0), f is
        // (0, 0, -1) and m[14] is -5, so the target ends at (0, 0, -5), in front along -z.
        r.m[12] = -Dot(s, eye);
        r.m[13] = -Dot(u, eye);
        r.m[14] = Dot(f, eye);
        return r;
    }
    // For a pure rotation matrix the transpose equals the inverse and is much cheaper than
    // Inverse.
    Matrix4x4 Transposed() const
    {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c)
            for (int rr = 0; rr < 4; ++rr)
                r.m[c * 4 + rr] = m[rr * 4 + c];
        return r;
    }
    // General inverse; a singular matrix gives the identity.
    Matrix4x4 Inverse() const;
};

inline Matrix4x4 Matrix4x4::Inverse() const
{
    // Fills `inv` with the adjugate, the transposed matrix of cofactors, each a signed 3x3
    // determinant. The same index pattern serves row-major and column-major storage, because
    // transposing a matrix also transposes its inverse.
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14]
        + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14]
        - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13]
        + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13]
        - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14]
        - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14]
        + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13]
        - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13]
        + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7]
        - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14]
        - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13]
        + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13]
        - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7]
        + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7]
        - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7]
        + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6]
        - a[8] * a[2] * a[5];
    // Expands the determinant along the first column, m[0] to m[3], reusing cofactors already
    // computed.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 r;
    // The threshold is absolute, so very small scales count as singular too: a uniform scale of
    // 1e-7 has a determinant of 1e-21 and yields the identity.
    if (std::fabs(det) < 1e-20f)
        return r;
    float invDet = 1.0f / det;
    for (int i = 0; i < 16; ++i)
        r.m[i] = inv[i] * invDet;
    return r;
}

// Integer cell or pixel coordinates.
struct Vector2Int {
    int x = 0, y = 0;
    constexpr bool operator==(const Vector2Int&) const = default;
};

// Axis-aligned rectangle: x, y is the minimum corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    // The minimum edges belong to the rectangle and the maximum edges do not, so a point on the
    // edge shared by two neighbours falls in one of them. A 10 by 10 rectangle at the origin holds
    // (0, 0) but not (10, 5); a zero or negative size holds nothing.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

} // namespace engine
