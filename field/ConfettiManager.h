#pragma once
// The victory confetti: a ConfettiBurst on a screen-space canvas of its own
// that sorts above the field's canvases (HP bars, damage numbers) and below
// the pages', so it falls in front of the field and behind the top bar. The
// burst's node is hidden until Play. Publishes itself in Instance when it
// wakes.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class ConfettiBurst;

class ConfettiManager : public engine::Component {
public:
    static ConfettiManager* Instance() { return instance.Get(); }
    engine::Ref<ConfettiBurst> target;

    // Shows the burst's node and throws the confetti (again).
    void Play();

    void Awake() override;
    static void Register();

private:
    static inline engine::Ref<ConfettiManager> instance;
};
