#pragma once
// Places the active children of its node in a grid of `columns` columns,
// left to right, then top to bottom, in sibling order. Every child gets the
// size `cellSize`; cells are `spacing` canvas units apart (x between
// columns, y between rows). The block of columns is centred horizontally in
// the node and starts `paddingTop` units below its top edge. Children's
// anchors and pivots are set to their centre relative to the node's top
// centre. Runs whenever the subtree is laid out (before hit tests and
// drawing), like HorizontalLayoutGroup.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class GridLayoutGroup : public Component {
public:
    Vector2 cellSize { 100, 100 };
    Vector2 spacing { 0, 0 };
    int columns = 1; // fewer than 1 counts as 1
    float paddingTop = 0;

    // Writes the children's anchors, pivots, sizes and anchored positions.
    void Arrange();
};

} // namespace engine
