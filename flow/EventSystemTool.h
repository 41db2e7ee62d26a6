#pragma once
// Which user-interface object the pointer clicked in this frame. One static
// result list is reused by every call.
#include "engine/core/Component.h"
#include "engine/core/Node.h"

#include <string>
#include <type_traits>

class EventSystemTool {
public:
    // Whether the pointer is over any hit-testable graphic now.
    static bool IsPointerOverGameObject();
    // True only when the primary pointer was released in this frame over the
    // user interface and the event system's selected object is named `name`;
    // then `audio` is played once. Otherwise false, without sound.
    static bool IsClicked(const std::string& name, const std::string& audio);
    // The same, for the selected object being `behaviour`'s own node.
    template <class T>
    requires std::is_base_of_v<engine::Component, T>
    static bool IsClicked(const T* behaviour, const std::string& audio)
    {
        return behaviour && IsClickedNode(behaviour->GetNode(), audio);
    }

private:
    static bool IsClickedNode(const engine::Node* node, const std::string& audio);
    static engine::Node* ClickedSelection();
};
