#pragma once
// Synthesised sound effects for the audio bundle: 16-bit mono PCM WAV at
// 44100 Hz. Every sound depends only on its style and variant (noise comes
// from a seeded generator), so the bytes are the same on every run.
#include <string>
#include <vector>

namespace tools {

constexpr int kSampleRate = 44100;

enum class SoundStyle { Click, Merge, Gold, Victory, Fail, MeleeAttack, RangedAttack, Death };

// Samples in -1..1, peak-normalised, with short fades at both ends. `variant`
// (a unit grade, 1 upward) shifts pitch and timbre of the unit sounds.
std::vector<float> Synthesize(SoundStyle style, int variant = 1);

// A RIFF/WAVE file of the samples (clamped, rounded to 16 bits).
std::string EncodeWav(const std::vector<float>& samples);

} // namespace tools
