#include "engine/core/Camera.h"

#include "engine/core/Display.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {
std::vector<Camera*>& Cameras()
{
    static std::vector<Camera*> list;
    return list;
}
float Aspect()
{
    // A window without height counts as square, avoiding a division by zero.
    return Display::height > 0 ? static_cast<float>(Display::width) / static_cast<float>(Display::height) : 1.0f;
}
} // namespace

void Camera::Register()
{
    RegisterType<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("backgroundColor", &Camera::backgroundColor);
}

void Camera::OnEnable()
{
    Cameras().push_back(this);
}
void Camera::OnDisable()
{
    // Leaving the list here keeps main() from returning a camera that is disabled or gone.
    std::erase(Cameras(), this);
}

Camera* Camera::main()
{
    for (Camera* c : Cameras())
        if (c->GetNode()->CompareTag("MainCamera"))
            return c;
    // The list is in order of enabling, so the front is the longest enabled camera.
    return Cameras().empty() ? nullptr : Cameras().front();
}

// The world is left-handed (+x right, +y up, +z forward) and the camera looks
// along its node's +z; view space is right-handed and looks down -z. So the
// view is the inverse of the camera's transform followed by a flip of z, a
// reflection: the camera's +x stays screen-right. (A half turn about y in its
// place would look the same way but draw the world mirrored along x.) The
// reflection reverses triangle winding; the renderer takes that from the
// sign of the view's determinant.
Matrix4x4 Camera::ViewMatrix() const
{
    Node* n = GetNode();
    Matrix4x4 world = Matrix4x4::TRS(n->GetPosition(), n->GetRotation(), Vector3::One());
    return Matrix4x4::Scale({ 1, 1, -1 }) * world.Inverse();
}

Matrix4x4 Camera::ProjectionMatrix() const
{
    return Matrix4x4::Perspective(fieldOfView, Aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const
{
    Vector4 view = ViewMatrix() * Vector4 { world, 1 };
    Vector4 clip = ProjectionMatrix() * view;
    // w is 0 for a point in the camera's own plane; the tiny value avoids dividing by zero.
    float w = clip.w != 0 ? clip.w : 1e-6f;
    float ndcX = clip.x / w, ndcY = clip.y / w;
    return { (ndcX * 0.5f + 0.5f) * static_cast<float>(Display::width),
        (ndcY * 0.5f + 0.5f) * static_cast<float>(Display::height), -view.z };
}

Ray Camera::ScreenPointToRay(Vector3 p) const
{
    float ndcX = p.x / static_cast<float>(Display::width) * 2 - 1;
    float ndcY = p.y / static_cast<float>(Display::height) * 2 - 1;
    float tanHalf = std::tan(fieldOfView * Deg2Rad * 0.5f);
    // At distance 1 the view's half height is tan(fov / 2), and its half width is that times the
    // aspect.
    Vector3 dirView { ndcX * tanHalf * Aspect(), ndcY * tanHalf, -1 };
    Matrix4x4 camWorld = ViewMatrix().Inverse();
    Vector3 dir = Normalize(camWorld.MultiplyVector(dirView));
    return { camWorld.GetPosition(), dir };
}

Vector3 Camera::ScreenToWorldPoint(Vector3 p) const
{
    Ray r = ScreenPointToRay(p);
    // p.z is the depth along the view axis, not along the ray.
    Vector3 fwd = GetNode()->Forward();
    // A ray 60 degrees off the axis has cosine 0.5, so depth 10 lies 20 along it.
    float cosA = Dot(r.direction, fwd);
    return r.GetPoint(cosA > 1e-6f ? p.z / cosA : p.z);
}

} // namespace engine
