/*
 * Turns a model into scene nodes, through an installed hook or, while none is set, through
 * BuildModelNodes. That function walks the joints once and keeps the new nodes by joint index, so
 * that a later joint can find its parent's node.
 */
#include "engine/render/ModelNodes.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"

namespace engine {
namespace {
ModelInstantiator& Instantiator()
{
    // Created on first use, so a hook can be installed even during static initialisation.
    static ModelInstantiator instantiator;
    return instantiator;
}
} // namespace

void SetModelInstantiator(ModelInstantiator instantiator)
{
    Instantiator() = std::move(instantiator);
}

Node* BuildModelNodes(const ModelAsset& model, Node* parent)
{
    World& world = TheWorld();
    Node* root = world.CreateNode(model.name, parent);
    root->SetLocalPosition(Vector3 {});
    std::vector<Node*> joints(model.joints.size(), nullptr);
    for (std::size_t i = 0; i < model.joints.size(); ++i) {
        const ModelJoint& j = model.joints[i];
        // Joints are listed after their parents (checked by ParseModel).
        Node* jointParent = j.parent >= 0 && std::size_t(j.parent) < i ? joints[std::size_t(j.parent)] : root;
        Node* n = world.CreateNode(j.name, jointParent);
        n->SetLocalPosition(j.position);
        n->SetLocalRotation(j.Rotation());
        n->SetLocalScale(j.scale);
        joints[i] = n;
    }
    return root;
}

Node* InstantiateModel(const ModelAsset& model, Node* parent)
{
    Node* node = Instantiator() ? Instantiator()(model, parent) : BuildModelNodes(model, parent);
    // The hook may return null, which is passed on to the caller.
    if (node)
        node->SetLocalPosition(Vector3 {});
    return node;
}

} // namespace engine
