#pragma once
// Node helpers.
namespace engine {
class Node;
}

class TransformTool {
public:
    // Destroys every child of `node`; they go at the end of the frame.
    static void ClearChildren(engine::Node* node);
};
