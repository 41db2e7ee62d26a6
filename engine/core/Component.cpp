/*
 * Connects a component to the current World, which runs its lifecycle callbacks and its routines.
 * Without a current world, enabling only changes the flag and the routine calls do nothing.
 */
#include "engine/core/Component.h"

#include "engine/core/GameCall.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

const std::string& Component::TypeName() const
{
    static const std::string unknown = "Component";
    // A component with no bound type info is looked up instead; the static fallback name keeps the
    // returned reference valid.
    const TypeInfo* ti = typeInfo ? typeInfo : FindTypeInfoFor(*this);
    return ti ? ti->name : unknown;
}

void Component::SetEnabled(bool value)
{
    if (enabled == value)
        return;
    // The flag changes before the world is told, so callbacks see the new state and a nested call
    // with the same value returns at once.
    enabled = value;
    if (!node || !node->inWorld || !World::Current())
        return;
    GameCall::Scope scope;
    if (value)
        World::Current()->OnBecameActive(*this);
    else
        World::Current()->DisableComponent(*this);
}

bool Component::IsActiveAndEnabled() const
{
    return enabled && node && node->ActiveInHierarchy() && !destroyed;
}

int Component::StartCoroutine(Routine routine)
{
    World* w = World::Current();
    if (!w || !node || !node->ActiveInHierarchy() || tearingDown || destroyed) {
        // Like an inactive object: the routine never runs.
        LogWarning("StartCoroutine on " + TypeName() + " of '" + (node ? node->GetPath() : std::string("?")) + "': "
            + (!node || !node->ActiveInHierarchy() ? "the node is inactive" : "the component is being destroyed")
            + "; the routine does not run");
        return 0;
    }
    // Passing `this` as the owner is what lets StopAllCoroutines and RunningCoroutineCount select
    // this component's routines.
    return w->StartRoutine(this, std::move(routine));
}

void Component::StopCoroutine(int id)
{
    if (World* w = World::Current())
        w->StopRoutine(id);
}

void Component::StopAllCoroutines()
{
    if (World* w = World::Current())
        w->StopRoutinesOf(this);
}

int Component::RunningCoroutineCount() const
{
    World* w = World::Current();
    return w ? w->RoutineCountOf(this) : 0;
}

} // namespace engine
