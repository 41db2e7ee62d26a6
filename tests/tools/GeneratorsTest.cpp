/*
 * Tests the generators for icons, shapes and sounds and the readers of the game's tables. The icon
 * and sound tests call a generator twice to show that equal arguments give equal bytes, and gather
 * results in sets to show that different arguments do not. Header fields are read straight from
 * the PNG and WAV bytes at fixed offsets, without a decoder. The table tests write small JSON
 * files into a temporary folder and pass their paths to the readers.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

#include "tools/lib/GameNames.h"
#include "tools/lib/Icons.h"
#include "tools/lib/Raster.h"
#include "tools/lib/Synth.h"

namespace fs = std::filesystem;

namespace {

// WAV numbers are little-endian, lowest byte first. The casts to unsigned char matter where char
// is signed: a byte of 0x80 would otherwise widen to 0xFFFFFF80 and overwrite the higher bytes in
// the OR. The caller makes sure that at + 3 is inside the string.
std::uint32_t U32(const std::string& b, std::size_t at)
{
    return std::uint32_t((unsigned char)b[at]) | std::uint32_t((unsigned char)b[at + 1]) << 8 |
           std::uint32_t((unsigned char)b[at + 2]) << 16 | std::uint32_t((unsigned char)b[at + 3]) << 24;
}
// PNG numbers are big-endian, the reverse of U32 above: the bytes 0, 0, 1, 0 give 256.
std::uint32_t PngDimension(const std::string& png, std::size_t at)
{
    return std::uint32_t((unsigned char)png[at]) << 24 | std::uint32_t((unsigned char)png[at + 1]) << 16 |
           std::uint32_t((unsigned char)png[at + 2]) << 8 | std::uint32_t((unsigned char)png[at + 3]);
}

TEST(IconsTest, SpritesAreDeterministicPngsOfTheirSizeAndDifferPerGradeAndKind)
{
    std::string melee1 = tools::UnitIconPng(1, 1);
    EXPECT_EQ(melee1, tools::UnitIconPng(1, 1));
    // A PNG starts with 8 signature bytes, then the header chunk's 4-byte length and 4-byte type,
    // so width sits at 16 and height at 20. More than 24 bytes keeps both reads in range.
    ASSERT_GT(melee1.size(), 24u);
    EXPECT_EQ(melee1.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    EXPECT_EQ(PngDimension(melee1, 16), std::uint32_t(tools::kUnitIconSize));
    EXPECT_EQ(PngDimension(melee1, 20), std::uint32_t(tools::kUnitIconSize));

    // The set drops equal strings, so a size of eight proves that all these images differ,
    // including the small and the big icon made from the same "a".
    std::set<std::string> distinct = {melee1,
                                      tools::UnitIconPng(1, 2),
                                      tools::UnitIconPng(1, 6),
                                      tools::UnitIconPng(2, 1),
                                      tools::LockIconPng(1, 1),
                                      tools::LevelSmallIconPng("a"),
                                      tools::LevelSmallIconPng("b"),
                                      tools::LevelBigIconPng("a")};
    EXPECT_EQ(distinct.size(), 8u);
    std::string big = tools::LevelBigIconPng("a");
    EXPECT_EQ(PngDimension(big, 16), std::uint32_t(tools::kLevelBigIconWidth));
    EXPECT_EQ(PngDimension(big, 20), std::uint32_t(tools::kLevelBigIconHeight));

    std::set<std::string> names;
    for (const auto& [name, png] : tools::UiSpritePngs()) {
        // The insertion reports false for a name already seen, so two sprites under one name fail
        // here.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << name;
    }
    // A required minimum; further sprites are allowed.
    for (const char* required : {"Sprites/White", "Sprites/Round", "Sprites/Button", "Sprites/Panel"})
        EXPECT_TRUE(names.count(required)) << required;
}

TEST(RasterTest, EdgesAreAntiAliasedAndInsideIsOpaque)
{
    tools::Canvas c(32, 32);
    c.Fill([](tools::V2 p) { return tools::SdCircle(p, {0, 0}, 0.7f); }, {1, 0, 0, 1});
    EXPECT_FLOAT_EQ(c.At(16, 16).a, 1.0f);
    EXPECT_FLOAT_EQ(c.At(0, 0).a, 0.0f);
    // Row 16 runs through the middle of the circle and crosses its edge twice. Fewer than two
    // partly covered pixels would mean a hard edge, more than four a blurred one; the 0.02 and
    // 0.98 limits leave out pixels that are almost empty or almost full.
    int partial = 0;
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
    for (S style : {S::Click, S::Merge, S::Gold, S::Victory, S::Fail, S::MeleeAttack, S::RangedAttack, S::Death}) {
        SCOPED_TRACE(int(style));
        // Every style gets the same second argument, so the set of files compares the styles
        // alone.
        std::vector<float> samples = tools::Synthesize(style, 3);
        ASSERT_FALSE(samples.empty());
        EXPECT_EQ(samples, tools::Synthesize(style, 3));
        float peak = 0;
        for (float v : samples)
            peak = std::max(peak, std::fabs(v));
        // The loudest sample is brought to 0.8 in every style, which keeps the sounds level with
        // each other and below full scale.
        EXPECT_NEAR(peak, 0.8f, 0.01f);
        EXPECT_LT(samples.size(), std::size_t(2 * tools::kSampleRate)) << "sound effects stay short";
        EXPECT_LT(std::fabs(samples.back()), 1e-3f) << "ends in silence, no click";

        std::string wav = tools::EncodeWav(samples);
        // The header takes 44 bytes and each sample two, so 1000 samples make 2044 bytes. The
        // check is fatal because the reads below use fixed offsets.
        ASSERT_EQ(wav.size(), 44 + 2 * samples.size());
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        // The RIFF size leaves out its own tag and size field: 2036 for a file of 2044 bytes.
        EXPECT_EQ(U32(wav, 4), wav.size() - 8);
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(U32(wav, 24), std::uint32_t(tools::kSampleRate));
        EXPECT_EQ(wav[22], 1);  // mono
        EXPECT_EQ(wav[34], 16); // bits
        // The data chunk's size counts the samples alone, 2000 bytes in the same example.
        EXPECT_EQ(U32(wav, 40), 2 * samples.size());
        EXPECT_TRUE(seen.insert(wav).second);
    }
    // The second argument has to change the sound within one style as well.
    EXPECT_NE(tools::Synthesize(S::MeleeAttack, 1), tools::Synthesize(S::MeleeAttack, 10));
}

// Gives each test an empty folder for its tables. The process id in the name keeps test programs
// running side by side apart; tests of one process reuse the path, which works because TearDown
// removes it each time.
class GameNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("mf_names_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Put(const char* name, const std::string& text)
    {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is handed to a reader.
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    fs::path dir;
};

TEST_F(GameNamesTest, ReadsNamesFromTheTablesAcceptingNumericStrings)
{
    // The higher id comes first and one id is a string, the other a number, so the result also
    // shows that units come back ordered by numeric id.
    auto arms = Put("arms.json", R"([
        {"Id":"2003","Type":2,"Icon":"I3","LockIcon":"L3","AtkSound":"Bow","DeathSound":"Die"},
        {"Id":1001,"Icon":"I1","LockIcon":"L1","AtkSound":"Sword","DeathSound":null}
    ])");
    std::vector<tools::UnitNames> units;
    // Starts as true so that the check below proves the reader clears it.
    bool fallback = true;
    std::string error;
    ASSERT_TRUE(tools::ReadUnitNames(arms, units, fallback, error)) << error;
    EXPECT_FALSE(fallback);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].id, 1001);
    EXPECT_EQ(units[0].type, 1); // from the id when Type is absent
    EXPECT_EQ(units[0].deathSound, "");
    EXPECT_EQ(units[1].id, 2003);
    // The record holds no grade; it comes from the id, 2003 giving grade 3.
    EXPECT_EQ(units[1].grade, 3);
    EXPECT_EQ(units[1].atkSound, "Bow");

    // One table covers the list rules: the repeated "S1" is kept once, the empty and the absent
    // BigIcon are dropped, and the number 7 becomes the text "7", which sorts before "S1".
    auto levels = Put("level.json", R"([{"SmallIcon":"S1","BigIcon":"B1"},{"SmallIcon":"S1","BigIcon":""},{"SmallIcon":7}])");
    tools::LevelIconNames names;
    ASSERT_TRUE(tools::ReadLevelIconNames(levels, names, fallback, error)) << error;
    EXPECT_EQ(names.small, (std::vector<std::string>{"7", "S1"}));
    EXPECT_EQ(names.big, (std::vector<std::string>{"B1"}));
}

TEST_F(GameNamesTest, MissingTablesFallBackAndDamagedOnesFailNamingTheFile)
{
    std::vector<tools::UnitNames> units;
    bool fallback = false;
    std::string error;
    // An absent table is no error: the call succeeds, sets the flag and supplies 60 made-up units,
    // the first with id 1001 and the last with 2030.
    ASSERT_TRUE(tools::ReadUnitNames(dir / "none.json", units, fallback, error));
    EXPECT_TRUE(fallback);
    ASSERT_EQ(units.size(), 60u);
    EXPECT_EQ(units.front().icon, "Icon_1001");
    EXPECT_EQ(units.back().lockIcon, "Lock_2030");

    // In order: JSON cut short, an object where an array is needed, a record without an Id, and an
    // element that is no record.
    for (const char* text : {"{", "{}", "[{\"Icon\":\"x\"}]", "[3]"}) {
        SCOPED_TRACE(text);
        auto bad = Put("bad.json", text);
        // Every case uses the same file name, so a message left from the last round would satisfy
        // the search below.
        error.clear();
        EXPECT_FALSE(tools::ReadUnitNames(bad, units, fallback, error));
        EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    }
}

} // namespace
