/*
 * Builds mono float samples from oscillators, filtered noise and envelopes, and packs samples into
 * WAV bytes. Synthesize fills a Buffer through Bell, Horn or per-sample code chosen by the style,
 * then hands it to Finish, which fades and levels it. SynthesizeMusic adds notes into a Loop that
 * wraps round its end, and calls Master once the last note is in. Within a call one seeded Noise
 * is shared, so the order and number of draws are part of the result: swapping two users of the
 * noise changes the samples.
 */
#include "tools/lib/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tools {
namespace {

constexpr float kTwoPi = 6.28318530718f;

// Deterministic white noise in -1..1.
class Noise {
public:
    explicit Noise(std::uint32_t seed)
        : state(seed * 2654435761u + 1)
    {
    }
    float Next()
    {
        // Linear congruential step, wrapping modulo 2^32. The low bits of such a generator repeat
        // quickly, so the top 24 are used. A float holds 24 bits exactly, and dividing by 2^23
        // gives 0 to just under 2, so the result stays below 1.
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 23) - 1.0f;
    }

private:
    std::uint32_t state;
};

// RBJ band-pass biquad (constant peak gain).
class BandPass {
public:
    // Works out the coefficients, already divided by a0. The filter history is left alone, so Set
    // can be called before each sample to sweep the centre without a jump. q must not be 0.
    void Set(float centre, float q)
    {
        float w = kTwoPi * centre / kSampleRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    float Run(float x)
    {
        // The middle input coefficient of a band-pass is 0, so x1 is kept just to become x2 one
        // sample later. The history below must be shifted oldest first, or a sample would be lost.
        float y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }

private:
    float b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Envelope at t seconds after the onset: a straight rise to 1 over attack, then an exponential
// fall that reaches about 0.37 after another decay seconds. Negative t gives 0, which lets callers
// delay a sound by passing t minus an offset.
float Decay(float t, float attack, float decay)
{
    if (t < 0)
        return 0;
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

struct Buffer {
    std::vector<float> s;
    explicit Buffer(float seconds)
        : s(std::size_t(seconds * kSampleRate), 0.0f)
    {
    }
    float T(std::size_t i) const { return float(i) / kSampleRate; }
};

// A two-operator FM bell note starting at `start`.
void Bell(Buffer& b, float start, float freq, float ratio, float index, float decay, float gain)
{
    for (std::size_t i = 0; i < b.s.size(); ++i) {
        float t = b.T(i) - start;
        if (t < 0)
            continue;
        float env = Decay(t, 0.004f, decay);
        // The modulation fades faster than the loudness (0.6 of its time constant), so a note
        // starts bright and ends close to a plain sine. With index 0 it is a plain sine
        // throughout.
        float mod = index * std::exp(-t / (decay * 0.6f)) * std::sin(kTwoPi * freq * ratio * t);
        b.s[i] += gain * env * std::sin(kTwoPi * freq * t + mod);
    }
}

// A soft brass-like note: odd harmonics with a gentle attack and vibrato.
void Horn(Buffer& b, float start, float length, float freq, float gain, float vibrato)
{
    float phase = 0;
    for (std::size_t i = 0; i < b.s.size(); ++i) {
        float t = b.T(i) - start;
        constexpr float release = 0.12f;
        if (t < 0 || t > length + release)
            continue;
        // A raised-cosine release that reaches zero exactly: a cut tail clicks.
        float tail = t > length ? 0.5f * (1 + std::cos(3.14159265f * (t - length) / release)) : 1.0f;
        float env = std::min(1.0f, t / 0.03f) * tail;
        float f = freq * (1 + vibrato * std::sin(kTwoPi * 5.5f * t) * std::min(1.0f, t / 0.2f));
        // The phase is summed step by step because f moves with the vibrato; using sin(2 pi f t)
        // directly would make the pitch swing wider as t grows.
        phase += kTwoPi * f / kSampleRate;
        float wave = std::sin(phase) + std::sin(3 * phase) / 4 + std::sin(5 * phase) / 9 + std::sin(2 * phase) / 6;
        b.s[i] += gain * env * wave;
    }
}

void Finish(std::vector<float>& s)
{
    // 44 samples (about 1 ms) in and 220 (about 5 ms) out, or the whole buffer if it is shorter.
    // The first and last samples become exactly 0, and the scaling below keeps them there.
    std::size_t fadeIn = std::min<std::size_t>(s.size(), kSampleRate / 1000);
    std::size_t fadeOut = std::min<std::size_t>(s.size(), kSampleRate / 200);
    for (std::size_t i = 0; i < fadeIn; ++i)
        s[i] *= float(i) / fadeIn;
    for (std::size_t i = 0; i < fadeOut; ++i)
        s[s.size() - 1 - i] *= float(i) / fadeOut;
    // Level by loudness, not by peak: scale to the common RMS, then bend the
    // few samples above the knee under kEffectPeak (a soft limiter), and
    // repeat once since limiting lowers the RMS a little.
    for (int pass = 0; pass < 3; ++pass) {
        double sum = 0;
        for (float v : s)
            sum += double(v) * v;
        float rms = s.empty() ? 0 : float(std::sqrt(sum / double(s.size())));
        // An empty or silent buffer has no level to scale from; going on would divide by 0.
        if (rms <= 0)
            return;
        float gain = kEffectRms / rms;
        // The knee lies at 0.665 with 0.285 of room above it. tanh has slope 1 at 0, so the curve
        // leaves the knee without a corner: a scaled value of 0.95 becomes 0.665 + 0.285 *
        // tanh(1), about 0.88, and larger ones approach 0.95.
        const float knee = 0.7f * kEffectPeak, room = kEffectPeak - knee;
        for (float& v : s) {
            float a = std::fabs(v * gain);
            float out = a <= knee ? a : knee + room * std::tanh((a - knee) / room);
            v = std::copysign(out, v);
        }
    }
}

// Equal temperament: 12 semitones double the frequency, so 3 gives 440 * 2^0.25, about 523 Hz, and
// -12 gives 220 Hz.
float Note(int semitonesFromA4)
{
    return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f);
}

} // namespace

// The pitch factor is applied in the attack and death cases. In Click and Merge the variant
// changes just the noise, and in Gold, Victory and Fail it changes nothing.
std::vector<float> Synthesize(SoundStyle style, int variant)
{
    // Values below 1 count as 1. The pitch factor falls from 1 at variant 1 to about 0.61 at 30
    // and then starts over, so 31 has the pitch of 1.
    variant = std::max(variant, 1);
    // Higher grades sound a little lower and heavier.
    float pitch = std::pow(2.0f, -float((variant - 1) % 30) / 40.0f);
    // Styles keep separate seeds while variant is at most 1000: Merge with variant 1 uses 1001,
    // which Click would reach at variant 1001.
    Noise noise(std::uint32_t(int(style) * 1000 + variant));
    switch (style) {
    case SoundStyle::Click: {
        Buffer b(0.06f);
        for (std::size_t i = 0; i < b.s.size(); ++i) {
            float t = b.T(i);
            b.s[i] = std::sin(kTwoPi * 1800 * t) * std::exp(-t / 0.009f) + 0.25f * noise.Next() * std::exp(-t / 0.002f);
        }
        Finish(b.s);
        return b.s;
    }
    case SoundStyle::Merge: {
        Buffer b(0.7f);
        const int steps[] = { 3, 7, 10, 15 }; // C, E, G, C above A4
        for (int k = 0; k < 4; ++k)
            Bell(b, 0.06f * k, Note(steps[k]), 2.0f, 1.6f, 0.22f, k == 3 ? 0.9f : 0.6f);
        BandPass bp;
        for (std::size_t i = 0; i < b.s.size(); ++i) {
            float t = b.T(i);
            // The centre climbs from 600 to 5600 Hz in 0.25 s; setting it per sample keeps the
            // sweep smooth.
            bp.Set(600 + 5000 * std::min(1.0f, t / 0.25f), 1.5f);
            b.s[i] += 0.5f * bp.Run(noise.Next()) * Decay(t, 0.12f, 0.08f);
        }
        Finish(b.s);
        return b.s;
    }
    case SoundStyle::Gold: {
        Buffer b(0.6f);
        Bell(b, 0.0f, Note(14), 3.5f, 0.9f, 0.16f, 0.8f); // B5
        Bell(b, 0.08f, Note(19), 3.5f, 0.9f, 0.22f, 1.0f); // E6
        Bell(b, 0.08f, Note(31), 1.0f, 0.0f, 0.10f, 0.15f);
        Finish(b.s);
        return b.s;
    }
    case SoundStyle::Victory: {
        Buffer b(1.5f);
        const int steps[] = { -9, -5, -2, 3 }; // C5 E5 G5 C6
        for (int k = 0; k < 4; ++k) {
            float start = 0.14f * k, length = k == 3 ? 0.7f : 0.12f;
            Horn(b, start, length, Note(steps[k]), 0.7f, 0.006f);
            Horn(b, start, length, Note(steps[k] - 12), 0.3f, 0.006f);
        }
        Bell(b, 0.42f, Note(15), 3.0f, 1.0f, 0.4f, 0.25f);
        Finish(b.s);
        return b.s;
    }
    case SoundStyle::Fail: {
        Buffer b(1.5f);
        const int steps[] = { -2, -3, -4, -5 }; // G4 F#4 F4 E4
        // The line falls a semitone at a time. The last note starts at 0.78 s, and its 0.6 s plus
        // the 0.12 s release of Horn end at 1.5 s, the length of the buffer, so a longer note
        // would lose its tail.
        for (int k = 0; k < 4; ++k)
            Horn(b, 0.26f * k, k == 3 ? 0.6f : 0.2f, Note(steps[k] - 12), 0.8f, k == 3 ? 0.02f : 0.008f);
        Finish(b.s);
        return b.s;
    }
    case SoundStyle::MeleeAttack: {
        Buffer b(0.35f);
        BandPass swoosh;
        for (std::size_t i = 0; i < b.s.size(); ++i) {
            float t = b.T(i);
            swoosh.Set((900 + 2600 * std::min(1.0f, t / 0.1f)) * pitch, 2.0f);
            b.s[i] = 0.9f * swoosh.Run(noise.Next()) * Decay(t, 0.05f, 0.04f);
        }
        // The ratios 1.414 and 2.76 are not whole numbers, so the partials do not line up as
        // harmonics and the strike sounds metallic.
        Bell(b, 0.07f, 620 * pitch, 1.414f, 2.5f, 0.09f, 0.55f);
        Bell(b, 0.07f, 1130 * pitch, 2.76f, 1.2f, 0.06f, 0.3f);
        Finish(b.s);
        return b.s;
    }
    case SoundStyle::RangedAttack: {
        // Plucked string (Karplus-Strong) for the bow, then the arrow's hiss.
        Buffer b(0.45f);
        // Length of one string period in samples: 44100 / 190 gives 232 at pitch 1, and a lower
        // pitch needs a longer line.
        std::size_t period = std::size_t(kSampleRate / (190 * pitch));
        std::vector<float> line(period);
        for (float& v : line)
            v = noise.Next();
        for (std::size_t i = 0; i < b.s.size(); ++i) {
            std::size_t k = i % period;
            float out = line[k];
            // Averaging neighbours removes high frequencies on each trip round the line, and 0.996
            // adds a small loss, so the noise settles into a fading tone. out was read before
            // this, so the first period plays the raw noise.
            line[k] = 0.5f * (line[k] + line[(k + 1) % period]) * 0.996f;
            b.s[i] = out * 0.8f;
        }
        BandPass hiss;
        hiss.Set(5200 * pitch, 1.2f);
        for (std::size_t i = 0; i < b.s.size(); ++i)
            b.s[i] += 0.6f * hiss.Run(noise.Next()) * Decay(b.T(i) - 0.02f, 0.06f, 0.08f);
        Finish(b.s);
        return b.s;
    }
    case SoundStyle::RangedDeath: {
        // A lighter body than a soldier in armour: a soft fall, the bow's
        // wooden knock on the ground and a short high cry.
        Buffer b(0.6f);
        BandPass body, wood;
        body.Set(260 * pitch, 0.9f);
        wood.Set(1150 * pitch, 6.0f);
        float phase = 0, cry = 0;
        for (std::size_t i = 0; i < b.s.size(); ++i) {
            float t = b.T(i);
            float f = (70 + 120 * std::exp(-t / 0.05f)) * pitch;
            phase += kTwoPi * f / kSampleRate;
            float fall = std::sin(phase) * Decay(t - 0.02f, 0.006f, 0.1f);
            // Two knocks, at 0.16 s and a weaker one at 0.24 s, share one filter. With q at 6 the
            // band is narrow and passes little of the noise, hence the factor 3 in the mix.
            float knock
                = wood.Run(noise.Next()) * (Decay(t - 0.16f, 0.001f, 0.03f) + 0.7f * Decay(t - 0.24f, 0.001f, 0.025f));
            float dust = body.Run(noise.Next()) * Decay(t, 0.004f, 0.07f);
            float g = (520 - 260 * std::min(1.0f, t / 0.3f)) * pitch;
            cry += kTwoPi * g / kSampleRate;
            float voice = (std::sin(cry) + 0.3f * std::sin(2 * cry)) * Decay(t, 0.02f, 0.12f);
            b.s[i] = 0.8f * fall + 3.0f * knock + dust + 0.35f * voice;
        }
        Finish(b.s);
        return b.s;
    }
    case SoundStyle::Death: {
        Buffer b(0.7f);
        BandPass body;
        body.Set(180 * pitch, 1.0f);
        float phase = 0, groan = 0;
        for (std::size_t i = 0; i < b.s.size(); ++i) {
            float t = b.T(i);
            float f = (45 + 85 * std::exp(-t / 0.07f)) * pitch;
            phase += kTwoPi * f / kSampleRate;
            float thud = std::sin(phase) * Decay(t, 0.004f, 0.16f);
            float dust = body.Run(noise.Next()) * Decay(t, 0.003f, 0.09f);
            float g = (330 - 170 * std::min(1.0f, t / 0.5f)) * pitch;
            groan += kTwoPi * g / kSampleRate;
            // asin(sin(x)) folds the growing phase into a triangle wave between -pi/2 and pi/2;
            // the factor 2 / pi brings it to -1..1.
            float tone = (2 / 3.14159265f) * std::asin(std::sin(groan)) * Decay(t - 0.05f, 0.05f, 0.22f);
            b.s[i] = thud + 1.4f * dust + 0.3f * tone;
        }
        Finish(b.s);
        return b.s;
    }
    }
    return {};
}

namespace {

// A loop buffer: every note adds into it modulo its length, so a note that
// rings past the end continues at the start and the loop joins seamlessly.
struct Loop {
    std::vector<float> s;
    float rate = kMusicSampleRate;
    explicit Loop(float seconds)
        : s(std::size_t(seconds * kMusicSampleRate), 0.0f)
    {
    }
    // s must not be empty, since the position is taken modulo its size.
    void Add(std::size_t at, float v) { s[at % s.size()] += v; }
    std::size_t At(float seconds) const { return std::size_t(seconds * rate); }
};

// Plucked string (Karplus-Strong) at `freq`, `seconds` long.
void Pluck(Loop& l, Noise& noise, float start, float freq, float seconds, float gain, float damping)
{
    // Rounded down to whole samples: 440 Hz gives 22050 / 440 = 50. The minimum of 2 keeps the
    // modulo below valid and gives each sample a neighbour to average with.
    std::size_t period = std::max<std::size_t>(2, std::size_t(l.rate / freq));
    std::vector<float> line(period);
    for (float& v : line)
        v = noise.Next();
    std::size_t n = l.At(seconds), at = l.At(start);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t k = i % period;
        float out = line[k];
        line[k] = 0.5f * (line[k] + line[(k + 1) % period]) * damping;
        // Tested as i + 200 > n because n is unsigned: n - 200 would wrap for a note shorter than
        // 200 samples. The last sample gets a factor of 1/200.
        float fade = i + 200 > n ? float(n - i) / 200.0f : 1.0f;
        l.Add(at + i, gain * out * std::min(1.0f, float(i) / 20.0f) * fade);
    }
}

// Soft sine tone with attack and raised-cosine release (pads, bass, lead).
void Tone(Loop& l, float start, float length, float freq, float gain, float attack, float release, float harmonics,
    float vibrato = 0)
{
    std::size_t n = l.At(length + release), at = l.At(start);
    float phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = float(i) / l.rate;
        float env = std::min(1.0f, t / attack);
        // The release comes after length, so a note takes length + release in all. The min holds
        // the cosine at the point where the gain is 0 should t pass the end.
        if (t > length)
            env *= 0.5f * (1 + std::cos(3.14159265f * std::min(1.0f, (t - length) / release)));
        float f = freq * (1 + vibrato * std::sin(kTwoPi * 5.0f * t));
        phase += kTwoPi * f / l.rate;
        float wave = std::sin(phase) + harmonics * (std::sin(2 * phase) / 2 + std::sin(3 * phase) / 4);
        l.Add(at + i, gain * env * wave);
    }
}

