/*
 * Drives a node's subtree from an animator controller by connecting an AnimatorPlayer, which does
 * the timing and blending, to the scene nodes its channels name. A controller comes from the
 * installed provider during Awake or directly through SetController, which builds the player,
 * binds channels to nodes and applies a first pose. After that, Update either poses at once or
 * only moves the clocks and sets posePending, leaving PoseIfPending to finish the work. Bindings,
 * channels and values share one index order, and Apply depends on it. Without a player, playback
 * calls return false, empty or zero.
 */
#include "engine/render/Animator.h"

#include "engine/core/LoadReport.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

namespace engine {
namespace {
// A function-local static is built on first use, so a provider can be installed even during static
// initialisation. All animators share it.
ControllerProvider& ControllerProviderHook()
{
    static ControllerProvider provider;
    return provider;
}
} // namespace

void Animator::SetControllerProvider(ControllerProvider provider)
{
    ControllerProviderHook() = std::move(provider);
}

void Animator::Register()
{
    RegisterType<Animator>("Animator").Field("controller", &Animator::controller).Field("speed", &Animator::speed);
}

void Animator::Awake()
{
    // A player set through SetController before Awake is kept; the named controller does not
    // replace it.
    if (player || controller.empty())
        return;
    // Calling an empty std::function throws, so a missing provider is treated like a failed load.
    std::shared_ptr<const AnimatorController> c
        = ControllerProviderHook() ? ControllerProviderHook()(controller) : nullptr;
    if (!c) {
        // Once per controller: every copy of a template would repeat it.
        if (LoadReport::Add("animator controller '" + controller + "'"))
            LogError("node '" + GetNode()->GetPath() + "': animator controller '" + controller + "' cannot be loaded");
        return;
    }
    SetController(std::move(c));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c)
{
    controllerData = std::move(c);
    player = controllerData ? std::make_unique<AnimatorPlayer>(controllerData) : nullptr;
    // Bind must come before Update(0), because the first evaluation needs the rest values for
    // channels that the default state's clip does not animate.
    if (player) {
        player->SetSpeed(speed);
        Bind();
        player->Update(0);
        Apply();
    }
}

void Animator::Bind()
{
    posesOnDraw = false;
    posePending = false;
    // Only renderers on this very node are checked; a skinned renderer on a child does not switch
    // this animator to posing on draw.
    for (auto& c : GetNode()->Components())
        if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && !r->GetBones().empty()) {
            r->SetPoseSource(this);
            posesOnDraw = true;
        }
    const auto& channels = player->Channels();
    // One entry per channel, even when its node is not found: the null node keeps the indices
    // aligned and Apply skips it.
    bindings.assign(channels.size(), {});
    for (size_t i = 0; i < channels.size(); ++i) {
        Node* n = GetNode()->Find(channels[i].path);
        if (!n)
            continue;
        Binding& b = bindings[i];
        b.node = n;
        Vector4 rest;
        switch (channels[i].property) {
        case AnimProperty::Position:
            rest = { n->GetLocalPosition(), 0 };
            break;
        case AnimProperty::Rotation: {
            Quaternion q = n->GetLocalRotation();
            rest = { q.x, q.y, q.z, q.w };
            break;
        }
        case AnimProperty::Scale:
            rest = { n->GetLocalScale(), 0 };
            break;
        case AnimProperty::Color:
            // AnimatedColorTarget has setters only, so there is no current colour to read and
            // opaque white serves as the rest value.
            rest = { 1, 1, 1, 1 };
            break;
        case AnimProperty::Alpha:
            rest = { 1, 0, 0, 0 };
            break;
        }
        player->SetRestValue(i, rest);
        if (channels[i].property == AnimProperty::Color || channels[i].property == AnimProperty::Alpha)
            for (auto& c : n->Components())
                if (auto* t = dynamic_cast<AnimatedColorTarget*>(c.get()))
                    b.colorTargets.push_back(t);
    }
}

