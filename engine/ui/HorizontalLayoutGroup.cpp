/*
 * Sums the active children's widths first and places them in a second pass, because centring needs
 * the total before the first x is known.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace engine {

void HorizontalLayoutGroup::Arrange()
{
    auto* own = node->GetComponent<RectTransform>();
    if (!own || !IsEnabled())
        return;
    std::vector<RectTransform*> row;
    float total = 0;
    for (int i = 0; i < node->ChildCount(); ++i) {
        Node* child = node->GetChild(i);
        auto* rt = child->ActiveSelf() ? child->GetComponent<RectTransform>() : nullptr;
        if (!rt)
            continue;
        rt->anchorMin.x = 0;
        rt->anchorMax.x = 0;
        // With both x anchors equal the parent's width drops out, so sizeDelta.x is the full
        // width.
        total += rt->sizeDelta.x;
        row.push_back(rt);
    }
    if (row.empty())
        return;
    total += spacing * float(row.size() - 1);
    float x = center ? (own->Size().x - total) * 0.5f : padding;
    for (RectTransform* rt : row) {
        float w = rt->sizeDelta.x;
        // anchoredPosition refers to the pivot: a 100-wide child with pivot 0.5 starting at x = 20
        // gets 70.
        rt->anchoredPosition.x = x + rt->pivot.x * w;
        x += w + spacing;
    }
}

} // namespace engine