void Kick(Loop& l, float start, float gain)
{
    std::size_t n = l.At(0.25f), at = l.At(start);
    float phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = float(i) / l.rate;
        phase += kTwoPi * (48 + 110 * std::exp(-t / 0.03f)) / l.rate;
        // The straight-line factor reaches 0 at 0.25 s, where the note is cut; the exponential
        // alone would stop on a small step.
        float env = Decay(t, 0.002f, 0.08f) * (1 - t / 0.25f);
        l.Add(at + i, gain * env * std::sin(phase));
    }
}

void Snare(Loop& l, Noise& noise, float start, float gain, float length = 0.18f)
{
    BandPass bp;
    bp.Set(1900 * 0.5f, 0.8f); // the filter is tuned for 44.1 kHz: half the centre at 22.05 kHz
    std::size_t n = l.At(length), at = l.At(start);
    for (std::size_t i = 0; i < n; ++i) {
        float t = float(i) / l.rate;
        float env = Decay(t, 0.001f, length * 0.3f) * (1 - t / length);
        l.Add(at + i, gain * env * (bp.Run(noise.Next()) * 2.5f + 0.3f * std::sin(kTwoPi * 190 * t)));
    }
}

// Scales the loop to a common level under full scale.
void Master(std::vector<float>& s, float peakTarget)
{
    // One gain for the whole loop, taken from its highest peak after the notes have been added up,
    // keeps their balance. A silent loop is left as it is.
    float peak = 0;
    for (float v : s)
        peak = std::max(peak, std::fabs(v));
    if (peak > 0)
        for (float& v : s)
            v *= peakTarget / peak;
}

