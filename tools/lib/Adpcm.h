#pragma once
// IMA ADPCM WAV files for the audio bundle: 4 bits a sample, a quarter of
// 16-bit PCM, in the standard block layout (format tag 0x11, mono) that
// SDL's WAV loader decodes natively, so the engine plays them unchanged.
// Each block starts with a 4-byte header (the first sample as 16 bits and
// the quantiser's step index) followed by two samples a byte, low nibble
// first.
#include <string>
#include <vector>

namespace tools {

// Bytes per block the encoder prefers (about 23 ms at 22050 Hz, 11 ms at
// 44100 Hz); the samples a block holds are 2 * (blockBytes - 4) + 1.
constexpr int kAdpcmBlockBytes = 256;

// A mono IMA ADPCM RIFF/WAVE file of `samples` (-1..1, clamped) with a
// "fact" chunk giving their count. Decoders play whole blocks only, so the
// block size is chosen (256..1024 bytes, a multiple of 4) to hold the sound exactly in whole
// blocks when some size does; a music loop thus keeps its exact length.
// Otherwise the last block is filled up with silence (the sounds end in
// silence anyway).
std::string EncodeAdpcmWav(const std::vector<float>& samples, int sampleRate);

// What a WAV file holds, decoded to -1..1 (16-bit PCM or mono IMA ADPCM,
// the whole blocks of it, as SDL plays them; like SDL it refuses ADPCM
// blocks whose size is not a multiple of 4 bytes).
struct DecodedWav {
    std::vector<float> samples;
    int sampleRate = 0;
    int formatTag = 0; // 1 PCM, 0x11 IMA ADPCM
    int blockBytes = 0;
};

// Decodes `bytes`; false with `error` set for anything else or a damaged file.
bool DecodeWav(const std::string& bytes, DecodedWav& out, std::string& error);

} // namespace tools
