#include "flow/InputExtend.h"

#include "engine/core/Input.h"
#include "engine/ui/EventSystem.h"

#include <vector>

bool InputExtend::IsPointerOverUIObject()
{
    engine::Vector3 p = engine::Input::mousePosition();
    std::vector<engine::RaycastResult> results;
    engine::EventSystem::RaycastAll(engine::Vector2 { p.x, p.y }, results);
    return !results.empty();
}

// The button state first: the user-interface hit test walks every canvas,
// and the drag machine asks once per frame.
bool InputExtend::GetMouseButton(int button)
{
    return engine::Input::GetMouseButton(button) && !IsPointerOverUIObject();
}

bool InputExtend::GetMouseButtonDown(int button)
{
    // A tap can close the popup it pressed within its own frame: then
    // nothing is under the pointer any more, but the press was the page's.
    engine::EventSystem* es = engine::EventSystem::current();
    if (es && es->PressStartedOverUiThisFrame())
        return false;
    return engine::Input::GetMouseButtonDown(button) && !IsPointerOverUIObject();
}

bool InputExtend::GetMouseButtonUp(int button)
{
    return engine::Input::GetMouseButtonUp(button) && !IsPointerOverUIObject();
}
