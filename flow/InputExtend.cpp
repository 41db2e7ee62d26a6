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

// The button is asked first: the machines ask every frame, and the raycast
// under the pointer is only needed when the button is in that state.
bool InputExtend::GetMouseButton(int button)
{
    return engine::Input::GetMouseButton(button) && !IsPointerOverUIObject();
}

bool InputExtend::GetMouseButtonDown(int button)
{
    return engine::Input::GetMouseButtonDown(button) && !IsPointerOverUIObject();
}

bool InputExtend::GetMouseButtonUp(int button)
{
    return engine::Input::GetMouseButtonUp(button) && !IsPointerOverUIObject();
}
