/*
 * Checks the generators behind the game's icons, sounds, music and stripped font, and the reader
 * that collects asset names from the tables. The tests read the produced bytes back, through small
 * header helpers or the matching decoder, and look at sizes, fields and measured signal levels.
 * Repeated calls with the same input have to agree, so several tests generate twice and compare.
 * The sound analysis works on samples that went through an ADPCM round trip, and the table tests
 * write their own input into a temporary folder.
 */
#include "tools/lib/Adpcm.h"
#include "tools/lib/GameNames.h"
#include "tools/lib/Icons.h"
#include "tools/lib/Raster.h"
#include "tools/lib/Synth.h"
#include "tools/lib/TrueTypeFont.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads four bytes, lowest first, as WAVE headers store them: 44 AC 00 00 gives 44100. The casts
// matter because a signed char above 7F would smear its sign over the higher bytes. The caller
// makes sure that at + 3 is inside the string.
std::uint32_t U32(const std::string& b, std::size_t at)
{
    return std::uint32_t((unsigned char)b[at]) | std::uint32_t((unsigned char)b[at + 1]) << 8
        | std::uint32_t((unsigned char)b[at + 2]) << 16 | std::uint32_t((unsigned char)b[at + 3]) << 24;
}
// PNG stores numbers highest byte first, so 00 00 01 00 is 256 here. The width sits at offset 16
// and the height at 20.
std::uint32_t PngDimension(const std::string& png, std::size_t at)
{
    return std::uint32_t((unsigned char)png[at]) << 24 | std::uint32_t((unsigned char)png[at + 1]) << 16
        | std::uint32_t((unsigned char)png[at + 2]) << 8 | std::uint32_t((unsigned char)png[at + 3]);
}

TEST(IconsTest, SpritesAreDeterministicPngsOfTheirSizeAndDifferPerGradeAndKind)
{
    std::string melee1 = tools::UnitIconPng(1, 1);
    EXPECT_EQ(melee1, tools::UnitIconPng(1, 1));
    // The reads below reach byte 23, the last one of the height, so a shorter result has to stop
    // the test.
    ASSERT_GT(melee1.size(), 24u);
    EXPECT_EQ(melee1.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    EXPECT_EQ(PngDimension(melee1, 16), std::uint32_t(tools::kUnitIconSize));
    EXPECT_EQ(PngDimension(melee1, 20), std::uint32_t(tools::kUnitIconSize));

    // Varies one thing at a time: grade, unit kind, lock, level name and icon size. Two equal
    // pictures would collapse in the set and leave fewer than 8.
    std::set<std::string> distinct = { melee1, tools::UnitIconPng(1, 2), tools::UnitIconPng(1, 6),
        tools::UnitIconPng(2, 1), tools::LockIconPng(1, 1), tools::LevelSmallIconPng("a"),
        tools::LevelSmallIconPng("b"), tools::LevelBigIconPng("a") };
    EXPECT_EQ(distinct.size(), 8u);
    std::string big = tools::LevelBigIconPng("a");
    EXPECT_EQ(PngDimension(big, 16), std::uint32_t(tools::kLevelBigIconWidth));
    EXPECT_EQ(PngDimension(big, 20), std::uint32_t(tools::kLevelBigIconHeight));

    std::set<std::string> names;
    for (const auto& [name, png] : tools::UiSpritePngs()) {
        // The insert fails on a repeated name, so each sprite name must be unique.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << name;
    }
    for (const char* required : { "Sprites/White", "Sprites/Round", "Sprites/Button", "Sprites/Panel" })
        EXPECT_TRUE(names.count(required)) << required;
}

TEST(RasterTest, EdgesAreAntiAliasedAndInsideIsOpaque)
{
    tools::Canvas c(32, 32);
    c.Fill([](tools::V2 p) { return tools::SdCircle(p, { 0, 0 }, 0.7f); }, { 1, 0, 0, 1 });
    EXPECT_FLOAT_EQ(c.At(16, 16).a, 1.0f);
    EXPECT_FLOAT_EQ(c.At(0, 0).a, 0.0f);
    int partial = 0;
    // The row through the middle crosses the circle's edge twice. A hard edge would give no partly
    // covered pixels, and a blurred one more than four.
    for (int x = 0; x < 32; ++x) {
        float a = c.At(x, 16).a;
        partial += a > 0.02f && a < 0.98f;
    }
    EXPECT_GE(partial, 2); // one soft pixel on each side
    EXPECT_LE(partial, 4);
}

TEST(SynthTest, EverySoundIsADistinctDeterministicWaveFile)
{
    using S = tools::SoundStyle;
    std::set<std::string> seen;
    for (S style : { S::Click, S::Merge, S::Gold, S::Victory, S::Fail, S::MeleeAttack, S::RangedAttack, S::Death,
             S::RangedDeath }) {
        SCOPED_TRACE(int(style));
        std::vector<float> samples = tools::Synthesize(style, 3);
        ASSERT_FALSE(samples.empty());
        EXPECT_EQ(samples, tools::Synthesize(style, 3));
        float peak = 0;
        for (float v : samples)
            peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, tools::kEffectPeak);
        EXPECT_GT(peak, 0.1f);
        // Samples are mono, so twice the sample rate means two seconds.
        EXPECT_LT(samples.size(), std::size_t(2 * tools::kSampleRate)) << "sound effects stay short";
        EXPECT_LT(std::fabs(samples.back()), 1e-3f) << "ends in silence, no click";

        std::string wav = tools::EncodeWav(samples);
        // The header takes 44 bytes and each sample two. For 1000 samples the file has 2044 bytes,
        // with 2036 at offset 4, which leaves out the first eight, and 2000 at offset 40 as the
        // data size.
        ASSERT_EQ(wav.size(), 44 + 2 * samples.size());
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(U32(wav, 4), wav.size() - 8);
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(U32(wav, 24), std::uint32_t(tools::kSampleRate));
        EXPECT_EQ(wav[22], 1); // mono
        EXPECT_EQ(wav[34], 16); // bits
        EXPECT_EQ(U32(wav, 40), 2 * samples.size());
        // Compares whole files, so two styles that sound the same fail even though each passes
        // alone.
        EXPECT_TRUE(seen.insert(wav).second);
    }
    // The variant must change the sound, not just be accepted.
    EXPECT_NE(tools::Synthesize(S::MeleeAttack, 1), tools::Synthesize(S::MeleeAttack, 10));
}

