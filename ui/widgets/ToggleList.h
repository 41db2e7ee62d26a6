#pragma once
// ToggleList: a tab bar of toggles cloned from a hidden template toggle under
// `content`, reused like ItemList's items. Exactly one toggle is selected
// after SetContent; the tabs rely on the toggles' group (set in the template)
// to be exclusive. An optional `slider` marker follows the selected toggle
// on the x and z axes at `speed` (share of the remaining way per second).
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

#include <functional>
#include <vector>

class ToggleList : public engine::Component {
public:
    using RenderAction = std::function<void(int index, engine::Node* toggle)>;
    using ChangeAction = std::function<void(int index, bool isOn, engine::Node* toggle)>;

    engine::Ref<engine::RectTransform> slider; // may be empty
    engine::Ref<engine::Toggle> itemTemplate; // the "template" field; kept hidden
    engine::Ref<engine::Node> content;
    std::vector<engine::Toggle*> toggles;
    RenderAction renderAction;
    int curSelectIndex = -1;
    float speed = 10;

    // Builds `count` toggles and selects `selectIndex` (out of range: 0),
    // reporting it through onChange once. Fewer than 1: error, no selection.
    void SetContent(int count, RenderAction render, const ChangeAction& onChange, int selectIndex = 0);
    // Renders the selected toggle again.
    void Refresh();
    void Update() override;

private:
    void OnToggle(int index, bool isOn, const ChangeAction& onChange);
};
