/*
 * Pins down the conventions of the math types: axis directions, rotation order, matrix layout in
 * use, clip range and colour byte order. Most checks reach one result by two routes, such as a
 * matrix against a quaternion, and compare within a tolerance.
 */
#include "engine/core/Math.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerDegreesRoundTripAndAxisConventions)
{
    const Vector3 cases[]
        = { { 10, 20, 30 }, { -45, 170, -120 }, { 80, -90, 45 }, { 0, 0, 0 }, { -60, -150, 170 }, { 0, 180, 0 } };
    for (Vector3 e : cases) {
        Quaternion q = Quaternion::Euler(e);
        // Compares rotations, not angles, because different Euler triples can describe the same
        // rotation.
        EXPECT_LT(Angle(q, Quaternion::Euler(q.EulerAngles())), 0.05f) << e.x << " " << e.y << " " << e.z;
    }
    // Yaw 90 turns forward (+z) to +x; positive pitch tips forward down; roll turns +x to +y.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), { 1, 0, 0 });
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), { 0, -1, 0 });
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), { 0, 1, 0 });
    // Order: roll, then pitch, then yaw.
    Quaternion q = Quaternion::Euler(30, 40, 50);
    // The rightmost factor acts first, so this reads roll, pitch, yaw from right to left.
    Quaternion composed = Quaternion::Euler(0, 40, 0) * Quaternion::Euler(30, 0, 0) * Quaternion::Euler(0, 0, 50);
    EXPECT_LT(Angle(q, composed), 1e-3f);
}

TEST(Math, MatricesAgreeWithQuaternionsAndInvert)
{
    Quaternion q = Quaternion::Euler(20, -35, 60);
    Matrix4x4 m = Matrix4x4::TRS({ 1, 2, 3 }, q, { 2, 3, 4 });
    Vector3 p { 0.5f, -1, 2 };
    // TRS scales first, then rotates, then translates.
    ExpectNear(m.MultiplyPoint3x4(p), Vector3 { 1, 2, 3 } + q * Scale({ 2, 3, 4 }, p));
    Matrix4x4 id = m * m.Inverse();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(id.m[i], Matrix4x4::Identity().m[i], 1e-5f);
    // A zero scale on y has no inverse; the identity is the agreed answer.
    Matrix4x4 singular = Matrix4x4::Scale({ 1, 0, 1 });
    EXPECT_EQ(singular.Inverse(), Matrix4x4::Identity());
}

TEST(Math, CameraMatricesMapTheViewVolume)
{
    Matrix4x4 view = Matrix4x4::LookAt({ 0, 10, -10 }, { 0, 0, 0 });
    ExpectNear(view.MultiplyPoint3x4({ 0, 10, -10 }), { 0, 0, 0 });
    Vector3 target = view.MultiplyPoint3x4({ 0, 0, 0 });
    EXPECT_NEAR(target.x, 0, 1e-4f);
    // The eye is 10 up and 10 back, so the distance is sqrt(100 + 100).
    EXPECT_NEAR(target.z, -std::sqrt(200.0f), 1e-3f) << "looks down -z in view space";
    Matrix4x4 proj = Matrix4x4::Perspective(60, 1, 1, 100);
    // The near plane maps to -1 and the far plane to 1.
    EXPECT_NEAR(proj.MultiplyPoint({ 0, 0, -1 }).z, -1, 1e-5f);
    EXPECT_NEAR(proj.MultiplyPoint({ 0, 0, -100 }).z, 1, 1e-4f);
    Quaternion look = Quaternion::LookRotation({ 1, 1, 1 });
    ExpectNear(look * Vector3::Forward(), Normalize(Vector3 { 1, 1, 1 }));
    EXPECT_GT((look * Vector3::Up()).y, 0);
}

TEST(Math, InterpolationEndsAndShortestArc)
{
    Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 350, 0);
    // 10 and 350 degrees lie 20 apart through 0, so halfway is 0.
    EXPECT_LT(Angle(Slerp(a, b, 0.5f), Quaternion::Identity()), 0.05f) << "through 0, not 180";
    EXPECT_LT(Angle(Slerp(a, b, 0), a), 0.05f);
    EXPECT_LT(Angle(Slerp(a, b, 1), b), 0.05f);
    // The result is not wrapped: 350 plus half of 20 gives 360.
    EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360);
    EXPECT_EQ(Normalize(Vector3 {}), Vector3 {});
    // Red lands in the lowest byte and opaque alpha in the highest.
    EXPECT_EQ(Color::FromHex(0xff8000).ToRgba8(), 0xff0080ffu);
}

} // namespace
