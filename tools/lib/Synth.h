#pragma once
// Synthesised sound effects and music loops for the audio bundle, mono
// (effects at 44100 Hz, music at 22050 Hz); the bundle stores them as IMA
// ADPCM (tools/lib/Adpcm.h), EncodeWav below writes 16-bit PCM. Every sound depends
// only on its style and variant (noise comes from a seeded generator), so
// the bytes are the same on every run.
#include <string>
#include <vector>

namespace tools {

constexpr int kSampleRate = 44100;
constexpr int kMusicSampleRate = 22050;

enum class SoundStyle { Click, Merge, Gold, Victory, Fail, MeleeAttack, RangedAttack, Death, RangedDeath };

// Every effect is levelled to this RMS over its whole length (the effects
// sound equally loud), with its peak kept at or below kEffectPeak.
constexpr float kEffectRms = 0.14f;
constexpr float kEffectPeak = 0.95f;

// Samples in -1..1, levelled as above, with short fades at both ends.
// `variant` (a unit grade, 1 upward) shifts pitch and timbre of the unit
// sounds.
std::vector<float> Synthesize(SoundStyle style, int variant = 1);

enum class MusicStyle { Prepare, Battle };
// A music loop at kMusicSampleRate: a whole number of bars whose last sample
// joins the first without a step (note tails wrap around to the start).
std::vector<float> SynthesizeMusic(MusicStyle style);

// A RIFF/WAVE file of the samples (clamped, rounded to 16 bits).
std::string EncodeWav(const std::vector<float>& samples, int sampleRate = kSampleRate);

} // namespace tools