TEST(AdpcmTest, AToneRoundTripsCloselyInWholeBlocks)
{
    // 440 Hz at half scale for one second, with a quiet stretch: the
    // quantiser must follow both.
    const int rate = tools::kMusicSampleRate;
    std::vector<float> tone(static_cast<std::size_t>(rate));
    // The level drops from 0.5 to 0.01 halfway, a sudden change that the coder's adaptive step
    // size has to follow.
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = (i < tone.size() / 2 ? 0.5f : 0.01f) * std::sin(6.2831853f * 440.0f * float(i) / float(rate));
    std::string wav = tools::EncodeAdpcmWav(tone, rate);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(U32(wav, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(wav[20], 0x11); // IMA ADPCM
    EXPECT_EQ(wav[22], 1); // mono
    EXPECT_EQ(U32(wav, 24), std::uint32_t(rate));
    EXPECT_EQ(wav[34], 4); // bits
    // At four bits a sample takes half a byte, which gives the size / 2; the 4096 leaves room for
    // the headers.
    EXPECT_LT(wav.size(), tone.size() / 2 + 4096) << "a quarter of 16-bit PCM, plus block headers";

    tools::DecodedWav decoded;
    std::string error;
    ASSERT_TRUE(tools::DecodeWav(wav, decoded, error)) << error;
    EXPECT_EQ(decoded.sampleRate, rate);
    EXPECT_EQ(decoded.formatTag, 0x11);
    // A block keeps one sample in its 4-byte header and two in each byte after it. A block of 256
    // bytes thus holds 2 * 252 + 1 = 505 samples.
    const std::size_t perBlock = std::size_t(2 * (decoded.blockBytes - 4) + 1);
    ASSERT_EQ(decoded.samples.size() % perBlock, 0u) << "whole blocks";
    ASSERT_GE(decoded.samples.size(), tone.size());
    EXPECT_LT(decoded.samples.size(), tone.size() + perBlock) << "at most one block of fill";
    double signal = 0, noise = 0, quietNoise = 0;
    for (std::size_t i = 0; i < tone.size(); ++i) {
        double e = double(decoded.samples[i]) - tone[i];
        signal += double(tone[i]) * tone[i];
        noise += e * e;
        // Skips the first 100 samples after the drop, where the step size is still shrinking from
        // the loud half.
        if (i > tone.size() / 2 + 100)
            quietNoise = std::max(quietNoise, std::fabs(e));
    }
    // 30 dB means that the signal carries a thousand times the energy of the error. The sums cover
    // the whole tone, but the loud half dominates them.
    EXPECT_GT(10 * std::log10(signal / noise), 30.0) << "signal to noise of the loud half";
    EXPECT_LT(quietNoise, 0.004) << "the quiet half stays quiet";
    for (std::size_t i = tone.size(); i < decoded.samples.size(); ++i)
        EXPECT_EQ(decoded.samples[i], 0.0f) << "the fill is silence";

    // A length some block size holds exactly (a music loop) keeps it.
    std::vector<float> loop(945 * 20, 0.25f);
    // Blocks of 476 bytes, for instance, hold 2 * 472 + 1 = 945 samples, so twenty of them fit the
    // 18900 samples without any fill.
    ASSERT_TRUE(tools::DecodeWav(tools::EncodeAdpcmWav(loop, rate), decoded, error)) << error;
    EXPECT_EQ(decoded.samples.size(), loop.size());

    // The 16-bit files of the encoder above read back too; damage is named.
    ASSERT_TRUE(tools::DecodeWav(tools::EncodeWav(tone, rate), decoded, error)) << error;
    ASSERT_EQ(decoded.samples.size(), tone.size());
    // One 16-bit step is about 0.00003, so the tolerance leaves room for rounding but not for a
    // wrong scale.
    EXPECT_NEAR(decoded.samples[100], tone[100], 1e-4f);
    // Keeps the header intact while the data it announces runs beyond the end of the file.
    std::string cut = wav.substr(0, wav.size() / 2);
    EXPECT_FALSE(tools::DecodeWav(cut, decoded, error));
    EXPECT_NE(error.find("past the end"), std::string::npos) << error;
    EXPECT_FALSE(tools::DecodeWav("RIFF", decoded, error));
}

// The shipped sounds as the bundle has them (the ADPCM files decoded):
// effects equally loud, none clipped or identical, tonal ones without a
// step where notes meet, and music loops that join their end to their start.
std::vector<float> Shipped(const std::vector<float>& samples, int rate)
{
    // The result can be longer than the input, because the last block is filled up with silence. A
    // failed decode is recorded, but the function still returns, so callers may get an empty
    // vector.
    tools::DecodedWav decoded;
    std::string error;
    EXPECT_TRUE(tools::DecodeWav(tools::EncodeAdpcmWav(samples, rate), decoded, error)) << error;
    EXPECT_EQ(decoded.sampleRate, rate);
    return decoded.samples;
}

float Rms(const std::vector<float>& s)
{
    double sum = 0;
    for (float v : s)
        sum += double(v) * v;
    return s.empty() ? 0 : float(std::sqrt(sum / double(s.size())));
}

// Worst click: the largest sample-to-sample step against the mean step
// size around it (64 samples each side). A tone, however bright, moves
// about evenly; a note cut off or started with a jump makes one step many
// times its neighbours.
float WorstClick(const std::vector<float>& s)
{
    const std::size_t w = 64;
    // The test for at least two samples keeps the unsigned subtraction from wrapping on an empty
    // input.
    std::vector<float> d(s.size() > 1 ? s.size() - 1 : 0);
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = std::fabs(s[i + 1] - s[i]);
    float worst = 0;
    // Only steps with 64 neighbours on both sides are judged. Clicks at the very start or end go
    // unmeasured, and an input too short for one window returns 0.
    for (std::size_t i = w; i + w < d.size(); ++i) {
        if (d[i] < 2e-3f)
            continue; // rounding noise in a quiet tail
        double around = 0;
        // Leaves out the step under test, so it cannot raise the mean it is compared with. A step
        // of 0.3 among steps of 0.01 gives 0.3 / 0.0101, about 30; the small constant keeps the
        // division finite in silence.
        for (std::size_t k = i - w; k <= i + w; ++k)
            around += k == i ? 0 : d[k];
        worst = std::max(worst, float(d[i] / (around / double(2 * w) + 1e-4)));
    }
    return worst;
}

TEST(SoundAnalysis, EffectsAreLevelledDistinctAndClickFree)
{
    using S = tools::SoundStyle;
    struct Case {
        S style;
        int variant;
        bool tonal; // notes and bells only: no noise bursts
    };
    std::vector<Case> cases = { { S::Click, 1, false }, { S::Merge, 1, false }, { S::Gold, 1, true },
        { S::Victory, 1, true }, { S::Fail, 1, true } };
    // Four grades for four styles add 16 cases to the five above.
    for (int g : { 1, 5, 10, 20 })
        for (S s : { S::MeleeAttack, S::RangedAttack, S::Death, S::RangedDeath })
            cases.push_back({ s, g, false });
    // The measure itself: a tone cut off mid-swing is a click.
    std::vector<float> cut(4410, 0.0f);
    // The last sample of the tone is about 0.087 and the next one is 0, while the steps around
    // average about 0.006. The ratio comes out above the limit of 12 that the real sounds must
    // stay below.
    for (std::size_t i = 0; i < 2205; ++i)
        cut[i] = 0.3f * std::sin(float(i) * 0.06f);
    ASSERT_GT(WorstClick(cut), 12.0f);
    std::set<std::vector<float>> seen;
    // Start values at the far ends, so the first sound replaces both.
    float quietest = 1, loudest = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(int(c.style)) + " grade " + std::to_string(c.variant));
        std::vector<float> s = Shipped(tools::Synthesize(c.style, c.variant), tools::kSampleRate);
        float peak = 0;
        for (float v : s)
            peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, tools::kEffectPeak) << "headroom below full scale";
        float rms = Rms(s);
        quietest = std::min(quietest, rms);
        loudest = std::max(loudest, rms);
        // Noise moves unevenly from sample to sample by nature, so the measure would report clicks
        // in bursts that have none.
        if (c.tonal) {
            EXPECT_LT(WorstClick(s), 12.0f) << "a step where notes join";
        }
        EXPECT_TRUE(seen.insert(s).second) << "two sounds are the same";
    }
    // 6 dB is a factor of about two between the loudest and the quietest effect.
    EXPECT_LT(20 * std::log10(loudest / quietest), 6.0f) << "every effect within +-3 dB of the others";
    EXPECT_NE(tools::Synthesize(S::Death, 1), tools::Synthesize(S::RangedDeath, 1)) << "each kind dies its own way";
}

