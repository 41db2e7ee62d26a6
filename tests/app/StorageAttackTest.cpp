// Attacks on the storage folder, each against the real game in a process of
// its own: a link planted at every name the game writes or reads there, a
// leftover folder at those names, FIFOs, oversized files, failing writes.
// Each time nothing outside the folder changes, the game never hangs, and
// the save left behind is the last one written or the one before. Then two
// copies on one folder: the second is refused and writes nothing.
#include "app/Host.h"
#include "app/HostOptions.h"
#include "engine/core/StorageLock.h"
#include "engine/sdl/MessageBox.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <signal.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace storageattack {
namespace fs = std::filesystem;

namespace {

struct GameRun {
    bool exited = false;
    bool hung = false;
    int code = -1;
    std::string out, err;
};

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts the game in a process group of its own. `fileLimit` > 0 caps the
// size of every file it writes (writes beyond fail with EFBIG, as on a full
// disk, root included); its output then goes through a pipe to a helper
// process that writes both streams to "stdout", beyond the cap.
pid_t StartGame(const std::vector<std::string>& args, const fs::path& scratch, long fileLimit = 0)
{
    std::vector<std::string> argv = { MF_GAME_EXE };
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    const std::string out = (scratch / "stdout").string(), err = (scratch / "stderr").string();
    pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::setpgid(0, 0);
    int in = ::open("/dev/null", O_RDONLY);
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    if (fileLimit <= 0) {
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        ::_exit(127);
    pid_t game = ::fork();
    if (game == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit r { static_cast<rlim_t>(fileLimit), static_cast<rlim_t>(fileLimit) };
        ::setrlimit(RLIMIT_FSIZE, &r);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        [[maybe_unused]] ssize_t w = ::write(o, buf, static_cast<size_t>(n));
    int status = 0;
    ::waitpid(game, &status, 0);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128);
}

GameRun Finish(pid_t pid, const fs::path& scratch, std::chrono::seconds limit = std::chrono::seconds(60))
{
    GameRun r;
    int status = 0;
    auto until = std::chrono::steady_clock::now() + limit;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            r.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.exited = !r.hung && WIFEXITED(status);
    r.code = r.exited ? WEXITSTATUS(status) : -1;
    r.out = Slurp(scratch / "stdout");
    r.err = Slurp(scratch / "stderr");
    return r;
}

std::vector<std::string> BotArgs(const fs::path& storage, int levels)
{
    return { "--headless", "--quiet", "--autoplay", "greedy", "--levels", std::to_string(levels), "--seed", "3",
        "--ads-latency-ms", "0", "--storage-dir", storage.string() };
}

// The whole number right after `marker` in `text` (at its start only, when
// `atStart`), or 0.
int NumberAfter(const std::string& text, const std::string& marker, bool atStart = false)
{
    std::size_t at = text.find(marker);
    if (atStart && at != 0)
        return 0;
    if (at == std::string::npos)
        return 0;
    at += marker.size();
    int n = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        n = n * 10 + (text[at] - '0');
    return n;
}

// The level the bot ended on ("autoplay ended on level N"), or 0.
int EndLevel(const std::string& out)
{
    return NumberAfter(out, "autoplay ended on level ");
}

// The level of a save file, or 0 when it is no regular file or holds none.
int SavedLevel(const fs::path& save)
{
    if (!fs::is_regular_file(fs::symlink_status(save)))
        return 0;
    return NumberAfter(Slurp(save), "{\"level\":", true);
}

// Every entry under `dir`: its kind and, for files, bytes; for links, where they point.
std::map<std::string, std::string> Snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        fs::file_status st = it->symlink_status();
        std::string key = fs::relative(it->path(), dir).string();
        if (fs::is_symlink(st))
            out[key] = "link " + fs::read_symlink(it->path()).string();
        else if (fs::is_directory(st))
            out[key] = "folder";
        else if (fs::is_regular_file(st))
            out[key] = "file " + Slurp(it->path());
        else
            out[key] = "other";
    }
    return out;
}

