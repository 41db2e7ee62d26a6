/*
 * Empties a node by destroying its direct children.
 */
#include "field/TransformTool.h"

#include "engine/core/World.h"

void TransformTool::ClearChildren(engine::Node* node)
{
    if (!node)
        return;
    // Counting up works because destroyed children stay attached until the end of the frame.
    for (int i = 0; i < node->ChildCount(); ++i)
        engine::Destroy(node->GetChild(i));
}
