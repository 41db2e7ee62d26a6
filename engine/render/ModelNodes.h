#pragma once
// Building scene nodes from a model asset. The hook lets the renderer layer
// (RegisterRenderTypes) add renderers and the animator to every instance, while
// code that only needs the joints (tools, tests) gets the bare node layout.
#include "engine/render/Model.h"

#include <functional>

namespace engine {

class Node;

// Turns a model asset into scene nodes under `parent` at local position zero
// and returns the model node. The default builds the documented node layout
// (engine/render/Model.h: a node named like the model, one child per joint with its
// rest transform); the renderer installs one that also adds renderers and the
// animator.
using ModelInstantiator = std::function<Node*(const ModelAsset& model, Node* parent)>;
void SetModelInstantiator(ModelInstantiator instantiator);
Node* InstantiateModel(const ModelAsset& model, Node* parent);
Node* BuildModelNodes(const ModelAsset& model, Node* parent);

} // namespace engine