// A save of level 4 as the bot leaves it after three levels (seed 3), so
// that each run starts past the tutorial levels, which do not save.
void WriteLevel4Save(const fs::path& storage)
{
    std::ofstream(storage / "PlayerData.json")
        << R"({"level":4,"gold":"666","remoteCount":4,"meleeCount":4,"remoteMaxId":2001,"meleeMaxId":1002,)"
        << R"("lastLoginTime":)" << std::time(nullptr)
        << R"(,"isReceiveFlyDragon":false,"isReceiveGiveUnit":false,"units":[{"id":2001},{"id":2001},)"
        << R"({"id":2001},{"id":2001},{"id":2001},null,null,null,null,null,{"id":1001},{"id":1001},{"id":1002},)"
        << R"({"id":1001},{"id":1001}]})";
}

enum class Plant { Link, Folder, Fifo, Oversized, FileLimit, ReadOnly };

struct Attack {
    const char* label;
    Plant plant;
    const char* name; // in the storage folder
};

void PrintTo(const Attack& a, std::ostream* os)
{
    *os << a.label;
}

std::string PrintAttack(const ::testing::TestParamInfo<Attack>& info)
{
    return info.param.label;
}

// Names the game writes, appends to or reads in its storage folder, and the
// fixed temporary names that older writes used.
const Attack kAttacks[] = {
    { "LinkAtSaveTemp", Plant::Link, "PlayerData.json.tmp" },
    { "LinkAtAdsTemp", Plant::Link, "AdsData.json.tmp" },
    { "LinkAtProbeTemp", Plant::Link, ".mergefront-probe.tmp" },
    { "LinkAtIdTemp", Plant::Link, "ProductAnalyticsId.txt.tmp" },
    { "LinkAtNextStampTemp", Plant::Link, "AFData.next.tmp" },
    { "LinkAtTrackedTemp", Plant::Link, "AFData.tracked.tmp" },
    { "LinkAtSave", Plant::Link, "PlayerData.json" },
    { "LinkAtAds", Plant::Link, "AdsData.json" },
    { "LinkAtProbe", Plant::Link, ".mergefront-probe" },
    { "LinkAtLock", Plant::Link, ".mergefront.lock" },
    { "LinkAtId", Plant::Link, "ProductAnalyticsId.txt" },
    { "LinkAtNextStamp", Plant::Link, "AFData.next" },
    { "LinkAtTracked", Plant::Link, "AFData.tracked" },
    { "LinkAtProductLog", Plant::Link, "ProductAnalyticsEvents.jsonl" },
    { "LinkAtAttributionLog", Plant::Link, "AttributionEvents.jsonl" },
    { "LinkAtSdkSettings", Plant::Link, "AdsSdk.json" },
    { "LinkAtEventStore", Plant::Link, "AFData" },
    { "FolderAtSaveTemp", Plant::Folder, "PlayerData.json.tmp" },
    { "FolderAtAdsTemp", Plant::Folder, "AdsData.json.tmp" },
    { "FolderAtProbeTemp", Plant::Folder, ".mergefront-probe.tmp" },
    { "FolderAtNextStampTemp", Plant::Folder, "AFData.next.tmp" },
    { "FolderAtSave", Plant::Folder, "PlayerData.json" },
    { "FolderAtAds", Plant::Folder, "AdsData.json" },
    { "FifoAtSave", Plant::Fifo, "PlayerData.json" },
    { "FifoAtAds", Plant::Fifo, "AdsData.json" },
    { "FifoAtAttributionLog", Plant::Fifo, "AttributionEvents.jsonl" },
    { "OversizedSave", Plant::Oversized, "PlayerData.json" },
    { "OversizedAds", Plant::Oversized, "AdsData.json" },
    { "EveryWriteFails", Plant::FileLimit, "" },
    { "ReadOnlyFolder", Plant::ReadOnly, "" },
};

