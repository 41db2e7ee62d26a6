/*
 * Builds a small bundle in memory, writes deliberately changed copies to disk and checks that
 * opening or reading them gives the right content or an error naming the bundle and the problem.
 * The fixture creates one good image per test, and the tests edit copies of it at fixed header
 * offsets. Because checksums are verified before the counts and sizes they cover, an edit meant
 * for a later check has to be resealed first, while an edit meant for the checksum must not be.
 * Further tests cover the bundle writer, the mapping from file suffix to asset kind, and the
 * limits a PNG header must pass before decoding.
 */
#include "engine/assets/Bundle.h"
#include "engine/assets/BundleAssets.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::AssetKind;
using engine::BundleFile;

namespace {

class BundleFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Several tests provoke errors on purpose, so log output to stderr is off while they run.
        // The switch outlives the fixture, which is why TearDown turns it on again.
        engine::SetLogToStderr(false);
        // The process id and test name keep parallel runs and neighbouring tests out of each
        // other's folders.
        dir = fs::temp_directory_path()
            / ("mf_bundle_test_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        std::string error;
        // The entries are deliberately unsorted and hold the awkward cases: one name under two
        // kinds, a payload with an embedded zero byte (hence the explicit length 7) and an empty
        // payload. A failed build is fatal here, so no test body runs on a half-made image.
        ASSERT_TRUE(engine::BuildBundle(
            {
                { "level", AssetKind::Text, "[{\"Id\":1}]" },
                { "UI/UGUITip", AssetKind::Template, "{\"name\":\"UGUITip\"}" },
                { "UI/UGUITip", AssetKind::Sprite, std::string("\x89PNG\0\1\2", 7) },
                { "click", AssetKind::AudioClip, std::string(1000, 'a') },
                { "empty", AssetKind::Text, "" },
            },
            good, &error))
            << error;
    }
    void TearDown() override
    {
        engine::SetLogToStderr(true);
        fs::remove_all(dir);
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = (dir / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when the path is returned. An existing file of that name is
        // replaced, which lets loops reuse one name. That name matters: it is the bundle name the
        // error messages are expected to quote.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path dir;
    std::string good;
};

// Reads a little-endian 64-bit value by starting at the highest byte and shifting down: bytes 01
// 02 followed by six zeros give 0x0201, or 513. The cast to unsigned char keeps bytes of 0x80 and
// above from being sign-extended over the whole value. Eight bytes must exist from the given
// offset.
std::uint64_t GetU64(const std::string& b, std::size_t at)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[at + std::size_t(i)]);
    return v;
}
// Overwrites eight bytes in place, lowest byte first, so the string keeps its length and every
// later offset stays valid.
void PutU64At(std::string& b, std::size_t at, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b[at + std::size_t(i)] = char((v >> (8 * i)) & 0xff);
}
void PutU32At(std::string& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = char((v >> (8 * i)) & 0xff);
}
// Recomputes the index and header checksums after a deliberate edit, so that
// the checks behind them are reached.
std::string Reseal(std::string b)
{
    // The index size is taken from the header itself, so this works only on images whose size
    // field still describes the real index. The edits made in this file change the count, the data
    // size or a name byte, never the index size.
    std::size_t indexSize = std::size_t(GetU64(b, 16));
    // This must come first: the index checksum is stored at byte 24, inside the range the header
    // checksum covers. In the reverse order the header checksum would be stale as soon as it was
    // written.
    PutU64At(b, 24, engine::Fnv1a64(std::string_view(b).substr(BundleFile::HeaderSize, indexSize)));
    PutU64At(b, BundleFile::HeaderChecksumOffset,
        engine::Fnv1a64(std::string_view(b).substr(0, BundleFile::HeaderChecksumOffset)));
    return b;
}

