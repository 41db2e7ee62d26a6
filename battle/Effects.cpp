/*
 * Tracks playback of effect components as a flag and counters. Play counts each call, even one
 * made while already playing, and Awake starts through Play, so an automatic start is counted too.
 */
#include "battle/Effects.h"

#include "engine/Reflection.h"

void ParticleSystem::Play()
{
    playing = true;
    ++playCount;
}

void ParticleSystem::Awake()
{
    if (playOnAwake)
        Play();
}

void ParticleSystem::Register()
{
    engine::RegisterType<ParticleSystem>("ParticleSystem")
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop)
        .Method("Clear", &ParticleSystem::Clear);
}

void TrailRenderer::Register()
{
    engine::RegisterType<TrailRenderer>("TrailRenderer")
        .Field("time", &TrailRenderer::time)
        .Method("Clear", &TrailRenderer::Clear);
}