// Semitones above A4 of the chord tones (root, third, fifth).
struct Chord {
    int root, third, fifth;
};

} // namespace

std::vector<float> SynthesizeMusic(MusicStyle style)
{
    Noise noise(style == MusicStyle::Prepare ? 9001u : 9002u);
    if (style == MusicStyle::Prepare) {
        // Calm camp music: 100 bpm, 8 bars of C - Am - F - G, a plucked
        // arpeggio over a soft pad and a round bass.
        const float beat = 60.0f / 100.0f;
        const Chord chords[4] = { { 3, 7, 10 }, { 0, 3, 7 }, { -4, 0, 3 }, { -2, 2, 5 } };
        Loop l(32 * beat);
        for (int bar = 0; bar < 8; ++bar) {
            const Chord& c = chords[bar % 4];
            float t0 = float(bar) * 4 * beat;
            // The pad lasts 2.1 s plus a 0.5 s release in a bar of 2.4 s, so it overlaps the next
            // chord by 0.2 s; the overlap of the last bar wraps into the first.
            for (int tone : { c.root, c.third, c.fifth })
                Tone(l, t0, 4 * beat - 0.3f, Note(tone - 12), 0.05f, 0.4f, 0.5f, 0.2f);
            Tone(l, t0, 1.6f * beat, Note(c.root - 24), 0.22f, 0.01f, 0.2f, 0.35f);
            Tone(l, t0 + 2 * beat, 1.6f * beat, Note(c.fifth - 24), 0.16f, 0.01f, 0.2f, 0.35f);
            const int pattern[8] = { c.root, c.third, c.fifth, c.root + 12, c.fifth, c.third, c.fifth, c.root + 12 };
            // Plucks last 0.9 s and start 0.3 s apart, so up to three sound together. The last
            // begins at 18.9 s in a loop of 19.2 s, and its final 0.6 s lands at the start.
            for (int k = 0; k < 8; ++k)
                Pluck(l, noise, t0 + float(k) * 0.5f * beat, Note(pattern[k]), 0.9f, (k % 2 ? 0.16f : 0.22f), 0.994f);
        }
        // A bell phrase every second bar.
        const int phrase[4] = { 15, 14, 10, 12 };
        for (int bar = 1; bar < 8; bar += 2)
            Tone(l, float(bar) * 4 * beat + 2 * beat, 1.2f, Note(phrase[(bar / 2) % 4]), 0.08f, 0.005f, 0.6f, 0.1f);
        Master(l.s, 0.85f);
        return l.s;
    }
    // Battle drums and brass: 140 bpm, 8 bars of Am - F - G - E, kick on
    // every beat, snare on two and four, a horn riff over a driving bass.
    const float beat = 60.0f / 140.0f;
    const Chord chords[4] = { { 0, 3, 7 }, { -4, 0, 3 }, { -2, 2, 5 }, { -5, -1, 2 } };
    Loop l(32 * beat);
    for (int bar = 0; bar < 8; ++bar) {
        const Chord& c = chords[bar % 4];
        float t0 = float(bar) * 4 * beat;
        for (int k = 0; k < 4; ++k) {
            Kick(l, t0 + float(k) * beat, 0.6f);
            if (k % 2 == 1)
                Snare(l, noise, t0 + float(k) * beat, 0.35f);
            Snare(l, noise, t0 + (float(k) + 0.5f) * beat, 0.08f, 0.05f); // hat
        }
        // The bass plays on each half beat, and the fourth and eighth notes jump up an octave.
        for (int k = 0; k < 8; ++k)
            Tone(l, t0 + float(k) * 0.5f * beat, 0.35f * beat, Note(c.root - 24 + (k % 4 == 3 ? 12 : 0)), 0.2f, 0.005f,
                0.06f, 0.6f);
        // Length plus release is exactly one bar, so these chords meet without overlapping.
        for (int tone : { c.root, c.third, c.fifth })
            Tone(l, t0, 4 * beat - 0.15f, Note(tone - 12), 0.035f, 0.05f, 0.15f, 0.5f);
        // Horn riff: root, fifth, the octave and back, held on the fourth bar.
        const int riff[4] = { c.root, c.fifth, c.root + 12, c.fifth };
        if (bar % 4 == 3)
            Tone(l, t0, 3.5f * beat, Note(c.third), 0.12f, 0.03f, 0.15f, 0.7f, 0.006f);
        else
            for (int k = 0; k < 4; ++k)
                Tone(l, t0 + float(k) * beat, 0.7f * beat, Note(riff[k]), 0.11f, 0.02f, 0.08f, 0.7f, 0.004f);
    }
    Master(l.s, 0.85f);
    return l.s;
}

std::string EncodeWav(const std::vector<float>& samples, int sampleRate)
{
    std::string out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(char(v & 0xff));
        out.push_back(char(v >> 8));
    };
    std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    out += "RIFF";
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk and 8
    // of the data header make 36, then the samples.
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(std::uint32_t(sampleRate));
    u32(std::uint32_t(sampleRate) * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(dataBytes);
    for (float v : samples) {
        // Clamping first keeps the value inside int16_t. The scale is symmetric: -1 becomes
        // -32767, and 0.5 becomes 16383.5, which lround takes to 16384.
        long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        u16(std::uint16_t(std::int16_t(q)));
    }
    return out;
}

} // namespace tools
