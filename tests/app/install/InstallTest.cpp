// `cmake --install` into a temporary prefix, then the installed game on its
// own: the build's data folder is moved out of reach while it runs headless,
// so it can only have found its bundles from its prefix. The desktop entry
// and the AppStream metadata pass their validators.
#include "engine/assets/BundleAssets.h"
#include "engine/core/Paths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs a shell command; its exit code and what it printed (stdout and stderr).
int RunShell(const std::string& cmd, std::string& output)
{
    output.clear();
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
        output.append(buf, n);
    int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quote(const fs::path& p)
{
    return "'" + p.string() + "'";
}

// Moves the build's data folder away for its lifetime. A folder left away by
// a run that was killed is put back first.
class DataOutOfReach {
public:
    DataOutOfReach()
    {
        std::error_code ec;
        if (!fs::exists(data, ec) && fs::exists(away, ec))
            fs::rename(away, data, ec);
        fs::rename(data, away, ec);
        moved = !ec;
    }
    ~DataOutOfReach()
    {
        std::error_code ec;
        if (moved)
            fs::rename(away, data, ec);
    }
    bool moved = false;

private:
    fs::path data = MF_TEST_DATA_DIR;
    fs::path away = std::string(MF_TEST_DATA_DIR) + ".out-of-reach";
};

TEST(Install, TheInstalledGameRunsFromItsPrefixAlone)
{
    fs::path root = fs::temp_directory_path() / ("mf-install-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::path prefix = root / "prefix";
    std::string out;
    ASSERT_EQ(
        RunShell(
            std::string(MF_CMAKE_COMMAND) + " --install " + Quote(MF_BUILD_DIR) + " --prefix " + Quote(prefix), out),
        0)
        << out;

    const std::string id = "org.mergefront.Mergefront";
    for (const char* file :
        { "bin/mergefront", "share/mergefront/ui", "share/mergefront/scene", "share/mergefront/config" })
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    fs::path desktop = prefix / "share/applications" / (id + ".desktop");
    fs::path metainfo = prefix / "share/metainfo" / (id + ".metainfo.xml");
    EXPECT_TRUE(fs::is_regular_file(desktop));
    EXPECT_TRUE(fs::is_regular_file(metainfo));
    for (int size : { 48, 128, 256, 512 }) {
        std::string s = std::to_string(size);
        std::string bytes, error;
        ASSERT_TRUE(
            engine::ReadFile((prefix / "share/icons/hicolor" / (s + "x" + s) / "apps" / (id + ".png")).string(), bytes))
            << s;
        engine::Image icon;
        ASSERT_TRUE(engine::DecodePng(bytes, icon, error)) << error;
        EXPECT_EQ(icon.Width(), size);
        EXPECT_EQ(icon.Height(), size);
    }

    ASSERT_EQ(RunShell("desktop-file-validate " + Quote(desktop), out), 0)
        << out << "(desktop-file-validate comes with desktop-file-utils; scripts/setup.sh installs it)";
    ASSERT_EQ(RunShell("appstreamcli validate --no-net " + Quote(metainfo), out), 0)
        << out << "(appstreamcli comes with appstream; scripts/setup.sh installs it)";

    fs::path game = prefix / "bin/mergefront";
    ASSERT_EQ(RunShell(Quote(game) + " --version", out), 0) << out;
    EXPECT_EQ(out.rfind("mergefront ", 0), 0u) << out;

    {
        DataOutOfReach away;
        ASSERT_TRUE(away.moved) << "cannot move " << MF_TEST_DATA_DIR;
        ASSERT_EQ(RunShell("XDG_STATE_HOME=" + Quote(root / "state") + " " + Quote(game)
                          + " --headless --frames 300 --storage-dir " + Quote(root / "storage"),
                      out),
            0)
            << out;
    }
    EXPECT_NE(out.find("headless session ended after 300 frames"), std::string::npos) << out;
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;

    // The run's log names where the bundles came from.
    std::string log;
    for (auto& e : fs::directory_iterator(root / "state/mergefront"))
        ASSERT_TRUE(engine::ReadFile(e.path().string(), log));
    EXPECT_NE(log.find("data " + (prefix / "share/mergefront").string()), std::string::npos) << log;
    EXPECT_NE(log.find("InitLevelConfig"), std::string::npos) << "the game's trace is in the log file";
    fs::remove_all(root);
}

} // namespace