namespace {
// Exact comparison without tolerance, so even the smallest change is written. A quaternion and its
// negation count as different although they are the same rotation.
bool SameValue(const Vector4& a, const Vector4& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

Vector4 NodeValue(const Node& n, AnimProperty property)
{
    switch (property) {
    case AnimProperty::Position:
        return { n.GetLocalPosition(), 0 };
    case AnimProperty::Rotation: {
        Quaternion q = n.GetLocalRotation();
        return { q.x, q.y, q.z, q.w };
    }
    case AnimProperty::Scale:
        return { n.GetLocalScale(), 0 };
    default:
        return {};
    }
}
} // namespace

void Animator::Apply()
{
    posePending = false;
    const auto& channels = player->Channels();
    const auto& values = player->Values();
    for (size_t i = 0; i < bindings.size() && i < values.size(); ++i) {
        Binding& b = bindings[i];
        Node* n = b.node;
        if (!n)
            continue;
        const Vector4& v = values[i];
        const AnimProperty property = channels[i].property;
        const bool transform = property == AnimProperty::Position || property == AnimProperty::Rotation
            || property == AnimProperty::Scale;
        // Unchanged value, and nobody moved the node since: nothing to write
        // (a write would re-normalise and re-dirty the node's subtree).
        if (b.hasWritten && SameValue(v, b.written) && (!transform || SameValue(NodeValue(*n, property), b.nodeValue)))
            continue;
        switch (property) {
        case AnimProperty::Position:
            n->SetLocalPosition(v.Xyz());
            break;
        case AnimProperty::Rotation:
            n->SetLocalRotation({ v.x, v.y, v.z, v.w });
            break;
        case AnimProperty::Scale:
            n->SetLocalScale(v.Xyz());
            break;
        case AnimProperty::Color:
            for (auto* t : b.colorTargets)
                t->SetAnimatedColor({ v.x, v.y, v.z, v.w });
            break;
        case AnimProperty::Alpha:
            for (auto* t : b.colorTargets)
                t->SetAnimatedAlpha(v.x);
            break;
        }
        b.written = v;
        b.hasWritten = true;
        // Read back instead of reusing v, because the setter may normalise what it stores.
        // Comparing the node with v could then differ every frame and defeat the skip above.
        if (transform)
            b.nodeValue = NodeValue(*n, property);
    }
}

// With several skinned renderers on the node, the first one drawn does the posing; Apply clears
// the flag, so later calls return until the next Update.
void Animator::PoseIfPending()
{
    if (!player || !posePending)
        return;
    player->Pose();
    Apply();
}

bool Animator::Play(const std::string& state, float normalizedTime)
{
    return player && player->Play(state, normalizedTime);
}

bool Animator::CrossFade(const std::string& state, float share)
{
    return player && player->CrossFade(state, share);
}

void Animator::ApplyNow()
{
    if (!player)
        return;
    // Recomputes the values even when this animator poses on draw, and Apply then clears any
    // pending pose.
    player->Update(0);
    Apply();
}

std::string Animator::CurrentStateName() const
{
    return player ? player->CurrentStateName() : std::string();
}
float Animator::CurrentLength() const
{
    return player ? player->CurrentLength() : 0.0f;
}
float Animator::CurrentNormalizedTime() const
{
    return player ? player->CurrentNormalizedTime() : 0.0f;
}
bool Animator::IsInTransition() const
{
    return player && player->IsInTransition();
}
bool Animator::HasState(const std::string& state) const
{
    return controllerData && controllerData->FindState(state) >= 0;
}

void Animator::SetSpeed(float s)
{
    // The player holds its own copy of the speed, so a change during playback must go through
    // here; the field alone is read only when a controller is set.
    speed = s;
    if (player)
        player->SetSpeed(s);
}

void Animator::Update()
{
    if (!player)
        return;
    if (posesOnDraw) {
        // The player scales the step itself: at speed 2, a deltaTime of 0.02 moves the clocks by
        // 0.04 seconds.
        player->Advance(Time::deltaTime);
        posePending = true;
        return;
    }
    player->Update(Time::deltaTime);
    Apply();
}

} // namespace engine