TEST_F(BundleFileTest, RoundTripListsAndReadsEveryAssetByNameAndKind)
{
    auto opened = BundleFile::Open(Write("ui", good));
    ASSERT_TRUE(opened) << opened.error;
    const BundleFile& b = *opened.bundle;
    EXPECT_EQ(b.Name(), "ui");
    ASSERT_EQ(b.Entries().size(), 5u);
    // Sorted by name (bytewise), then kind.
    EXPECT_EQ(b.Entries()[0].name, "UI/UGUITip");
    // Both entries share a name, so this pins the second sort key: Template comes before Sprite.
    EXPECT_EQ(b.Entries()[0].kind, AssetKind::Template);
    EXPECT_EQ(b.Entries()[1].kind, AssetKind::Sprite);

    EXPECT_EQ(b.Read("level", AssetKind::Text).value(), "[{\"Id\":1}]");
    EXPECT_EQ(b.Read("UI/UGUITip", AssetKind::Template).value(), "{\"name\":\"UGUITip\"}");
    EXPECT_EQ(b.Read("UI/UGUITip", AssetKind::Sprite).value(), std::string("\x89PNG\0\1\2", 7));
    EXPECT_EQ(b.Read("click", AssetKind::AudioClip).value(), std::string(1000, 'a'));
    // An empty asset is a value holding an empty string, not a failed read; value() would throw if
    // the two were confused.
    EXPECT_EQ(b.Read("empty", AssetKind::Text).value(), "");
    // Repeated and interleaved reads share one handle.
    EXPECT_EQ(b.Read("level", AssetKind::Text).value(), "[{\"Id\":1}]");
}

TEST_F(BundleFileTest, LookupIsByNameAndKindAndAcceptsTheSourceSuffix)
{
    auto opened = BundleFile::Open(Write("config", good));
    ASSERT_TRUE(opened);
    const BundleFile& b = *opened.bundle;
    // A source suffix is dropped only if it belongs to the requested kind. Thus level.json finds
    // the text asset level, while level.png asked for as text does not, although level exists.
    // Names are also case-sensitive.
    EXPECT_TRUE(b.Contains("level.json", AssetKind::Text));
    EXPECT_TRUE(b.Contains("UI/UGUITip.png", AssetKind::Sprite));
    EXPECT_FALSE(b.Contains("level.png", AssetKind::Text));
    EXPECT_FALSE(b.Contains("level", AssetKind::Template));
    EXPECT_FALSE(b.Contains("Level", AssetKind::Text));
    EXPECT_FALSE(b.Contains("UI/UGUITip.template.json", AssetKind::Sprite));

    engine::LogCapture log;
    std::string error;
    EXPECT_FALSE(b.Read("nothing", AssetKind::Text, &error));
    EXPECT_NE(error.find("'config'"), std::string::npos) << error;
    EXPECT_NE(error.find("'nothing'"), std::string::npos) << error;
    // Compare with a damaged asset, which is logged by Read itself: absence only fills the error
    // string, so callers may probe for optional assets without noise in the log.
    EXPECT_TRUE(log.Lines().empty()) << "a missing asset is the caller's to report";
}

TEST_F(BundleFileTest, DamagedFilesAreRefusedWithTheBundleAndProblemNamed)
{
    // Writes the low two version bytes at offset 8, lowest first, and leaves the header checksum
    // stale on purpose. The expected message is still the version one, so the version has to be
    // judged before the checksum; a different format version may not even keep its checksum in the
    // same place.
    auto withVersion = [&](std::uint32_t v) {
        std::string b = good;
        b[8] = char(v & 0xff);
        b[9] = char(v >> 8);
        return b;
    };
    std::string flippedIndex = good;
    flippedIndex[BundleFile::HeaderSize + 6] ^= 0x20; // a letter of the first name
    std::string badMagic = good;
    badMagic[0] = 'X';
    struct Case {
        const char* label;
        std::string bytes;
        const char* problem;
    };
    // The expected texts also fix the order of the checks. An empty file fails on the magic rather
    // than on its length, and a file cut at 20 bytes, with magic and version intact, is reported
    // as truncated rather than as a checksum mismatch.
    const Case cases[] = {
        { "empty file", "", "bad magic" },
        { "not a bundle", "hello world, this is not a bundle at all........", "bad magic" },
        { "bad magic", badMagic, "bad magic" },
        { "cut inside header", good.substr(0, 20), "truncated" },
        { "cut inside index", good.substr(0, BundleFile::HeaderSize + 10), "truncated" },
        { "cut inside data", good.substr(0, good.size() - 1), "truncated" },
        { "trailing bytes", good + "xx", "trailing" },
        { "older version", withVersion(1), "wrong format version 1" },
        { "newer version", withVersion(3), "wrong format version 3" },
        { "version zero", withVersion(0), "wrong format version 0" },
        { "index byte flipped", flippedIndex, "corrupted index" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto opened = BundleFile::Open(Write("unit", c.bytes));
        EXPECT_FALSE(opened);
        EXPECT_NE(opened.error.find("bundle 'unit'"), std::string::npos) << opened.error;
        EXPECT_NE(opened.error.find(c.problem), std::string::npos) << opened.error;
    }

    // Nothing was written under this name, so a file that does not exist must give its own
    // message, again with the bundle name taken from the path.
    auto missing = BundleFile::Open((dir / "gizmo").string());
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("bundle 'gizmo'"), std::string::npos) << missing.error;
    EXPECT_NE(missing.error.find("missing"), std::string::npos) << missing.error;
}

