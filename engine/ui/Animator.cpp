/*
 * Drives a node subtree from an animation controller. The player is made lazily: nearly every
 * entry point goes through EnsurePlayer, which loads the controller by name and calls Bind to
 * resolve each channel's target node. Each Update then advances the player and Apply writes its
 * values to those nodes. SetController replaces the loaded data directly and skips the loader.
 */
#include "engine/ui/Animator.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {
Animator::ControllerLoader& Loader()
{
    // One loader shared by every Animator. As a function-local static it exists before its first
    // use, whatever order other statics are initialised in.
    static Animator::ControllerLoader loader;
    return loader;
}
} // namespace

void Animator::SetControllerLoader(ControllerLoader loader) { Loader() = std::move(loader); }

void Animator::SetController(std::shared_ptr<const AnimatorController> c)
{
    controllerData = std::move(c);
    // Marks the current name as already handled, so EnsurePlayer does not load over the controller
    // given here.
    loadedName = controller;
    loadTried = true;
    // Player and targets are indexed alike and must be dropped together; with a null controller
    // there is then no player.
    player.reset();
    targets.clear();
    if (controllerData)
        Bind();
}

bool Animator::EnsurePlayer()
{
    // While a player exists, a changed controller name is not looked at.
    if (player)
        return true;
    // A name is tried once. After a failure the next attempt waits for a different name, so the
    // loader and the error do not run every frame.
    if (!loadTried || loadedName != controller) {
        loadTried = true;
        loadedName = controller;
        if (!controller.empty() && Loader())
            controllerData = Loader()(controller);
        if (!controllerData && !controller.empty())
            LogError("Animator on '" + (node ? node->GetPath() : std::string("?")) + "': controller '" + controller +
                     "' could not be loaded");
        if (controllerData)
            Bind();
    }
    return player != nullptr;
}

bool Animator::HasController() { return EnsurePlayer(); }

void Animator::Bind()
{
    // A controller without states gets no player, so EnsurePlayer returns false for it.
    if (controllerData->states.empty())
        return;
    player = std::make_unique<AnimatorPlayer>(controllerData);
    const auto& channels = player->Channels();
    // targets[i] belongs to channel i. Paths that find no node keep an empty Ref, which Apply
    // skips.
    targets.assign(channels.size(), Ref<Node>());
    for (size_t i = 0; i < channels.size(); ++i) {
        Node* n = node ? node->Find(channels[i].path) : nullptr;
        if (!n)
            continue;
        targets[i] = Ref<Node>(n);
        // The node's own values at bind time become the channel's rest value, packed into a
        // Vector4; unused components are 0.
        Vector4 rest;
        switch (channels[i].property) {
        case AnimProperty::Position: {
            Vector3 p = n->GetLocalPosition();
            rest = {p.x, p.y, p.z, 0};
            break;
        }
        case AnimProperty::Scale: {
            Vector3 s = n->GetLocalScale();
            rest = {s.x, s.y, s.z, 0};
            break;
        }
        case AnimProperty::Rotation: {
            Quaternion q = n->GetLocalRotation();
            rest = {q.x, q.y, q.z, q.w};
            break;
        }
        case AnimProperty::Color:
        case AnimProperty::Alpha: {
            Color c = Color::White();
            if (auto* g = n->GetComponent<Graphic>())
                c = g->color;
            // Alpha travels in the first component, which is where Apply reads it back.
            rest = channels[i].property == AnimProperty::Color ? Vector4{c.r, c.g, c.b, c.a} : Vector4{c.a, 0, 0, 0};
            break;
        }
        }
        player->SetRestValue(i, rest);
    }
}

// Needs an existing player; Update checks that before calling.
void Animator::Apply()
{
    const auto& channels = player->Channels();
    const auto& values = player->Values();
    for (size_t i = 0; i < channels.size() && i < values.size(); ++i) {
        Node* n = targets[i].Get();
        if (!n)
            continue;
        Vector4 v = values[i];
        switch (channels[i].property) {
        case AnimProperty::Position:
            n->SetLocalPosition({v.x, v.y, v.z});
            break;
        case AnimProperty::Scale:
            n->SetLocalScale({v.x, v.y, v.z});
            break;
        case AnimProperty::Rotation:
            n->SetLocalRotation(Quaternion{v.x, v.y, v.z, v.w});
            break;
        case AnimProperty::Color:
        case AnimProperty::Alpha: {
            Graphic* g = n->GetComponent<Graphic>();
            // Starts from the present colour so that an Alpha channel changes only alpha. Without
            // a Graphic the base is white, so alpha 0.25 reaches colorSink as {1, 1, 1, 0.25}.
            Color c = g ? g->color : Color::White();
            if (channels[i].property == AnimProperty::Color)
                c = {v.x, v.y, v.z, v.w};
            else
                c.a = v.x;
            if (g)
                g->color = c;
            else if (colorSink)
                colorSink(*n, c);
            break;
        }
        }
    }
}

void Animator::Awake() { EnsurePlayer(); }

// The unnamed int is ignored, so each value of it acts on the same single player.
void Animator::Play(const std::string& state, int, float normalizedTime)
{
    if (!EnsurePlayer())
        return;
    if (!player->Play(state, normalizedTime))
        LogError("Animator on '" + node->GetPath() + "': state '" + state + "' could not be found");
}

void Animator::CrossFade(const std::string& state, float normalizedTransitionDuration)
{
    if (!EnsurePlayer())
        return;
    if (!player->CrossFade(state, normalizedTransitionDuration))
        LogError("Animator on '" + node->GetPath() + "': state '" + state + "' could not be found");
}

void Animator::Update(float dt)
{
    if (!EnsurePlayer())
        return;
    // Speed is passed on before each step, so a change to the field counts from the next Update.
    player->SetSpeed(speed);
    player->Update(dt);
    Apply();
}

void Animator::Update() { Update(Time::deltaTime); }

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int)
{
    // Without a player the caller gets a default-constructed info.
    AnimatorStateInfo info;
    if (!EnsurePlayer())
        return info;
    info.name = player->CurrentStateName();
    info.length = player->CurrentLength();
    info.normalizedTime = player->CurrentNormalizedTime();
    int s = player->Controller().FindState(info.name);
    // The index is checked first because a negative result from FindState must not be used on
    // states.
    info.loop = s >= 0 && player->Controller().states[size_t(s)].loop;
    return info;
}

bool Animator::IsInTransition(int) { return EnsurePlayer() && player->IsInTransition(); }

std::string Animator::CurrentStateName() { return EnsurePlayer() ? player->CurrentStateName() : std::string(); }

// The Animator keeps ownership; the pointer dangles once SetController resets the player or the
// Animator is destroyed.
AnimatorPlayer* Animator::Player() { return EnsurePlayer() ? player.get() : nullptr; }

} // namespace engine
