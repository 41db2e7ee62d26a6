#pragma once
// Perspective camera. Screen coordinates everywhere in the engine are pixels
// with the origin at the bottom-left of the window and y up; the screen size
// is Display::width x Display::height. World-to-screen returns z = distance in
// front of the camera (negative behind it).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Physics.h"

namespace engine {

class Camera : public Component {
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    int depth = 0; // lower draws first
    Color backgroundColor { 0.45f, 0.62f, 0.80f, 1 };

    // The enabled camera tagged "MainCamera" (else the first enabled camera).
    static Camera* main();

    Matrix4x4 ViewMatrix() const;
    Matrix4x4 ProjectionMatrix() const;
    Ray ScreenPointToRay(Vector3 screenPoint) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screenPoint) const; // z = distance from the camera

    void OnEnable() override;
    void OnDisable() override;
    static void Register();
};

} // namespace engine
