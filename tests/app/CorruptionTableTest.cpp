// Every shipped bundle damaged six ways, under the demo and under a battle,
// each run in a process of its own: the game never aborts, says which bundle
// is wrong, and a battle either ends exactly as with sound data or exits
// non-zero.
#include "engine/assets/Bundle.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct GameRun {
    bool exited = false;
    int code = -1; // exit status, when exited
    int signal = 0; // the signal that ended it, otherwise
    std::string out; // stdout
    std::string err; // stderr
};

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

GameRun RunGame(const std::vector<std::string>& args, const fs::path& scratch)
{
    std::vector<std::string> argv = { MF_GAME_EXE };
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    fs::path out = scratch / "stdout", err = scratch / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    GameRun r;
    int rc = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        r.err = "cannot start " + argv[0];
        return r;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.exited = WIFEXITED(status);
    r.code = r.exited ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    return r;
}

// The outcome lines of the sandbox ("winner", damage shares, frames).
std::string Outcome(const std::string& out)
{
    std::stringstream in(out), kept;
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("winner:") || line.find("damage share:") != std::string::npos
            || line.starts_with("frames:"))
            kept << line << "\n";
    return kept.str();
}

const std::vector<std::string> kBundles
    = { "ui", "unit", "gizmo", "config", "audio", "projectile", "uniticon", "model", "scene", "builtin" };
// What each run reads: the demo needs only its scene and the soldier models;
// a battle reads everything but the gizmo and the icons.
bool DemoReads(const std::string& b)
{
    return b == "scene" || b == "model";
}
bool BattleReads(const std::string& b)
{
    return b != "gizmo" && b != "uniticon";
}

std::string Damaged(const std::string& how, const std::string& good, const std::string& other)
{
    std::string b = good;
    if (how == "truncated")
        return b.substr(0, b.size() / 2);
    if (how == "zeroed header") {
        std::fill(b.begin(), b.begin() + std::ptrdiff_t(std::min<std::size_t>(b.size(), 48)), '\0');
        return b;
    }
    if (how == "flipped bytes") {
        // Sixteen bytes spread over the file: header, index and asset bytes.
        for (int i = 0; i < 16; ++i)
            b[b.size() * std::size_t(i) / 16 + 3] ^= char(0x5a);
        return b;
    }
    if (how == "huge counts") {
        // 0x7fffffff entries, with the header checksum made to match.
        b[12] = char(0xff), b[13] = char(0xff), b[14] = char(0xff), b[15] = char(0x7f);
        std::uint64_t sum = engine::Fnv1a64(std::string_view(b).substr(0, 40));
        for (int i = 0; i < 8; ++i)
            b[40 + std::size_t(i)] = char((sum >> (8 * i)) & 0xff);
        return b;
    }
    if (how == "swapped")
        return other; // a sound bundle under the wrong name
    return b;
}

const char* const kDamages[] = { "truncated", "zeroed header", "flipped bytes", "huge counts", "swapped", "missing" };
const char* const kBattle[] = { "--battle", "1005|1005|1005|0|0|2004|2004|2004|0|0|0|0|0|0|0",
    "1004|1004|1004|1004|0|2003|2003|2003|0|0|0|0|0|0|0" };

class CorruptionTable : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("mf_corruption_" + std::to_string(::getpid()) + "_" + GetParam());
        fs::remove_all(root);
        fs::create_directories(root / "storage");
    }
    void TearDown() override { fs::remove_all(root); }
    // A data folder of links to the built bundles, `bundle` replaced by `bytes`
    // (or absent when `missing`).
    fs::path DataWith(const std::string& bundle, const std::string* bytes)
    {
        fs::path dir = root / "data";
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const std::string& b : kBundles) {
            if (b != bundle)
                fs::create_symlink(fs::path(MF_TEST_DATA_DIR) / b, dir / b);
            else if (bytes)
                std::ofstream(dir / b, std::ios::binary) << *bytes;
        }
        return dir;
    }
    GameRun Game(const fs::path& data, bool battle)
    {
        std::vector<std::string> args
            = { "--headless", "--quiet", "--data-dir", data.string(), "--storage-dir", (root / "storage").string() };
        if (battle)
            args.insert(args.end(), std::begin(kBattle), std::end(kBattle));
        else
            args.insert(args.end(), { "--scene", "Demo/Main", "--frames", "120" });
        return RunGame(args, root);
    }
    fs::path root;
};

TEST_P(CorruptionTable, NoAbortTheBundleNamedAndTheSameBattleOrANonZeroExit)
{
    const std::string bundle = GetParam();
    GameRun clean = Game(DataWith("", nullptr), true);
    ASSERT_TRUE(clean.exited && clean.code == 0) << clean.err;
    const std::string expected = Outcome(clean.out);
    ASSERT_NE(expected.find("winner: Player"), std::string::npos) << clean.out;

    const std::string good = ReadAll(fs::path(MF_TEST_DATA_DIR) / bundle);
    const std::string& otherName
        = kBundles[(std::size_t(std::find(kBundles.begin(), kBundles.end(), bundle) - kBundles.begin()) + 1)
            % kBundles.size()];
    const std::string other = ReadAll(fs::path(MF_TEST_DATA_DIR) / otherName);
    const std::string named = "bundle '" + bundle + "'";
    for (const char* how : kDamages) {
        SCOPED_TRACE(std::string(how) + " " + bundle);
        std::string bytes = Damaged(how, good, other);
        fs::path data = DataWith(bundle, std::string(how) == "missing" ? nullptr : &bytes);

        GameRun demo = Game(data, false);
        EXPECT_TRUE(demo.exited) << "demo ended by signal " << demo.signal << "\n" << demo.err;
        if (DemoReads(bundle)) {
            EXPECT_NE(demo.err.find(named), std::string::npos) << demo.err;
        } else {
            EXPECT_EQ(demo.code, 0) << demo.err;
        }

        GameRun battle = Game(data, true);
        EXPECT_TRUE(battle.exited) << "battle ended by signal " << battle.signal << "\n" << battle.err;
        if (BattleReads(bundle)) {
            EXPECT_NE(battle.err.find(named), std::string::npos) << battle.err;
            EXPECT_NE(battle.code, 0) << "damage that was read is never a clean result\n" << battle.out;
        }
        if (battle.code == 0) {
            EXPECT_EQ(Outcome(battle.out), expected) << battle.err;
        }
        // Everything the battle fought without is named in one closing line.
        if (battle.code == 3) {
            EXPECT_NE(battle.err.find("battle sandbox: failed to load: "), std::string::npos) << battle.err;
        }
        // Cosmetic bundles never change the fight.
        if (bundle != "scene" && bundle != "unit" && bundle != "config" && battle.code != 1) {
            EXPECT_EQ(Outcome(battle.out), expected) << battle.err;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bundles, CorruptionTable, ::testing::ValuesIn(kBundles), [](const auto& info) { return info.param; });

} // namespace
