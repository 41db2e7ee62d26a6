#pragma once
// Effect components of skill bodies and the confetti: a particle system that
// can be played, stopped and cleared, and a trail that can be cleared.
// Stand-ins until the engine offers particle and trail components: they keep
// the playback state (which the battle logic and tests read) and draw
// nothing yet.
#include "engine/Component.h"

class ParticleSystem : public engine::Component {
public:
    bool playOnAwake = false;

    void Play();
    void Stop() { playing = false; }
    // Removes every live particle; playback state is kept.
    void Clear() { ++clearCount; }
    bool IsPlaying() const { return playing; }
    int PlayCount() const { return playCount; }
    int ClearCount() const { return clearCount; }

    void Awake() override;
    static void Register();

private:
    bool playing = false;
    int playCount = 0;
    int clearCount = 0;
};

class TrailRenderer : public engine::Component {
public:
    float time = 0.3f; // seconds a trail point lives

    void Clear() { ++clearCount; }
    int ClearCount() const { return clearCount; }
    static void Register();

private:
    int clearCount = 0;
};
