/*
 * Checks the asset packer from end to end by running it on a tiny source tree and looking at what
 * lands on disk. The fixture writes two source roots into a temporary folder of its own, and the
 * tests add, change or break single files in them before packing. PackAll runs the packer once for
 * each shipped bundle, and the results are read back through BundleFile or compared as raw bytes.
 * The tests of asset names at the end need no files.
 */
#include "tools/lib/Packer.h"

#include "engine/assets/Bundle.h"
#include "engine/core/Paths.h"
#include "tools/lib/FileUtil.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::AssetKind;

namespace {

class PackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name together keep tests that run at the same time in
        // separate folders.
        root = fs::temp_directory_path()
            / ("mf_packer_test_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a crashed run may have left a folder of this name whose files
        // would be packed too.
        fs::remove_all(root);
        content = root / "content";
        generated = root / "generated";
        Put(content / "ui/UI/PreparePage.template.json", R"({"name":"PreparePage","components":[],"children":[]})");
        Put(content / "ui/UI/PreparePage.png", std::string("\x89PNG\r\n\x1a\n", 8) + "pixels");
        Put(content / "ui/Anims/Show.anim.json", "{}");
        // Broken on purpose: the packer has to skip dotfiles, as reading this one as JSON would
        // fail every test that expects success.
        Put(content / "ui/.hidden.json", "not json");
        Put(content / "ui/notes.md", "# not an asset");
        Put(content / "config/level.json", "[]");
        Put(content / "builtin/DamageMat.mat.json", R"({"shader":"additive"})");
        Put(generated / "ui/Font/DejaVuSans.ttf", std::string(300, '\x01'));
        // The explicit length is needed because of the zero bytes: 4 + 4 + 4 + 4 = 16. Without it
        // the string would end after "RIFF".
        Put(generated / "audio/click.wav", std::string("RIFF\0\0\0\0WAVEfmt ", 16));
    }
    void TearDown() override { fs::remove_all(root); }

    // Replaces a file that already exists. The temporary stream closes at the end of its
    // statement, so the bytes are written out before the packer runs.
    static void Put(const fs::path& path, const std::string& bytes)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Slurp(const fs::path& path)
    {
        std::string bytes;
        EXPECT_TRUE(engine::ReadFile(path.string(), bytes)) << path;
        return bytes;
    }
    // Stops at the first bundle that fails and leaves its error in place; warnings is then not
    // filled in.
    bool PackAll(const fs::path& out, std::string& error, std::vector<std::string>* warnings = nullptr)
    {
        std::vector<std::string> w;
        for (const std::string& bundle : tools::ShippedBundles()) {
            tools::PackStats stats;
            if (!tools::PackBundle({ content, generated }, bundle, out, stats, w, error))
                return false;
        }
        if (warnings)
            *warnings = w;
        return true;
    }

    fs::path root, content, generated;
};

TEST_F(PackerTest, NamesComeFromPathsWithoutSuffixAndBothRootsAreMerged)
{
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(PackAll(root / "out", error, &warnings)) << error;
    // Only notes.md is reported. The hidden file is passed over without a warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("notes.md"), std::string::npos);

    auto ui = engine::BundleFile::Open((root / "out/ui").string());
    ASSERT_TRUE(ui) << ui.error;
    std::vector<std::pair<std::string, AssetKind>> keys;
    for (const engine::BundleEntry& e : ui.bundle->Entries())
        keys.emplace_back(e.name, e.kind);
    // The order counts: entries are sorted by name, and the two that share a name are told apart
    // by kind, with Template before Sprite. The font comes from the generated root, the other
    // three from content.
    std::vector<std::pair<std::string, AssetKind>> expected = {
        { "Anims/Show", AssetKind::AnimationClip },
        { "Font/DejaVuSans", AssetKind::Font },
        { "UI/PreparePage", AssetKind::Template },
        { "UI/PreparePage", AssetKind::Sprite },
    };
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(ui.bundle->Read("Font/DejaVuSans", AssetKind::Font).value(), std::string(300, '\x01'));

    // Every shipped bundle exists, even without a source folder.
    for (const std::string& bundle : tools::ShippedBundles()) {
        SCOPED_TRACE(bundle);
        EXPECT_TRUE(engine::BundleFile::Open((root / "out" / bundle).string()));
    }
    auto builtin = engine::BundleFile::Open((root / "out/builtin").string());
    EXPECT_TRUE(builtin.bundle->Contains("DamageMat", AssetKind::Material));
}

