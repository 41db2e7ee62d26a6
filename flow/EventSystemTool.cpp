/*
 * Tells whether the pointer clicked a given interface object in this frame. ClickedSelection joins
 * the release test, a raycast at the pointer and the event system's selected object, and the two
 * click checks compare its result by name or by node before playing the sound.
 */
#include "flow/EventSystemTool.h"

#include "engine/core/Input.h"
#include "engine/ui/EventSystem.h"
#include "ui/widgets/UITools.h"

#include <vector>

namespace {
std::vector<engine::RaycastResult>& SharedResults()
{
    static std::vector<engine::RaycastResult> results;
    return results;
}
} // namespace

bool EventSystemTool::IsPointerOverGameObject()
{
    engine::Vector3 p = engine::Input::mousePosition();
    auto& results = SharedResults();
    // The list outlives the call, so earlier hits would make the emptiness test below wrong.
    results.clear();
    engine::EventSystem::RaycastAll(engine::Vector2 { p.x, p.y }, results);
    return !results.empty();
}

engine::Node* EventSystemTool::ClickedSelection()
{
    // Testing the button first spares the raycast in frames without a release.
    if (!engine::Input::GetMouseButtonUp(0) || !IsPointerOverGameObject())
        return nullptr;
    engine::EventSystem* es = engine::EventSystem::current();
    return es ? es->GetCurrentSelectedGameObject() : nullptr;
}

bool EventSystemTool::IsClicked(const std::string& name, const std::string& audio)
{
    engine::Node* selected = ClickedSelection();
    if (!selected || selected->GetName() != name)
        return false;
    UITools::PlaySound(audio);
    return true;
}

bool EventSystemTool::IsClickedNode(const engine::Node* node, const std::string& audio)
{
    engine::Node* selected = ClickedSelection();
    if (!selected || selected != node)
        return false;
    UITools::PlaySound(audio);
    return true;
}
