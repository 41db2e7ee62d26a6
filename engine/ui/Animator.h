#pragma once
// The scene's animator component: plays the states of an animator controller
// (engine/Animation.h) on its node's subtree, on one base layer.
//
// The controller is named by `controller` and loaded through the loader the
// host installs (the asset cache; clips resolved), or given directly with
// SetController. Channels bind to the nodes at their paths below this node
// when the controller is set (missing nodes are skipped); rest values are the
// nodes' values at that moment. Every frame (Update) the player advances by
// Time::deltaTime * speed and the pose is applied: position, rotation and
// scale to the node's local transform, colour and alpha to the node's UI
// graphic (else to the colour sink, for 3D renderers).
#include "engine/Animation.h"
#include "engine/Component.h"
#include "engine/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

struct AnimatorStateInfo {
    std::string name;
    float length = 0;         // seconds
    float normalizedTime = 0; // grows past 1
    bool loop = false;
    bool IsName(const std::string& n) const { return name == n; }
};

class Animator : public Component {
public:
    std::string controller; // asset name
    float speed = 1;

    using ControllerLoader = std::function<std::shared_ptr<const AnimatorController>(const std::string& name)>;
    static void SetControllerLoader(ControllerLoader loader);
    // Colour channels of nodes without a UI graphic (3D tint); optional.
    std::function<void(Node& target, Color color)> colorSink;

    void SetController(std::shared_ptr<const AnimatorController> c);
    bool HasController();

    // Starts `state` at `normalizedTime` with no blend; logs an error naming
    // the node and state for an unknown state (nothing changes). The pose is
    // applied at the next Update (or Update(0) at once).
    void Play(const std::string& state, int layer = -1, float normalizedTime = 0);
    void CrossFade(const std::string& state, float normalizedTransitionDuration);
    // Advances by dt seconds (times speed) and applies the pose.
    void Update(float dt);
    void Update() override;
    void Awake() override;

    float GetSpeed() const { return speed; }
    void SetSpeed(float s) { speed = s; }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0);
    bool IsInTransition(int layer = 0);
    std::string CurrentStateName();

    AnimatorPlayer* Player();

private:
    bool EnsurePlayer();
    void Bind();
    void Apply();
    std::shared_ptr<const AnimatorController> controllerData;
    std::string loadedName;
    bool loadTried = false;
    std::unique_ptr<AnimatorPlayer> player;
    std::vector<Ref<Node>> targets; // per channel; empty = skipped
};

} // namespace engine
