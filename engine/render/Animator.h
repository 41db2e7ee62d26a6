#pragma once
// The Animator component: plays an animator controller (engine/render/Animation.h)
// on its node's subtree. Tracks address descendants by path; position,
// rotation and scale drive node transforms, colour and alpha go to the
// components on the target node that implement AnimatedColorTarget
// (renderers, UI graphics).
//
// The controller is named by the "controller" field and fetched through the
// provider the asset layer installs (SetControllerProvider), on Awake; or set
// directly with SetController. Until a controller is there every query
// answers empty/0 and Play does nothing.
//
// Timing: the animator advances in its own Update by Time::deltaTime * speed.
// Play/CrossFade take effect at once for queries; the pose is applied at the
// next Update, or at once with ApplyNow() (an advance by zero).
//
// Posing on draw: an animator whose node carries skinned MeshRenderers (a
// model) only advances its clocks in Update; the pose is computed and
// written to the joints when one of those renderers is drawn (PoseIfPending
// from MeshRenderer::AppendTo). Units nobody draws (headless runs, inactive
// or hidden nodes) cost no posing, while states, lengths and normalized
// times stay exactly as when posed every frame. Other animators (UI, camera,
// plain nodes) pose in Update. Either way a channel whose value did not
// change since the last write leaves its node alone.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Animation.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

class AnimatedColorTarget {
public:
    virtual ~AnimatedColorTarget() = default;
    virtual void SetAnimatedColor(Color color) = 0;
    virtual void SetAnimatedAlpha(float alpha) = 0;
};

using ControllerProvider = std::function<std::shared_ptr<const AnimatorController>(const std::string& name)>;

class Animator : public Component {
public:
    std::string controller; // asset name
    float speed = 1.0f;

    static void SetControllerProvider(ControllerProvider provider);
    void SetController(std::shared_ptr<const AnimatorController> c);
    bool HasController() const { return player != nullptr; }

    // Starts `state` from `normalizedTime` (0 = its start). False for an unknown state.
    bool Play(const std::string& state, float normalizedTime = 0);
    // Blends into `state` over `share` of its length.
    bool CrossFade(const std::string& state, float share);
    void ApplyNow();
    // Writes the pose if the clocks moved since it was last written.
    void PoseIfPending();
    bool PosesOnDraw() const { return posesOnDraw; }

    // The current state (during a cross-fade: still the source).
    std::string CurrentStateName() const;
    bool IsCurrentState(const std::string& state) const { return CurrentStateName() == state; }
    float CurrentLength() const; // seconds
    float CurrentNormalizedTime() const; // grows past 1, also for looping states
    bool IsInTransition() const;
    bool HasState(const std::string& state) const;

    float GetSpeed() const { return speed; }
    void SetSpeed(float s);

    void Awake() override;
    void Update() override;
    static void Register();

private:
    void Bind();
    void Apply();
    std::shared_ptr<const AnimatorController> controllerData;
    std::unique_ptr<AnimatorPlayer> player;
    struct Binding {
        Node* node = nullptr;
        std::vector<AnimatedColorTarget*> colorTargets;
        Vector4 written; // value last written to the node
        Vector4 nodeValue; // the node's value right after that write
        bool hasWritten = false;
    };
    std::vector<Binding> bindings;
    bool posesOnDraw = false;
    bool posePending = false;
};

} // namespace engine