TEST_F(PackerTest, PackingIsDeterministicAndLeavesUnchangedBundlesUntouched)
{
    std::string error;
    ASSERT_TRUE(PackAll(root / "a", error)) << error;
    // Different file creation order must not matter.
    fs::remove_all(content / "ui/Anims");
    Put(content / "ui/Anims/Show.anim.json", "{}");
    ASSERT_TRUE(PackAll(root / "b", error)) << error;
    for (const std::string& bundle : tools::ShippedBundles()) {
        SCOPED_TRACE(bundle);
        EXPECT_EQ(Slurp(root / "a" / bundle), Slurp(root / "b" / bundle));
    }

    auto before = fs::last_write_time(root / "a/ui");
    tools::PackStats stats;
    std::vector<std::string> warnings;
    // Show.anim.json was deleted and rewritten with the same bytes after "a" was packed, so a
    // newer source file alone must not cause a rewrite.
    ASSERT_TRUE(tools::PackBundle({ content, generated }, "ui", root / "a", stats, warnings, error)) << error;
    EXPECT_FALSE(stats.written);
    EXPECT_EQ(fs::last_write_time(root / "a/ui"), before);

    Put(content / "ui/Anims/Show.anim.json", R"({"changed":true})");
    ASSERT_TRUE(tools::PackBundle({ content, generated }, "ui", root / "a", stats, warnings, error)) << error;
    EXPECT_TRUE(stats.written);
    // "b" still holds the pack made before the change and so serves as the old state.
    EXPECT_NE(Slurp(root / "a/ui"), Slurp(root / "b/ui"));
}

TEST_F(PackerTest, BadSourcesFailNamingTheFiles)
{
    struct Case {
        const char* label;
        fs::path file;
        std::string bytes;
        std::vector<std::string> mentions;
    };
    // In the first case both files hold the same valid JSON, so only the shared name can make the
    // pack fail.
    const Case cases[] = {
        { "clash between roots", generated / "config/level.json", "[]",
            { "'level'", "content/config/level.json", "generated/config/level.json" } },
        { "broken json", content / "config/arms.json", "[{\"Id\":", { "arms.json", "not valid JSON" } },
        { "broken material", content / "builtin/UIGray.mat.json", "{shader}", { "UIGray.mat.json" } },
        { "sprite that is no png", content / "uniticon/Icon_1001.png", "GIF89a", { "Icon_1001.png", "PNG" } },
        { "sound that is no wav", content / "audio/Merge.wav", "ID3", { "Merge.wav", "WAV" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Put(c.file, c.bytes);
        std::string error;
        EXPECT_FALSE(PackAll(root / "out", error));
        for (const std::string& m : c.mentions)
            EXPECT_NE(error.find(m), std::string::npos) << error;
        // Each case must fail through its own file alone, so the bad file goes before the next one
        // is added. The final pack proves that the failures left nothing behind that blocks a good
        // one.
        fs::remove(c.file);
    }
    std::string error;
    EXPECT_TRUE(PackAll(root / "out", error)) << error;
}

TEST(AssetNameTest, OnlyNamesThatStayInsideTheBundleFolderAreSafe)
{
    EXPECT_TRUE(tools::IsSafeAssetName("Icon_Melee_01"));
    EXPECT_TRUE(tools::IsSafeAssetName("UI/UGUITip"));
    // Even "a/../b", which would resolve to a place inside the folder, is refused, as are empty
    // and "." segments and backslashes.
    for (const char* bad : { "", "/etc/passwd", "../x", "a/../b", "a//b", "a/", "./a", "a\\b" })
        EXPECT_FALSE(tools::IsSafeAssetName(bad)) << bad;
}

} // namespace
