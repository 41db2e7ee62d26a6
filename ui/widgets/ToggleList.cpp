/*
 * Builds a row of toggles, tracks which one is on and slides a marker towards it. SetContent wires
 * each toggle's value event to OnToggle, which alone records a new selection and passes changes to
 * the caller. Refresh and Update read that recorded index and do nothing while it is -1.
 */
#include "ui/widgets/ToggleList.h"

#include "base/TryCreateItems.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

#include <algorithm>

void ToggleList::SetContent(int count, RenderAction render, const ChangeAction& onChange, int selectIndex)
{
    renderAction = std::move(render);
    // Cleared first, because OnToggle drops an "on" report for the index already recorded;
    // reselecting the same tab after a rebuild would otherwise go unreported.
    curSelectIndex = -1;
    if (!itemTemplate || !content) {
        engine::LogError("ToggleList.SetContent on '" + (GetNode() ? GetNode()->GetPath() : std::string("?"))
            + "': content or template is not set");
        return;
    }
    itemTemplate->GetNode()->SetActive(false);
    itemTemplate->SetIsOn(false);
    TryCreateItems(content.Get(), itemTemplate.Get(), toggles, count);
    for (int i = 0; i < count; ++i) {
        engine::Toggle* t = toggles[size_t(i)];
        t->onValueChanged.RemoveAllListeners();
        t->SetIsOn(false); // hidden and without listeners: no report
        t->GetNode()->SetActive(true);
        // The listener outlives this call, so it holds its own copy of onChange and the index.
        t->onValueChanged.AddListener([this, i, onChange](bool isOn) { OnToggle(i, isOn, onChange); });
        if (renderAction)
            renderAction(i, t->GetNode());
    }
    if (count < 1) {
        engine::LogError("Toggle 数量不能少于1");
        return;
    }
    if (selectIndex >= count || selectIndex < 0)
        selectIndex = 0;
    // Done last, with the listeners in place, so this change runs through OnToggle.
    toggles[size_t(selectIndex)]->SetIsOn(true);
}

void ToggleList::OnToggle(int index, bool isOn, const ChangeAction& onChange)
{
    // An "off" report leaves the recorded index alone and is still passed on.
    if (isOn) {
        if (curSelectIndex == index)
            return;
        curSelectIndex = index;
    }
    if (onChange)
        onChange(index, isOn, toggles[size_t(index)]->GetNode());
}

void ToggleList::Refresh()
{
    if (renderAction && curSelectIndex >= 0 && curSelectIndex < int(toggles.size()))
        renderAction(curSelectIndex, toggles[size_t(curSelectIndex)]->GetNode());
}

void ToggleList::Update()
{
    engine::RectTransform* marker = slider.Get();
    if (!marker || curSelectIndex < 0 || curSelectIndex >= int(toggles.size()))
        return;
    engine::Vector3 from = marker->GetNode()->GetPosition();
    engine::Vector3 to = toggles[size_t(curSelectIndex)]->GetNode()->GetPosition();
    // At speed 10, a 0.016 s frame covers 0.16 of the remaining way; a 0.2 s frame would give 2,
    // and the cap at 1 prevents overshooting.
    float t = std::min(1.0f, engine::Time::deltaTime * speed);
    marker->GetNode()->SetPosition({ engine::Lerp(from.x, to.x, t), from.y, engine::Lerp(from.z, to.z, t) });
}