TEST(SoundAnalysis, MusicLoopsJoinWithoutAStepAndSitUnderFullScale)
{
    std::vector<float> prepare = Shipped(tools::SynthesizeMusic(tools::MusicStyle::Prepare), tools::kMusicSampleRate);
    std::vector<float> battle = Shipped(tools::SynthesizeMusic(tools::MusicStyle::Battle), tools::kMusicSampleRate);
    EXPECT_NE(prepare, battle);
    for (const std::vector<float>* loop : { &prepare, &battle }) {
        ASSERT_GT(loop->size(), std::size_t(5 * tools::kMusicSampleRate)) << "a loop of several bars";
        // The address of the loop tells which style it came from. The synthesis is repeated to get
        // the length before coding, and once more to show that it gives the same samples each
        // time.
        const std::vector<float> synthesized = loop == &prepare ? tools::SynthesizeMusic(tools::MusicStyle::Prepare)
                                                                : tools::SynthesizeMusic(tools::MusicStyle::Battle);
        EXPECT_EQ(synthesized,
            loop == &prepare ? tools::SynthesizeMusic(tools::MusicStyle::Prepare)
                             : tools::SynthesizeMusic(tools::MusicStyle::Battle));
        // Any fill would be silence at the end of the loop, heard as a gap on each repeat.
        ASSERT_EQ(loop->size(), synthesized.size()) << "whole blocks hold the loop exactly: no gap at the wrap";
        float peak = 0, step = 0;
        for (std::size_t i = 0; i < loop->size(); ++i) {
            peak = std::max(peak, std::fabs((*loop)[i]));
            // The largest step inside the loop becomes the yardstick for the wrap; the first
            // sample has no predecessor to compare with.
            if (i > 0)
                step = std::max(step, std::fabs((*loop)[i] - (*loop)[i - 1]));
        }
        EXPECT_LE(peak, 0.9f);
        EXPECT_GT(Rms(*loop), 0.05f) << "audible";
        // The wrap from the last sample to the first is no bigger a step than
        // the music takes anywhere inside the loop.
        EXPECT_LE(std::fabs(loop->front() - loop->back()), step);
        // Passes the rate explicitly, and the header must carry that rate.
        std::string wav = tools::EncodeWav(*loop, tools::kMusicSampleRate);
        EXPECT_EQ(U32(wav, 24), std::uint32_t(tools::kMusicSampleRate));
    }
}

