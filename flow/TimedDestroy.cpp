/*
 * Adds up frame time and destroys the node once the sum reaches lifeTime, unless the node is
 * already marked destroyed.
 */
#include "flow/TimedDestroy.h"

#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

void TimedDestroy::Update()
{
    age += engine::Time::deltaTime;
    if (age >= lifeTime && !GetNode()->IsDestroyed())
        engine::Destroy(GetNode());
}

void TimedDestroy::Register()
{
    engine::RegisterType<TimedDestroy>("TimedDestroy").Field("lifeTime", &TimedDestroy::lifeTime);
}
