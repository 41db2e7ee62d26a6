/*
 * Copies a scene's light settings into the camera data and registers those settings as data
 * fields.
 */
#include "engine/render/SceneLight.h"

#include "engine/core/Reflection.h"

namespace engine {

void SceneLight::ApplyTo(CameraData& camera) const
{
    // A zero vector has no direction to normalise, so the camera keeps the one it had.
    if (!(direction == Vector3 {}))
        camera.lightDirection = Normalize(direction);
    camera.lightColor = color;
    camera.ambientColor = ambient;
    camera.shadowColor = shadowColor;
}

void SceneLight::Register()
{
    RegisterType<SceneLight>("SceneLight")
        .Field("direction", &SceneLight::direction)
        .Field("color", &SceneLight::color)
        .Field("ambient", &SceneLight::ambient)
        .Field("shadowColor", &SceneLight::shadowColor);
}

} // namespace engine