// The ui font as the bundle ships it: the game's characters keep their
// outlines byte for byte, every other table is untouched, other scripts
// are emptied and the file is a valid font again.
TEST(FontStripTest, GameTextKeepsItsGlyphsAndOtherScriptsAreEmptied)
{
    // Reads the font installed on the machine, so the test is skipped where it is absent.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    if (!in)
        GTEST_SKIP() << "no DejaVu font installed";
    std::stringstream whole;
    whole << in.rdbuf();
    tools::TrueTypeFont font, stripped;
    std::string error;
    ASSERT_TRUE(font.Parse(whole.str(), error)) << error;
    // The predicate decides by code point which glyphs keep their outlines.
    std::string bytes = font.Stripped(tools::IsGameTextCodePoint);
    ASSERT_TRUE(stripped.Parse(bytes, error)) << error;
    EXPECT_LT(bytes.size(), whole.str().size() * 3 / 4);
    // Glyphs are emptied, not removed. Character maps, metrics and kerning refer to glyphs by
    // index, which is why those tables can stay identical below.
    EXPECT_EQ(stripped.GlyphCount(), font.GlyphCount()) << "glyph indices stay";
    for (char32_t c : { U'A', U'g', U'0', U'%', U'\u00e9', U'\u00b2', U'\u2014', U'\u2514', U'\u2605', U'\ufb01' }) {
        SCOPED_TRACE(std::to_string(std::uint32_t(c)));
        int g = font.GlyphFor(c);
        // Glyph 0 stands for a missing character, so the source font must really have each sample
        // before the comparison means anything.
        ASSERT_NE(g, 0);
        EXPECT_EQ(stripped.GlyphFor(c), g);
        EXPECT_FALSE(stripped.GlyphData(g).empty());
        EXPECT_EQ(stripped.GlyphData(g), font.GlyphData(g));
    }
    for (char32_t c : { U'\u0416', U'\u05d0', U'\u0531' }) { // Cyrillic, Hebrew, Armenian
        ASSERT_NE(font.GlyphFor(c), 0);
        // Without an outline in the source, finding none in the stripped font would prove nothing.
        EXPECT_FALSE(font.GlyphData(font.GlyphFor(c)).empty());
        EXPECT_TRUE(stripped.GlyphData(stripped.GlyphFor(c)).empty()) << std::uint32_t(c);
    }
    for (const char* tag : { "cmap", "hmtx", "kern", "GSUB", "GPOS", "fpgm", "prep", "cvt ", "name", "post" })
        EXPECT_EQ(stripped.Table(tag), font.Table(tag)) << tag;
    // Missing from the list of identical tables because it holds the checksum adjustment, at bytes
    // 8 to 11, which depends on the whole file.
    std::string_view head = stripped.Table("head");
    ASSERT_GE(head.size(), 12u);
    std::uint32_t sum = 0;
    // Adds the file as big-endian 32-bit words and lets the sum wrap. The adjustment in "head" is
    // chosen so that a valid font always reaches this constant. The loop takes four bytes at a
    // time, so it relies on a length that is a multiple of four.
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        sum += std::uint32_t((unsigned char)bytes[i]) << 24 | std::uint32_t((unsigned char)bytes[i + 1]) << 16
            | std::uint32_t((unsigned char)bytes[i + 2]) << 8 | std::uint32_t((unsigned char)bytes[i + 3]);
    EXPECT_EQ(sum, 0xB1B0AFBAu) << "the whole-file checksum holds";
    // Keeps the start of a real font but cuts off nearly everything that follows it.
    std::string damaged = whole.str().substr(0, 200);
    EXPECT_FALSE(font.Parse(damaged, error));
}

class GameNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs at the same time from sharing, or deleting, each other's
        // folder.
        dir = fs::temp_directory_path() / ("mf_names_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Put(const char* name, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the path is handed out. Writing the same name again replaces the file.
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    fs::path dir;
};

TEST_F(GameNamesTest, ReadsNamesFromTheTablesAcceptingNumericStrings)
{
    auto arms = Put("arms.json", R"([
        {"Id":"2003","Type":2,"Icon":"I3","LockIcon":"L3","AtkSound":"Bow","DeathSound":"Die"},
        {"Id":1001,"Icon":"I1","LockIcon":"L1","AtkSound":"Sword","DeathSound":null}
    ])");
    std::vector<tools::UnitNames> units;
    // Starts at the opposite of the expected value, so the reader has to set it.
    bool fallback = true;
    std::string error;
    ASSERT_TRUE(tools::ReadUnitNames(arms, units, fallback, error)) << error;
    EXPECT_FALSE(fallback);
    ASSERT_EQ(units.size(), 2u);
    // The table lists 2003 first, so the result is sorted by id. The id also supplies what a
    // record lacks: 1001 gives type 1, and 2003 gives grade 3.
    EXPECT_EQ(units[0].id, 1001);
    EXPECT_EQ(units[0].type, 1); // from the id when Type is absent
    EXPECT_EQ(units[0].deathSound, "");
    EXPECT_EQ(units[1].id, 2003);
    EXPECT_EQ(units[1].grade, 3);
    EXPECT_EQ(units[1].atkSound, "Bow");

    auto levels
        = Put("level.json", R"([{"SmallIcon":"S1","BigIcon":"B1"},{"SmallIcon":"S1","BigIcon":""},{"SmallIcon":7}])");
    tools::LevelIconNames names;
    ASSERT_TRUE(tools::ReadLevelIconNames(levels, names, fallback, error)) << error;
    // The number 7 becomes text and the repeated "S1" appears once; empty and absent names are
    // dropped, which leaves a single big icon.
    EXPECT_EQ(names.small, (std::vector<std::string> { "7", "S1" }));
    EXPECT_EQ(names.big, (std::vector<std::string> { "B1" }));
}

TEST_F(GameNamesTest, MissingTablesFallBackAndDamagedOnesFailNamingTheFile)
{
    std::vector<tools::UnitNames> units;
    bool fallback = false;
    std::string error;
    ASSERT_TRUE(tools::ReadUnitNames(dir / "none.json", units, fallback, error));
    EXPECT_TRUE(fallback);
    // The built-in names run from 1001 to 2030, thirty grades for each of the two types.
    ASSERT_EQ(units.size(), 60u);
    EXPECT_EQ(units.front().icon, "Icon_1001");
    EXPECT_EQ(units.back().lockIcon, "Lock_2030");

    // Broken JSON, an object where a list belongs, a record without an id and an entry that is no
    // record.
    for (const char* text : { "{", "{}", "[{\"Icon\":\"x\"}]", "[3]" }) {
        SCOPED_TRACE(text);
        auto bad = Put("bad.json", text);
        // Cleared in each round, so the file name found below cannot be left over from the round
        // before.
        error.clear();
        EXPECT_FALSE(tools::ReadUnitNames(bad, units, fallback, error));
        EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    }
}

} // namespace
