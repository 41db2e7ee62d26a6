#pragma once
// Places the active children of its node in a row, left to right in sibling
// order, each child as wide as its own rectangle, `spacing` canvas units
// apart. The row starts `padding` units from the node's left edge, or is
// centred in the node when `center` is set. Children keep their vertical
// anchors and position; their horizontal anchors are set to the left edge.
// Runs whenever the subtree is laid out (before hit tests and drawing).
#include "engine/core/Component.h"

namespace engine {

class HorizontalLayoutGroup : public Component {
public:
    float spacing = 0;
    float padding = 0;
    bool center = false;

    // Writes the children's horizontal anchors and anchored x.
    void Arrange();
};

} // namespace engine
