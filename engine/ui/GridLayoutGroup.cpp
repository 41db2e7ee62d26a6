/*
 * Computes each active child's cell from a running index and writes its RectTransform directly,
 * overwriting earlier placement on every run.
 */
#include "engine/ui/GridLayoutGroup.h"

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

void GridLayoutGroup::Arrange()
{
    if (!node || !IsEnabled() || !node->GetComponent<RectTransform>())
        return;
    int cols = std::max(1, columns);
    float blockWidth = float(cols) * cellSize.x + float(cols - 1) * spacing.x;
    int k = 0;
    for (int i = 0; i < node->ChildCount(); ++i) {
        Node* child = node->GetChild(i);
        auto* rt = child->ActiveSelf() ? child->GetComponent<RectTransform>() : nullptr;
        if (!rt)
            continue;
        int col = k % cols, row = k / cols;
        // Counts only placed children, so inactive ones leave no gap.
        ++k;
        rt->anchorMin = rt->anchorMax = { 0.5f, 1 };
        rt->pivot = { 0.5f, 0.5f };
        rt->sizeDelta = cellSize;
        // Two columns of 100 with spacing 10 make a block of 210, with centres at -55 and 55.
        rt->anchoredPosition = { -blockWidth * 0.5f + cellSize.x * (float(col) + 0.5f) + spacing.x * float(col),
            -paddingTop - cellSize.y * (float(row) + 0.5f) - spacing.y * float(row) };
    }
}

} // namespace engine
