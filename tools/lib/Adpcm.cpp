/*
 * Turns float samples into a mono IMA ADPCM WAV held in a string, and reads such files or 16-bit
 * PCM back to floats. Both directions run the same State: the encoder tries codes on a copy and
 * keeps the nearest, the decoder applies the codes it reads, so they agree sample by sample. The
 * encoder fixes the block size, fills the data, then writes the headers, whose sizes depend on
 * both. The decoder walks the chunks in file order and stops at the first data chunk, so the
 * format chunk must precede it.
 */
#include "tools/lib/Adpcm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tools {

namespace {

// The IMA quantiser: 89 step sizes and how each code moves the step index.
constexpr int kSteps[89] = { 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60,
    66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598,
    658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026,
    4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385,
    24623, 27086, 29794, 32767 };
// The low three bits of a code are its size and bit 8 its sign, so both halves of the table match.
// Sizes 0 to 3 shrink the step slowly; 4 to 7 grow it fast, to catch up with a sudden jump.
constexpr int kIndexMove[16] = { -1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8 };

// The decoder's state; encoder and decoder step it identically.
struct State {
    int predictor = 0;
    int index = 0;
    // Applies `code` (0..15) and returns the new sample.
    int Step(int code)
    {
        int step = kSteps[index];
        // Each part is shifted on its own, and that rounding is part of the format. From predictor
        // 0 and index 0, code 7 gives 0 + 7 + 3 + 1 = 11 and moves the index to 8, a step of 16.
        int diff = step >> 3;
        if (code & 4)
            diff += step;
        if (code & 2)
            diff += step >> 1;
        if (code & 1)
            diff += step >> 2;
        predictor = std::clamp(code & 8 ? predictor - diff : predictor + diff, -32768, 32767);
        index = std::clamp(index + kIndexMove[code], 0, 88);
        return predictor;
    }
};

int SamplesPerBlock(int blockBytes)
{
    return 2 * (blockBytes - 4) + 1;
}

std::int16_t ToPcm(float v)
{
    return std::int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

std::uint32_t U32(const std::string& b, std::size_t at)
{
    // The uint8_t casts stop a char above 0x7f from being sign-extended over the higher bytes. The
    // caller must make sure that four bytes exist at `at`.
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8
        | std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
int U16(const std::string& b, std::size_t at)
{
    return int(std::uint8_t(b[at])) | int(std::uint8_t(b[at + 1])) << 8;
}

} // namespace

std::string EncodeAdpcmWav(const std::vector<float>& samples, int sampleRate)
{
    // Used when no size divides the sample count: 256 bytes, or 512 above 32000 Hz to keep a
    // block's duration similar. The search runs downwards, so the largest fitting size wins; 1010
    // samples fit only 256 bytes, as two blocks of 505.
    int blockBytes = kAdpcmBlockBytes * (sampleRate > 32000 ? 2 : 1);
    // SDL takes block sizes that are a multiple of 4 bytes only.
    for (int b = 1024; b >= 256 && !samples.empty(); b -= 4)
        if (samples.size() % std::size_t(SamplesPerBlock(b)) == 0) {
            blockBytes = b;
            break;
        }
    const std::size_t perBlock = std::size_t(SamplesPerBlock(blockBytes));
    // Rounded up and at least one, so empty input still yields a block of silence, with a fact
    // count of 0.
    const std::size_t blocks = std::max<std::size_t>(1, (samples.size() + perBlock - 1) / perBlock);

    std::string data;
    data.reserve(blocks * std::size_t(blockBytes));
    State state;
    for (std::size_t b = 0; b < blocks; ++b) {
        auto at = [&](std::size_t i) {
            std::size_t k = b * perBlock + i;
            return k < samples.size() ? int(ToPcm(samples[k])) : 0;
        };
        // The header carries the first sample exactly and the step index
        // reached so far, so a block decodes on its own.
        state.predictor = at(0);
        data.push_back(char(state.predictor & 0xff));
        data.push_back(char((state.predictor >> 8) & 0xff));
        data.push_back(char(state.index));
        data.push_back(0);
        std::uint8_t pending = 0;
        for (std::size_t i = 1; i < perBlock; ++i) {
            // The code whose decoded sample lands nearest the target (the
            // standard quantiser rounds down; this is never worse).
            int target = at(i), best = 0;
            // -1 means no code tried yet; on a tie the lowest code stays.
            long bestError = -1;
            for (int code = 0; code < 16; ++code) {
                State trial = state;
                long e = std::labs(long(trial.Step(code)) - target);
                if (bestError < 0 || e < bestError) {
                    bestError = e;
                    best = code;
                }
            }
            state.Step(best);
            if (i % 2 == 1) {
                pending = std::uint8_t(best);
            } else {
                // perBlock is odd, so the codes after the header sample pair up and none is left
                // in `pending` when a block ends.
                data.push_back(char(pending | std::uint8_t(best << 4)));
            }
        }
    }

    std::string out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](int v) {
        out.push_back(char(v & 0xff));
        out.push_back(char((v >> 8) & 0xff));
    };
    out += "RIFF";
    // Counts what follows this field: the WAVE tag, the format chunk (8 + 20), the fact chunk (8 +
    // 4), the data header and the data. Blocks are multiples of 4 bytes, so no padding byte is
    // due.
    u32(std::uint32_t(4 + 8 + 20 + 8 + 4 + 8 + data.size()));
    out += "WAVEfmt ";
    u32(20);
    u16(0x11); // IMA ADPCM
    u16(1); // mono
    u32(std::uint32_t(sampleRate));
    u32(std::uint32_t(std::uint64_t(sampleRate) * std::uint64_t(blockBytes) / perBlock));
    u16(blockBytes);
    u16(4); // bits a sample
    u16(2); // extra format bytes
    u16(int(perBlock));
    out += "fact";
    u32(4);
    u32(std::uint32_t(samples.size()));
    out += "data";
    u32(std::uint32_t(data.size()));
    out += data;
    return out;
}

bool DecodeWav(const std::string& bytes, DecodedWav& out, std::string& error)
{
    out = DecodedWav {};
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        error = "not a WAV file";
        return false;
    }
    int channels = 0, bits = 0;
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::string id = bytes.substr(at, 4);
        std::size_t size = U32(bytes, at + 4), body = at + 8;
        // `body` is at most bytes.size() here, so the subtraction cannot wrap, whatever size the
        // chunk claims.
        if (size > bytes.size() - body) {
            error = "chunk '" + id + "' runs past the end of the file";
            return false;
        }
        if (id == "fmt ") {
            if (size < 16) {
                error = "format chunk too short";
                return false;
            }
            out.formatTag = U16(bytes, body);
            channels = U16(bytes, body + 2);
            out.sampleRate = int(U32(bytes, body + 4));
            out.blockBytes = U16(bytes, body + 12);
            bits = U16(bytes, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat || channels != 1) {
                error = haveFormat ? "only mono is read" : "data before the format chunk";
                return false;
            }
            if (out.formatTag == 1 && bits == 16) {
                for (std::size_t i = 0; i + 1 < size; i += 2)
                    out.samples.push_back(float(std::int16_t(U16(bytes, body + i))) / 32767.0f);
                return true;
            }
            // Size 0 is a multiple of 4 too; the `<= 4` test rejects it, or the block loop below
            // would never advance.
            if (out.formatTag == 0x11 && bits == 4 && (out.blockBytes <= 4 || out.blockBytes % 4 != 0)) {
                error = "IMA ADPCM blocks of " + std::to_string(out.blockBytes) + " bytes (a multiple of 4 is needed)";
                return false;
            }
            if (out.formatTag == 0x11 && bits == 4) {
                const std::size_t block = std::size_t(out.blockBytes);
                for (std::size_t b = body; b + block <= body + size; b += block) {
                    State state;
                    state.predictor = std::int16_t(U16(bytes, b));
                    // The byte can hold up to 255; the cap keeps the first kSteps lookup inside
                    // the table.
                    state.index = std::min(88, int(std::uint8_t(bytes[b + 2])));
                    out.samples.push_back(float(state.predictor) / 32767.0f);
                    for (std::size_t i = 4; i < block; ++i) {
                        std::uint8_t v = std::uint8_t(bytes[b + i]);
                        out.samples.push_back(float(state.Step(v & 0x0f)) / 32767.0f);
                        out.samples.push_back(float(state.Step(v >> 4)) / 32767.0f);
                    }
                }
                return true;
            }
            error = "format " + std::to_string(out.formatTag) + " with " + std::to_string(bits) + " bits is not read";
            return false;
        }
        // Chunks start at even offsets, so one of 5 bytes takes 6. The fact chunk is skipped here
        // as well, so silence the encoder added stays in the samples.
        at = body + size + (size & 1);
    }
    error = "no data chunk";
    return false;
}

} // namespace tools
