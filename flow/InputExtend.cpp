#include "flow/InputExtend.h"

#include "engine/core/InputState.h"
#include "engine/ui/EventSystem.h"

#include <vector>

bool InputExtend::IsPointerOverUIObject()
{
    engine::Vector3 p = engine::Input::mousePosition();
    std::vector<engine::RaycastResult> results;
    engine::EventSystem::RaycastAll(engine::Vector2{p.x, p.y}, results);
    return !results.empty();
}

bool InputExtend::GetMouseButton(int button)
{
    return !IsPointerOverUIObject() && engine::Input::GetMouseButton(button);
}

bool InputExtend::GetMouseButtonDown(int button)
{
    return !IsPointerOverUIObject() && engine::Input::GetMouseButtonDown(button);
}

bool InputExtend::GetMouseButtonUp(int button)
{
    return !IsPointerOverUIObject() && engine::Input::GetMouseButtonUp(button);
}
