/*
 * Spins a node at a steady rate and keeps a smoothed frame time that can be read as text.
 */
#include "battle/SceneComponents.h"

#include "engine/core/Display.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

#include <cstdio>

void AutoRotation::Update()
{
    engine::Vector3 step = eulers * (speed * engine::Time::deltaTime);
    // Multiplying on the right turns about the node's own axes; the defaults give 100 degrees per
    // second about z.
    GetNode()->SetLocalRotation(GetNode()->GetLocalRotation() * engine::Quaternion::Euler(step));
}

void AutoRotation::Register()
{
    engine::RegisterType<AutoRotation>("AutoRotation")
        .Field("speed", &AutoRotation::speed)
        .Field("eulers", &AutoRotation::eulers);
}

void FPSDisplay::Update() { deltaTime += (engine::Time::unscaledDeltaTime - deltaTime) * 0.1f; }

std::string FPSDisplay::Text() const
{
    char buf[64];
    // Before the first Update the smoothed time is 0, which would divide by zero.
    float fps = deltaTime > 0 ? 1.0f / deltaTime : 0.0f;
    std::snprintf(buf, sizeof buf, " FPS:%.0f %.1f ms", static_cast<double>(fps), static_cast<double>(deltaTime * 1000));
    return buf;
}

// Integer division rounds down: a height of 1080 gives 21.
int FPSDisplay::FontSize() const { return engine::Display::height * 2 / 100; }

void FPSDisplay::Register()
{
    engine::RegisterType<FPSDisplay>("FPSDisplay").Field("x", &FPSDisplay::x).Field("y", &FPSDisplay::y);
}
