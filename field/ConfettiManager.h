#pragma once
// The victory confetti: a particle system whose node is hidden until Play.
// Publishes itself in Instance when it wakes.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class ParticleSystem;
}

class ConfettiManager : public engine::Component {
public:
    static ConfettiManager* Instance() { return instance.Get(); }
    engine::Ref<engine::ParticleSystem> target;

    // Shows the particle system's node and plays it (again).
    void Play();

    void Awake() override;
    static void Register();

private:
    static inline engine::Ref<ConfettiManager> instance;
};
