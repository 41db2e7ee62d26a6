#include "engine/render/Animator.h"

#include "engine/core/LoadReport.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
ControllerProvider& ControllerProviderHook()
{
    static ControllerProvider provider;
    return provider;
}
} // namespace

void Animator::SetControllerProvider(ControllerProvider provider) { ControllerProviderHook() = std::move(provider); }

void Animator::Register()
{
    RegisterType<Animator>("Animator").Field("controller", &Animator::controller).Field("speed", &Animator::speed);
}

void Animator::Awake()
{
    if (player || controller.empty())
        return;
    std::shared_ptr<const AnimatorController> c = ControllerProviderHook() ? ControllerProviderHook()(controller) : nullptr;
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
    if (player) {
        player->SetSpeed(speed);
        Bind();
        player->Update(0);
        Apply();
    }
}

void Animator::Bind()
{
    const auto& channels = player->Channels();
    bindings.assign(channels.size(), {});
    for (size_t i = 0; i < channels.size(); ++i) {
        Node* n = GetNode()->Find(channels[i].path);
        if (!n)
            continue;
        Binding& b = bindings[i];
        b.node = n;
        Vector4 rest;
        switch (channels[i].property) {
        case AnimProperty::Position: rest = {n->GetLocalPosition(), 0}; break;
        case AnimProperty::Rotation: {
            Quaternion q = n->GetLocalRotation();
            rest = {q.x, q.y, q.z, q.w};
            break;
        }
        case AnimProperty::Scale: rest = {n->GetLocalScale(), 0}; break;
        case AnimProperty::Color: rest = {1, 1, 1, 1}; break;
        case AnimProperty::Alpha: rest = {1, 0, 0, 0}; break;
        }
        player->SetRestValue(i, rest);
        if (channels[i].property == AnimProperty::Color || channels[i].property == AnimProperty::Alpha)
            for (auto& c : n->Components())
                if (auto* t = dynamic_cast<AnimatedColorTarget*>(c.get()))
                    b.colorTargets.push_back(t);
    }
}

void Animator::Apply()
{
    const auto& channels = player->Channels();
    const auto& values = player->Values();
    for (size_t i = 0; i < bindings.size() && i < values.size(); ++i) {
        Node* n = bindings[i].node;
        if (!n)
            continue;
        const Vector4& v = values[i];
        switch (channels[i].property) {
        case AnimProperty::Position: n->SetLocalPosition(v.Xyz()); break;
        case AnimProperty::Rotation: n->SetLocalRotation({v.x, v.y, v.z, v.w}); break;
        case AnimProperty::Scale: n->SetLocalScale(v.Xyz()); break;
        case AnimProperty::Color:
            for (auto* t : bindings[i].colorTargets)
                t->SetAnimatedColor({v.x, v.y, v.z, v.w});
            break;
        case AnimProperty::Alpha:
            for (auto* t : bindings[i].colorTargets)
                t->SetAnimatedAlpha(v.x);
            break;
        }
    }
}

bool Animator::Play(const std::string& state, float normalizedTime)
{
    return player && player->Play(state, normalizedTime);
}

bool Animator::CrossFade(const std::string& state, float share) { return player && player->CrossFade(state, share); }

void Animator::ApplyNow()
{
    if (!player)
        return;
    player->Update(0);
    Apply();
}

std::string Animator::CurrentStateName() const { return player ? player->CurrentStateName() : std::string(); }
float Animator::CurrentLength() const { return player ? player->CurrentLength() : 0.0f; }
float Animator::CurrentNormalizedTime() const { return player ? player->CurrentNormalizedTime() : 0.0f; }
bool Animator::IsInTransition() const { return player && player->IsInTransition(); }
bool Animator::HasState(const std::string& state) const
{
    return controllerData && controllerData->FindState(state) >= 0;
}

void Animator::SetSpeed(float s)
{
    speed = s;
    if (player)
        player->SetSpeed(s);
}

void Animator::Update()
{
    if (!player)
        return;
    player->Update(Time::deltaTime);
    Apply();
}

} // namespace engine