class StorageAttack : public ::testing::TestWithParam<Attack> {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("mf-attack-" + std::to_string(::getpid()) + "-" + GetParam().label);
        fs::remove_all(root);
        storage = root / "storage";
        outside = root / "outside";
        scratch = root / "run";
        fs::create_directories(storage);
        fs::create_directories(outside / "folder");
        fs::create_directories(scratch);
        std::ofstream(outside / "target") << "outside bytes";
        std::ofstream(outside / "folder" / "kept") << "more outside bytes";
        // The ad SDK starts at once: the runs do not wait on the wall clock.
        std::ofstream(storage / "AdsSdk.json") << R"({"initLatencyMs": 0})";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(storage, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    void PlantAttack(const Attack& a)
    {
        const fs::path at = storage / a.name;
        std::error_code ec;
        switch (a.plant) {
        case Plant::Link:
            fs::remove_all(at, ec);
            if (std::string(a.name) == "AFData")
                fs::create_directory_symlink(outside / "folder", at);
            else
                fs::create_symlink(outside / "target", at);
            break;
        case Plant::Folder:
            fs::remove_all(at, ec);
            fs::create_directories(at / "inner");
            break;
        case Plant::Fifo:
            fs::remove_all(at, ec);
            ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
            break;
        case Plant::Oversized: {
            // 512 MB, sparse: costs no disk, would cost memory if read.
            std::ofstream big(at, std::ios::binary | std::ios::trunc);
            big << "{\"level\":3";
            big.seekp(std::streamoff { 512 } << 20);
            big.put('}');
            break;
        }
        case Plant::ReadOnly:
            fs::permissions(storage, fs::perms::owner_read | fs::perms::owner_exec);
            break;
        case Plant::FileLimit:
            break;
        }
    }
    fs::path root, storage, outside, scratch;
};

TEST_P(StorageAttack, NothingOutsideChangesNoHangAndTheSaveIsTheLastOrTheOneBefore)
{
    const Attack& a = GetParam();
    if (a.plant == Plant::ReadOnly && ::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder; EveryWriteFails covers failing writes";
    WriteLevel4Save(storage);
    const int seeded = SavedLevel(storage / "PlayerData.json");
    ASSERT_EQ(seeded, 4);
    PlantAttack(a);
    const auto outsideBefore = Snapshot(outside);

    GameRun run = Finish(StartGame(BotArgs(storage, 5), scratch, a.plant == Plant::FileLimit ? 200 : 0), scratch);
    EXPECT_FALSE(run.hung) << "the game hung";
    EXPECT_EQ(Snapshot(outside), outsideBefore) << "something outside the storage folder changed\n" << run.err;
    EXPECT_EQ(fs::file_size(outside / "target"), 13u);

    const int saved = SavedLevel(storage / "PlayerData.json");
    if (a.plant == Plant::ReadOnly) {
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find("cannot be used"), std::string::npos) << run.err;
        EXPECT_EQ(saved, seeded);
        return;
    }
    ASSERT_TRUE(run.exited && run.code == 0) << run.err;
    const int ended = EndLevel(run.out);
    ASSERT_EQ(ended, 6) << run.out;
    if (a.plant == Plant::FileLimit) {
        // No write got through: the previous save stands, and the failure was reported.
        EXPECT_EQ(saved, seeded);
        EXPECT_NE(run.out.find("cannot be written, the previous save is kept"), std::string::npos) << run.out;
    } else {
        EXPECT_TRUE(saved == ended || saved == ended - 1) << "saved level " << saved << ", ended on " << ended;
    }
    // No temporary file of the game's is left behind.
    for (const auto& e : fs::directory_iterator(storage)) {
        const std::string n = e.path().filename().string();
        if (n.ends_with(".tmp") && n != a.name && !fs::is_directory(e.symlink_status()))
            ADD_FAILURE() << "left behind: " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, StorageAttack, ::testing::ValuesIn(kAttacks), PrintAttack);

class TwoCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("mf-two-copies-" + std::to_string(::getpid()));
        fs::remove_all(root);
        storage = root / "storage";
        fs::create_directories(storage);
        fs::create_directories(root / "first");
        fs::create_directories(root / "second");
        std::ofstream(storage / "AdsSdk.json") << R"({"initLatencyMs": 0})";
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root, storage;
};

TEST_F(TwoCopies, TheSecondCopyIsRefusedWithTheReasonAndWritesNothing)
{
    WriteLevel4Save(storage);
    // While the folder is held, a second copy changes nothing in it.
    {
        engine::StorageLock held;
        ASSERT_EQ(held.Acquire(storage.string()), engine::StorageLock::Result::Acquired);
        const auto before = Snapshot(storage);
        GameRun second = Finish(StartGame(BotArgs(storage, 4), root / "second"), root / "second");
        EXPECT_TRUE(second.exited);
        EXPECT_EQ(second.code, 1);
        EXPECT_NE(
            second.err.find("already running on the storage folder '" + storage.string() + "'"), std::string::npos)
            << second.err;
        EXPECT_EQ(second.out.find("autoplay"), std::string::npos) << "it never started playing";
        EXPECT_EQ(Snapshot(storage), before);
    }
    // Two games: the first plays on unaffected while the second is turned away.
    pid_t first = StartGame(BotArgs(storage, 8), root / "first");
    // Once it has played a level it holds the folder (a lock taken here to
    // find out would turn the first game away).
    bool playing = false;
    for (int i = 0; i < 3000 && !playing; ++i) {
        playing = Slurp(root / "first" / "stdout").find("autoplay: level") != std::string::npos;
        if (!playing)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(playing) << Slurp(root / "first" / "stderr");
    GameRun second = Finish(StartGame(BotArgs(storage, 4), root / "second"), root / "second");
    GameRun firstRun = Finish(first, root / "first");
    EXPECT_EQ(second.code, 1);
    EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
    ASSERT_TRUE(firstRun.exited && firstRun.code == 0) << firstRun.err;
    EXPECT_EQ(EndLevel(firstRun.out), 9);
    const int saved = SavedLevel(storage / "PlayerData.json");
    EXPECT_TRUE(saved == 9 || saved == 8) << saved;
    // Once the first has ended, the folder is free again.
    engine::StorageLock after;
    EXPECT_EQ(after.Acquire(storage.string()), engine::StorageLock::Result::Acquired);
}

TEST_F(TwoCopies, StartedAtTheSameMomentOneRunsAndTheOtherIsToldWhy)
{
    for (int pair = 0; pair < 5; ++pair) {
        SCOPED_TRACE(pair);
        WriteLevel4Save(storage);
        pid_t a = StartGame(BotArgs(storage, 4), root / "first");
        pid_t b = StartGame(BotArgs(storage, 4), root / "second");
        GameRun runs[] = { Finish(a, root / "first"), Finish(b, root / "second") };
        int played = 0;
        for (const GameRun& r : runs) {
            ASSERT_TRUE(r.exited) << r.err;
            if (r.code == 0) {
                ++played;
            } else {
                EXPECT_EQ(r.code, 1);
                EXPECT_NE(r.err.find("already running on the storage folder"), std::string::npos) << r.err;
            }
        }
        EXPECT_GE(played, 1);
        EXPECT_EQ(SavedLevel(storage / "PlayerData.json"), 5);
    }
}

TEST_F(TwoCopies, InAWindowTheSecondCopySaysSoInAMessageBox)
{
    std::vector<std::string> boxes;
    engine::SetMessageBoxPresenterForTests(
        [&](const std::string& title, const std::string& text) { boxes.push_back(title + ": " + text); });
    const char* display = std::getenv("DISPLAY");
    std::optional<std::string> previous = display ? std::optional<std::string>(display) : std::nullopt;
    if (!display)
        ::setenv("DISPLAY", ":0", 1); // the refusal comes before any window is opened
    engine::StorageLock held;
    ASSERT_EQ(held.Acquire(storage.string()), engine::StorageLock::Result::Acquired);
    HostOptions o;
    o.headless = false;
    o.quiet = true;
    o.frames = 10;
    o.dataDir = MF_TEST_DATA_DIR;
    o.storageDir = storage.string();
    EXPECT_EQ(RunHost(o), 1);
    if (!previous)
        ::unsetenv("DISPLAY");
    engine::SetMessageBoxPresenterForTests(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("already running on the storage folder '" + storage.string() + "'"), std::string::npos)
        << boxes[0];
    EXPECT_FALSE(fs::exists(storage / "PlayerData.json"));
}

} // namespace
} // namespace storageattack
