#pragma once
// The camera rig's move from the placement view to the battle view: the
// authored animator state "CameraMovement" on the rig's own node. Reset holds
// its first pose (speed 0); Play runs it once.
#include "flow/bridge/MonoSingleton.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
}

class CameraManager : public MonoSingleton<CameraManager> {
public:
    engine::Ref<engine::Animator> animator;

    void Reset();
    void Play();

    void Awake() override;
    static void Register();
};
