/*
 * Exercises the helpers for settings, save notices, clock stamps, log files, stored records, item
 * lists and lazily filled pointers. Cases that touch the disk use a fixture that points persistent
 * storage at a temporary directory and removes it afterwards. Settings, notices, the clock and the
 * log helper are reached through static calls and so keep state between cases, which is why cases
 * reload or reset them. A save followed by a reload and a read stands in for a restart of the
 * program.
 */
#include "base/GameSetting.h"
#include "base/IOTool.h"
#include "base/LogHelper.h"
#include "base/NotNullTool.h"
#include "base/SaveNotice.h"
#include "base/TimeTool.h"
#include "base/TryCreateItems.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "tests/base/SaveNoticeRecorder.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <thread>

namespace {

struct TempStorage : ::testing::Test {
    std::string dir;
    TempStorage()
    {
        // Process id and test name together keep concurrent runs apart: in process 42 the first
        // case below works in mf-core-42-SettingsDefaultToOneAndSurviveARestart.
        dir = (std::filesystem::temp_directory_path()
            / ("mf-core-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        // Process ids come round again, so files left by an aborted run could otherwise be read as
        // this case's own.
        std::filesystem::remove_all(dir);
        engine::SetPersistentDataPath(dir);
        // Both reloads must follow the path change; values cached from the previous case's
        // directory would otherwise show up here.
        engine::PrefsReload();
        GameSetting::Reload();
    }
    ~TempStorage() override
    {
        // A case may have installed a fixed clock, which must not outlive it.
        TimeTool::SetClock(nullptr);
        std::filesystem::remove_all(dir);
    }
    // Drops the result of ReadFile, so a failed read shows only as a text mismatch in the caller.
    std::string Read(const std::string& path)
    {
        std::string text;
        engine::ReadFile(path, text);
        return text;
    }
};

TEST_F(TempStorage, SettingsDefaultToOneAndSurviveARestart)
{
    EXPECT_FLOAT_EQ(GameSetting::Vibrate(), 1.0f);
    EXPECT_FLOAT_EQ(GameSetting::Volume(), 1.0f);
    // Volume() hands out a reference: the assignment changes only the value in memory, and Save
    // carries it to disk.
    GameSetting::Volume() = 0.3f;
    GameSetting::Save();
    GameSetting::Reload(); // a new run
    EXPECT_FLOAT_EQ(GameSetting::Volume(), 0.3f);
    EXPECT_FLOAT_EQ(GameSetting::Vibrate(), 1.0f);
}

TEST_F(TempStorage, StoredSettingsOutsideTheirRangeAreMended)
{
    // volume is what must be read back from the file text, error whether a log message must come
    // with it. Numbers are clamped to 0..1, so -5 gives 0 and 7 gives 1, while a wrong type or a
    // document that is no object falls back to the default 1.
    struct Case {
        const char* file;
        float volume;
        bool error;
    } cases[] = {
        { R"({"Volume": 0.3})", 0.3f, false },
        { R"({"Volume": -5})", 0.0f, true },
        { R"({"Volume": 7})", 1.0f, true },
        { R"({"Volume": 1e39})", 1.0f, true }, // inf as a float
        { R"({"Volume": "loud"})", 1.0f, true },
        { R"([0.5])", 1.0f, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(engine::WriteFileAtomic(dir + "/prefs.json", c.file));
        GameSetting::Reload();
        // Opened after Reload, so the expected message has to come from the Volume() read below.
        engine::LogCapture log;
        EXPECT_FLOAT_EQ(GameSetting::Volume(), c.volume);
        // Either name will do, since a bad value can be reported by its key and an unusable
        // document by its file.
        EXPECT_EQ(log.Contains("Volume") || log.Contains("prefs.json"), c.error);
    }
    // Set by the game: clamped or refused on save, never stored as inf.
    GameSetting::Volume() = std::numeric_limits<float>::infinity();
    GameSetting::Vibrate() = -5;
    GameSetting::Save();
    // Read before the reload too: Save has to mend the value in memory as well as the stored one.
    EXPECT_FLOAT_EQ(GameSetting::Volume(), 1.0f);
    GameSetting::Reload();
    EXPECT_FLOAT_EQ(GameSetting::Volume(), 1.0f);
    EXPECT_FLOAT_EQ(GameSetting::Vibrate(), 0.0f);
    EXPECT_FALSE(engine::PrefsSetFloat("Other", std::nanf("")));
}

TEST_F(TempStorage, FailedSettingsWriteIsNoticedOnceAndRetried)
{
    SaveNoticeRecorder recorder;
    std::vector<std::string>& notices = recorder.shown;
    // Held by pointer so that reset() can lift the fault halfway through the case.
    auto full = std::make_unique<engine::ScopedWriteFault>(ENOSPC, "/prefs.json");
    engine::LogCapture log;
    GameSetting::Volume() = 0.25f;
    GameSetting::Save();
    GameSetting::Save();
    // Two failed saves leave two log lines but a single notice: the log keeps each attempt, the
    // player is told once.
    EXPECT_EQ(log.Count("cannot save preferences '" + dir + "/prefs.json'"), 2);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Progress could not be saved: No space left on device");
    full.reset();
    // Nothing was assigned since the failures, so this passes only if the failed saves left 0.25
    // pending instead of counting it as written.
    GameSetting::Save();
    GameSetting::Reload();
    EXPECT_FLOAT_EQ(GameSetting::Volume(), 0.25f);
    SaveNotice::ResetForTests();
}

TEST(SaveNoticeTest, WaitsForASubscriberAndShowsOncePerStoreUntilItSucceeds)
{
    SaveNotice::ResetForTests();
    // Nobody is subscribed yet, so the notice has to be kept. The second failure of the same store
    // adds nothing, and the text ahead of the colon, here the path, is not shown.
    SaveNotice::Failed("A", "cannot write '/x/y': No space left on device");
    SaveNotice::Failed("A", "cannot write '/x/y': No space left on device");
    SaveNoticeRecorder recorder; // the user interface subscribes
    std::vector<std::string>& shown = recorder.shown;
    EXPECT_EQ(shown, std::vector<std::string> { "Progress could not be saved: No space left on device" });
    // Silent, as A is still failing. B then gives the second notice, and A's success arms it
    // again, so its next failure gives the third. That success says nothing itself because B has
    // not recovered.
    SaveNotice::Failed("A", "again");
    SaveNotice::Failed("B", "Read-only file system");
    SaveNotice::Succeeded("A");
    SaveNotice::Failed("A", "x: again");
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.back(), "Progress could not be saved: again");
    EXPECT_EQ(SaveNotice::ShownCount(), 3);
    SaveNotice::ResetForTests();
}

TEST(SaveNoticeTest, SaysProgressSavedOnceWhenTheLastFailingStoreWritesAgain)
{
    SaveNotice::ResetForTests();
    // Healed before anything could be shown: nothing to tell.
    SaveNotice::Failed("A", "cannot write: Read-only file system");
    SaveNotice::Succeeded("A");
    SaveNoticeRecorder recorder;
    std::vector<std::string>& shown = recorder.shown;
    EXPECT_TRUE(shown.empty());
    SaveNotice::Succeeded("A");
    EXPECT_TRUE(shown.empty()) << "a store that never failed says nothing";
    SaveNotice::Failed("A", "x: Read-only file system");
    SaveNotice::Failed("B", "x: No space left on device");
    SaveNotice::Succeeded("A");
    EXPECT_EQ(shown.size(), 2u) << "B still fails";
    // B was the last failing store, so this is the one success that is announced; the two after it
    // find nothing left to recover.
    SaveNotice::Succeeded("B");
    SaveNotice::Succeeded("B");
    SaveNotice::Succeeded("A");
    EXPECT_EQ(shown,
        (std::vector<std::string> { "Progress could not be saved: Read-only file system",
            "Progress could not be saved: No space left on device", "Progress saved" }));
    SaveNotice::ResetForTests();
}

// ms is the time the fake clock returns, the rest what is expected of it. Seconds are cut and the
// millisecond stamp is rounded: a clock at 1766448000000.6 gives 1766448000 seconds but the stamp
// 1766448000001.
struct ClockCase {
    double ms;
    const char* date;
    long long seconds;
    const char* stamp;
};

TEST_F(TempStorage, ClockStampsAreUtc)
{
    const ClockCase cases[] = {
        { 59900.0, "1970-01-01", 59, "59900" },
        { 1766448000000.0 - 1, "2025-12-22", 1766447999, "1766447999999" },
        { 1766448000000.0 + 0.6, "2025-12-23", 1766448000, "1766448000001" },
    };
    // That zone is 14 hours ahead, so in the second row the local date is already the 23rd while
    // UTC still has the 22nd.
    setenv("TZ", "Pacific/Kiritimati", 1); // far from UTC: the answers must not move
    tzset();
    for (const auto& c : cases) {
        // Copies ms into the function, which stays installed after the loop variable is gone.
        TimeTool::SetClock([ms = c.ms] { return ms; });
        EXPECT_EQ(TimeTool::NowDate(), c.date) << c.ms;
        EXPECT_EQ(TimeTools::GetCurTimeStamp(), c.seconds) << c.ms;
        EXPECT_EQ(TimeTool::TimeStamp(), c.stamp) << c.ms;
    }
    unsetenv("TZ");
    tzset();
}

TEST_F(TempStorage, LogFilesTakeOneEntryPerTypeAndWarningsNone)
{
    LogHelper::Init();
    engine::SetLogToStderr(false);
    engine::Log("hello");
    engine::LogError("broken");
    engine::LogWarning("careful");
    engine::SetLogToStderr(true);
    LogHelper::Shutdown();
    // Comparing whole files also proves that the error stayed out of this one and that the warning
    // reached neither.
    EXPECT_EQ(Read(LogHelper::LogPath()), "Message:\nhello\nStackTrace:\n");
    EXPECT_EQ(Read(LogHelper::ErrorLogPath()), "Message:\nbroken\nStackTrace:\n");
    LogHelper::Init();
    LogHelper::Shutdown();
    // Nothing was logged after the second Init, so the file is absent rather than empty: it
    // appears with its first entry.
    EXPECT_FALSE(std::filesystem::exists(LogHelper::LogPath())) << "Init starts the files afresh";
}

struct Record {
    int a = 0;
    std::string b = "x";
};
// The JSON library finds this pair by argument-dependent lookup, so both must stay in the
// namespace of Record.
void to_json(nlohmann::json& j, const Record& r)
{
    j = { { "a", r.a }, { "b", r.b } };
}
void from_json(const nlohmann::json& j, Record& r)
{
    // at() throws when the key is absent, so an incomplete record is not filled with defaults.
    j.at("a").get_to(r.a);
    j.at("b").get_to(r.b);
}

TEST_F(TempStorage, IoToolRoundTripsAndListsOldestFirst)
{
    // A missing file yields a default-built Record, whereas text that does not parse, further
    // down, throws.
    EXPECT_EQ(IOTool::Load<Record>("/missing.json").b, "x");
    IOTool::Save("/r.json", Record { 5, "y" });
    EXPECT_EQ(IOTool::Load<Record>("/r.json").a, 5);
    IOTool::SaveText("/bad.json", "{not json");
    EXPECT_THROW(IOTool::Load<Record>("/bad.json"), engine::DataError);

    // File systems stamp creation with a coarse clock: space the creations.
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    // "b" is made before "a", and below "2" before "1", so a listing sorted by name would fail.
    IOTool::CreateDirectoryNotExist("/d/b");
    pause();
    IOTool::CreateDirectoryNotExist("/d/a");
    auto dirs = IOTool::AllDirectories("/d");
    ASSERT_EQ(dirs.size(), 2u);
    EXPECT_EQ(dirs[0], "/d/b");
    IOTool::SaveText("/d/b/2", "");
    pause();
    IOTool::SaveText("/d/b/1", "");
    auto files = IOTool::AllFiles("/d/b");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "/d/b/2");
    IOTool::Delete("/d/b/2");
    EXPECT_FALSE(IOTool::FileInfo("/d/b/2").exists);
    EXPECT_TRUE(IOTool::FileInfo("/d/b/1").exists);
}

struct Item : engine::Component { };

TEST(TryCreateItemsTest, HidesAllAndOnlyAddsMissing)
{
    engine::RegisterType<Item>("TestItem");
    engine::World world;
    engine::Node* parent = world.CreateNode("List");
    engine::Node* templ = world.CreateNode("Item", parent);
    templ->AddComponent<Item>();
    // existing is the count asked for first, count the one asked for second, size the expected
    // length of the list afterwards.
    struct Case {
        int existing, count;
        size_t size;
    };
    // From 5 to 3 the list keeps its five items; from 2 to 4 it gains two. Both cases share the
    // parent but start with an empty list, so the list and not the parent's children decides how
    // many are missing.
    for (Case c : { Case { 5, 3, 5 }, Case { 2, 4, 4 } }) {
        std::vector<Item*> list;
        TryCreateItems(parent, templ->GetComponent<Item>(), list, c.existing);
        // Shown here so that the hiding done by the second call can be observed.
        for (Item* i : list)
            i->GetNode()->SetActive(true);
        TryCreateItems(parent, templ->GetComponent<Item>(), list, c.count);
        EXPECT_EQ(list.size(), c.size);
        for (size_t k = 0; k < static_cast<size_t>(c.existing); ++k)
            EXPECT_FALSE(list[k]->GetNode()->ActiveSelf());
        for (size_t k = static_cast<size_t>(c.existing); k < list.size(); ++k)
            EXPECT_TRUE(list[k]->GetNode()->ActiveSelf()) << "copies keep the template's visibility";
    }
}

TEST(NotNullToolTest, EmptyResultIsRetried)
{
    int calls = 0;
    int* value = nullptr;
    int target = 3;
    NotNullTool::NotNull(value, [&]() -> int* {
        ++calls;
        return nullptr;
    });
    NotNullTool::NotNull(value, [&]() -> int* {
        ++calls;
        return &target;
    });
    // value is set by now, so this function must not run: calls stays at 2 and the pointer is
    // kept.
    NotNullTool::NotNull(value, [&]() -> int* {
        ++calls;
        return nullptr;
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(value, &target);
}

} // namespace