TEST_F(BundleFileTest, HeaderChecksumCoversEveryHeaderByte)
{
    // Bytes 12..39 (count, index size and checksum, data size) and the
    // checksum itself: any single flipped bit is refused before use.
    for (std::size_t at = 12; at < BundleFile::HeaderSize; ++at) {
        SCOPED_TRACE(at);
        std::string b = good;
        b[at] ^= 0x40;
        auto opened = BundleFile::Open(Write("ui", b));
        EXPECT_FALSE(opened);
        EXPECT_NE(opened.error.find("corrupted header (checksum mismatch)"), std::string::npos) << opened.error;
    }
    // The reported case: a count of 0x7fffffff ends in an error, not an allocation.
    std::string huge = good;
    // Not resealed, so the checksum has to reject the count. The same count with a valid checksum
    // is tried in the next test, where the index size must reject it.
    PutU32At(huge, 12, 0x7fffffff);
    EXPECT_NE(BundleFile::Open(Write("ui", huge)).error.find("checksum mismatch"), std::string::npos);
}

TEST_F(BundleFileTest, ChecksBehindTheChecksumsHoldAtTheirExactLimits)
{
    std::string twoNames, error;
    ASSERT_TRUE(
        engine::BuildBundle({ { "a", AssetKind::Text, "1" }, { "b", AssetKind::Text, "2" } }, twoNames, &error));
    // An entry here is 4 bytes, a one-letter name and 24 more bytes, 29 in total. Skipping the
    // first entry and the 4 bytes ahead of the second name gives HeaderSize + 33; the assertion
    // below guards this sum against a change of layout.
    const std::size_t secondName = BundleFile::HeaderSize + 29 + 4; // after entry 0 (4 + 1 + 24 bytes)
    ASSERT_EQ(twoNames[secondName], 'b');
    // The writer refuses duplicate keys, so the only way to get one into a file is to rename b to
    // a in the finished bytes.
    std::string sameKey = twoNames;
    sameKey[secondName] = 'a';
    auto withCount = [&](std::uint32_t count) {
        std::string b = twoNames;
        PutU32At(b, 12, count);
        return Reseal(b);
    };
    // Byte 32 holds the data size. Moving it by one in each direction while the file stays the
    // same length tests both sides of the length comparison.
    std::string sizeShort = twoNames, sizeLong = twoNames;
    PutU64At(sizeShort, 32, GetU64(twoNames, 32) - 1);
    PutU64At(sizeLong, 32, GetU64(twoNames, 32) + 1);

    struct Case {
        const char* label;
        std::string bytes;
        const char* problem;
    };
    // The first two cases change only the file's length and leave the header as it was, so they
    // need no resealing. With a count of 1, reading stops after 29 of the 58 index bytes, and the
    // leftover 29 must be refused rather than ignored.
    const Case cases[] = {
        { "one byte longer than the header says", good + "x", "corrupted (1 unexpected trailing bytes)" },
        { "one byte shorter than the header says", good.substr(0, good.size() - 1), "truncated" },
        { "header data size one less than the file", Reseal(sizeShort), "corrupted (1 unexpected trailing bytes)" },
        { "header data size one more than the file", Reseal(sizeLong), "truncated" },
        { "two entries with the same name and kind", Reseal(sameKey), "asset 'a' (text) out of order or duplicated" },
        { "more entries than an index can hold", withCount(0x7fffffff), "2147483647 entries cannot fit" },
        // Two 29-byte entries: a third cannot fit in 58 bytes.
        { "one entry more than the index holds", withCount(3), "3 entries cannot fit in an index of 58 bytes" },
        { "one entry fewer than the index holds", withCount(1), "bytes after the last entry" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto opened = BundleFile::Open(Write("model", c.bytes));
        EXPECT_FALSE(opened);
        EXPECT_NE(opened.error.find("bundle 'model'"), std::string::npos) << opened.error;
        EXPECT_NE(opened.error.find(c.problem), std::string::npos) << opened.error;
    }
    // The untouched pair still opens: the edits above are what the checks catch.
    EXPECT_TRUE(BundleFile::Open(Write("model", Reseal(twoNames))));
}

TEST_F(BundleFileTest, CorruptedAssetBytesAreReportedOnReadAndOtherAssetsStillRead)
{
    std::string damaged = good;
    // The other four payloads add up to only 35 bytes, so the byte 500 from the end lies within
    // click's 1000 in whatever order the payloads are stored. Open must still succeed, since
    // payload damage is found only when the asset is read.
    damaged[damaged.size() - 500] ^= 0x01; // inside "click", the largest payload
    auto opened = BundleFile::Open(Write("audio", damaged));
    ASSERT_TRUE(opened) << opened.error;

    engine::LogCapture log;
    std::string error;
    EXPECT_FALSE(opened.bundle->Read("click", AssetKind::AudioClip, &error));
    EXPECT_NE(error.find("bundle 'audio'"), std::string::npos) << error;
    EXPECT_NE(error.find("'click'"), std::string::npos) << error;
    EXPECT_NE(error.find("checksum"), std::string::npos) << error;
    // Exactly one line, with the same text as the returned error, so one damaged asset is not
    // reported twice.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].type, engine::LogType::Error);
    EXPECT_EQ(log.Lines()[0].message, error);

    EXPECT_EQ(opened.bundle->Read("level", AssetKind::Text).value(), "[{\"Id\":1}]");
}

TEST_F(BundleFileTest, FileCutAfterOpenFailsTheReadInsteadOfReturningShortBytes)
{
    std::string path = Write("model", good);
    auto opened = BundleFile::Open(path);
    ASSERT_TRUE(opened);
    // Removes 600 bytes after Open has already checked the length. The other payloads total 35
    // bytes, so the cut must reach into click, and Read has to notice the shortfall by itself.
    fs::resize_file(path, good.size() - 600);
    engine::LogCapture log;
    EXPECT_FALSE(opened.bundle->Read("click", AssetKind::AudioClip));
    EXPECT_TRUE(log.Contains("'click'"));
}

// A key is name plus kind, so the two text assets called a collide even though their contents
// differ.
TEST(BundleWriterTest, RejectsDuplicateKeysAndEmptyNamesAndIgnoresInputOrder)
{
    std::string out, error;
    EXPECT_FALSE(engine::BuildBundle({ { "a", AssetKind::Text, "1" }, { "a", AssetKind::Text, "2" } }, out, &error));
    EXPECT_NE(error.find("'a'"), std::string::npos);
    EXPECT_FALSE(engine::BuildBundle({ { "", AssetKind::Text, "1" } }, out, &error));

    std::string ab, ba;
    ASSERT_TRUE(engine::BuildBundle({ { "a", AssetKind::Text, "1" }, { "b", AssetKind::Sprite, "2" } }, ab));
    ASSERT_TRUE(engine::BuildBundle({ { "b", AssetKind::Sprite, "2" }, { "a", AssetKind::Text, "1" } }, ba));
    // Whole images are compared, so equal assets must give identical bytes whatever order they are
    // passed in.
    EXPECT_EQ(ab, ba);
}

// Every compound suffix here also ends in .json. If the plain suffix were tried first,
// UGUITip.template.json would become a text asset called UGUITip.template. A bare .json is
// rejected because no asset name would remain.
TEST(AssetKindTest, FileSuffixesMapToKindsWithCompoundSuffixesFirst)
{
    struct Case {
        const char* file;
        std::optional<AssetKind> kind;
        const char* suffix;
    };
    const Case cases[] = {
        { "UGUITip.template.json", AssetKind::Template, ".template.json" },
        { "Battle1.scene.json", AssetKind::Scene, ".scene.json" },
        { "Knight.model.json", AssetKind::Model, ".model.json" },
        { "DamageMat.mat.json", AssetKind::Material, ".mat.json" },
        { "Run.anim.json", AssetKind::AnimationClip, ".anim.json" },
        { "Unit.controller.json", AssetKind::AnimatorController, ".controller.json" },
        { "Icon_1001.png", AssetKind::Sprite, ".png" },
        { "click.wav", AssetKind::AudioClip, ".wav" },
        { "DejaVuSans.ttf", AssetKind::Font, ".ttf" },
        { "level.json", AssetKind::Text, ".json" },
        { "notes.txt", AssetKind::Text, ".txt" },
        { "readme.md", std::nullopt, "" },
        { ".json", std::nullopt, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto t = engine::AssetTypeOfFile(c.file);
        // Checked before the result is used; a mismatch ends the whole test, not just this case.
        ASSERT_EQ(t.has_value(), c.kind.has_value());
        if (t) {
            EXPECT_EQ(t->kind, *c.kind);
            EXPECT_EQ(t->suffix, c.suffix);
            // Kind names must convert back to the same kind, for each kind in the table.
            EXPECT_EQ(engine::AssetKindFromName(engine::AssetKindName(t->kind)), t->kind);
        }
    }
}

} // namespace

namespace {

TEST(DecodePngTest, AHeaderAskingForAHugeImageIsRefusedBeforeDecoding)
{
    // The length 71 is explicit because the data contains zero bytes, at which a plain string
    // literal would be cut off. It is 8 bytes of signature, 25 of IHDR, 26 of IDAT and 12 of IEND.
    std::string png(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x06\x00"
        "\x00\x00\xf4\x22\x7f\x8a\x00\x00\x00\x0e\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x42\x0d\x00\x0f\x7a\x03"
        "\x7e\x77\xe9\x7f\x97\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
        71);
    engine::Image image;
    std::string error;
    ASSERT_TRUE(engine::DecodePng(png, image, error)) << error;
    EXPECT_EQ(image.Width(), 2);
    // Width 2 -> 0x10000 (65536 pixels) in the header.
    png[16] = 0, png[17] = 1, png[18] = 0, png[19] = 0;
    // Width is stored big-endian in bytes 16 to 19, so 0, 1, 0, 0 reads as 65536. The IHDR
    // checksum is not updated, yet the size message is expected, so the size has to be checked
    // before the decoder looks at checksums.
    EXPECT_FALSE(engine::DecodePng(png, image, error));
    EXPECT_NE(error.find("65536x1 pixels, more than 8192"), std::string::npos) << error;
    // A chunk length beyond the file (the IDAT's, 14 -> 0x7fffff0e) is refused
    // before the decoder reserves it.
    png[16] = 0, png[17] = 0, png[18] = 0, png[19] = 2;
    // The width is back to 2, leaving the chunk length as the only fault. The IDAT chunk starts at
    // byte 33, after the 8-byte signature and 25-byte IHDR. Replacing the top three bytes of its
    // length 0x0000000e gives 0x7fffff0e, the 2147483406 in the message.
    png[33] = 0x7f, png[34] = char(0xff), png[35] = char(0xff);
    EXPECT_FALSE(engine::DecodePng(png, image, error));
    EXPECT_NE(error.find("PNG chunk at byte 33 claims 2147483406 bytes"), std::string::npos) << error;
}

} // namespace
