/*
 * Checks the player record from disk to disk: loading and repairing the JSON save, prices,
 * purchases, battle pay, rewards, the army and the writes that follow a change. PlayerData is
 * static, so the tests share one record, and the fixture gives each test a fresh folder, a
 * settable clock and a recorder for analytics calls. The record loads at the first access, so a
 * test must plant its save file before that. Unload drops the record without saving it, so the
 * next getter reads the disk again, as after a restart.
 */
#include "economy/PlayerData.h"

#include "TestTables.h"
#include "base/GuideState.h"
#include "base/SaveNotice.h"
#include "base/TimeTool.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "tests/base/SaveNoticeRecorder.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The keys stand in the order in which the record is written, without spaces, because one test
// compares a saved file with this text byte for byte. The units list has 15 cells, and only cell 2
// is filled.
const char* ExampleSave
    = R"({"level":3,"gold":"1520","remoteCount":2,"meleeCount":4,"remoteMaxId":2002,"meleeMaxId":1003,)"
      R"("lastLoginTime":1000000000,"isReceiveFlyDragon":false,"isReceiveGiveUnit":true,"units":[null,null,)"
      R"({"id":1002},null,null,null,null,null,null,null,null,null,null,null,null]})";

// Each analytics call becomes one line of text with its arguments in call order. A test can then
// compare names, arguments and the order of calls in a single vector comparison.
struct Recorder : PlayerAnalytics {
    std::vector<std::string> events;
    void OfflineReward(int32_t m, const std::string& b, const std::string& a) override
    {
        events.push_back("OfflineReward " + std::to_string(m) + " " + b + " " + a);
    }
    void BuyUnitByGold(int32_t l, int32_t t, const std::string& b, const std::string& a, const std::string& d) override
    {
        events.push_back("BuyUnitByGold " + std::to_string(l) + " " + std::to_string(t) + " " + b + " " + a + " " + d);
    }
    void Level(int32_t l) override { events.push_back("Level " + std::to_string(l)); }
    void Level_N(int32_t l) override { events.push_back("Level_N " + std::to_string(l)); }
    void SummaryReward(int32_t l, bool w, int32_t m, const std::string& b, const std::string& a) override
    {
        events.push_back("SummaryReward " + std::to_string(l) + " " + (w ? "True" : "False") + " " + std::to_string(m)
            + " " + b + " " + a);
    }
};

// The record, clock, analytics target and table loader are global, so what SetUp installs must be
// taken out again in TearDown, or it would leak into the next test.
class PlayerDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::SetLogToStderr(false);
        dir = econtest::FreshStorage("player");
        econtest::UseSourceTables();
        // Drops a record that an earlier test may have left in memory, so that the first getter
        // looks in the new folder.
        PlayerData::Unload();
        GuideState::SetRunning(false);
        // The clock is asked for milliseconds while now counts seconds, hence the factor 1000. The
        // lambda reads now at each call, so a test moves time by changing that member.
        TimeTool::SetClock([this] { return double(now) * 1000.0; });
        PlayerData::SetAnalytics(&recorder);
    }
    void TearDown() override
    {
        // The record goes first, while its folder still exists. The clock lambda and the analytics
        // pointer both refer to this fixture, so they have to be cleared before it is destroyed.
        PlayerData::Unload();
        GuideState::SetRunning(false);
        TimeTool::SetClock(nullptr);
        PlayerData::SetAnalytics(nullptr);
        SaveNotice::ResetForTests();
        ConfigManager::SetTableLoader(nullptr);
        std::filesystem::remove_all(dir);
        engine::SetLogToStderr(true);
    }
    std::string SavePath() const { return dir + "/PlayerData.json"; }
    // The temporary stream closes at the end of the statement, so the text is on disk when the
    // function returns. Binary mode keeps the bytes as given.
    void WriteSave(const std::string& text) const { std::ofstream(SavePath(), std::ios::binary) << text; }
    std::string ReadSave() const
    {
        std::string text;
        engine::ReadFile(SavePath(), text);
        return text;
    }
    // A level with chosen price values on top of the current record.
    void UseLevel(const char* costFactor, int32_t meleeFree, int32_t remoteFree, const char* reward = "1000")
    {
        // The config is copied, changed and set back whole, so fields not named here, such as Id,
        // keep the level's own values. Changing the level loads its config again, so a test sets
        // the level first and calls this afterwards.
        LevelConfig level = PlayerData::levelConfig();
        level.CostFactor = costFactor;
        level.MeleeFreeCount = meleeFree;
        level.RemoteFreeCount = remoteFree;
        level.Reward = reward;
        PlayerData::SetLevelConfig(level);
    }

    std::string dir;
    // Seconds since 1970. This value is 2033-05-18 03:33:20 UTC, which is where the time in the
    // expected names of set-aside copies comes from.
    int64_t now = 2000000000;
    Recorder recorder;
};

TEST_F(PlayerDataTest, FirstStartGivesTheStartingRecordWithoutWriting)
{
    // Opened before the first getter, since that getter loads the record and any load error would
    // be logged there.
    engine::LogCapture log;
    EXPECT_EQ(PlayerData::level(), 1);
    EXPECT_EQ(PlayerData::gold().value, "0");
    EXPECT_EQ(PlayerData::GetFormationString(), "0|0|1001|0|0|0|0|0|0|0|0|0|0|0|0");
    EXPECT_EQ(PlayerData::meleeMaxId(), 1001);
    EXPECT_EQ(PlayerData::remoteMaxId(), 2001);
    EXPECT_EQ(PlayerData::gameData().lastLoginTime, now);
    EXPECT_EQ(PlayerData::levelConfig().Id, 1);
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    for (const auto& line : log.Lines())
        EXPECT_NE(line.type, engine::LogType::Error) << line.message;

    // The offline reward starts at exactly 3600 seconds: 3599 is too short and 3600 is enough.
    struct Case {
        int64_t elapsed;
        bool offered;
    } cases[] = { { 0, false }, { 3599, false }, { 3600, true }, { 100000, true } };
    // The elapsed times count from the login time stored at the first access. Asking for the
    // reward does not move that time, so all cases can share one start.
    int64_t start = now;
    for (const Case& c : cases) {
        now = start + c.elapsed;
        EXPECT_EQ(PlayerData::IsExistOfflineReward(), c.offered) << c.elapsed;
    }
    // At this point 100000 seconds have passed, so only the running guide can hold the reward
    // back.
    GuideState::SetRunning(true);
    EXPECT_FALSE(PlayerData::IsExistOfflineReward());
}

TEST_F(PlayerDataTest, ExampleSaveLoadsAndSavesBackByteForByte)
{
    WriteSave(ExampleSave);
    // The first access since the file was written, so the load happens here.
    const PlayerData::GameData& d = PlayerData::gameData();
    EXPECT_EQ(d.level, 3);
    EXPECT_EQ(d.gold, "1520");
    EXPECT_EQ(d.remoteCount, 2);
    EXPECT_EQ(d.meleeCount, 4);
    EXPECT_EQ(d.remoteMaxId, 2002);
    EXPECT_EQ(d.meleeMaxId, 1003);
    EXPECT_EQ(d.lastLoginTime, 1000000000);
    EXPECT_FALSE(d.isReceiveFlyDragon);
    EXPECT_TRUE(d.isReceiveGiveUnit);
    ASSERT_EQ(d.units.size(), 15u);
    for (size_t i = 0; i < d.units.size(); ++i)
        EXPECT_EQ(d.units[i].has_value(), i == 2) << i;
    EXPECT_EQ(d.units[2]->id, 1002);
    EXPECT_EQ(d.units[2]->ToString(), "id:1002\n");
    EXPECT_EQ(PlayerData::levelConfig().Id, 3);
    // With the planted file gone, the text read below can only come from Save. The old
    // lastLoginTime comes back unchanged too, so neither loading nor a plain Save stamps the
    // current time.
    std::filesystem::remove(SavePath());
    PlayerData::Save();
    EXPECT_EQ(ReadSave(), ExampleSave);
}

// Each case loads one damaged text and checks the repaired record, the logged error and the
// set-aside copy, then saves and loads again. A bad field is repaired alone: a level of -5 becomes
// 1 while the gold of 77 and the army stay. Text that gives no JSON object at all falls back to
// the whole starting record.
TEST_F(PlayerDataTest, DamagedSavesAreKeptAsideAndSalvagedFieldByField)
{
    // A sound save of level 5 with 77 gold and a 1002 on cell 2; each case
    // damages one thing.
    auto save = [](const std::string& level, const std::string& gold, const std::string& cells,
                    const std::string& extra = "") {
        // The values are pasted in as raw JSON, so a caller passes the quotes itself: "\"77\""
        // gives text and "77" a number. The extra part has to begin with its own comma.
        return "{\"level\":" + level + ",\"gold\":" + gold + extra + ",\"units\":[" + cells + "]}";
    };
    auto army = [](const std::string& cell2, size_t count) {
        std::string text;
        // Puts the given cell at index 2 and null elsewhere. Counts of 14 and 16 give an army one
        // cell too short or too long.
        for (size_t i = 0; i < count; ++i)
            text += std::string(i ? "," : "") + (i == 2 ? cell2 : "null");
        return text;
    };
    const std::string sound = army("{\"id\":1002}", 15);
    // Expected formations: the unit from the save kept, the army of a new record, and an army
    // whose only unit was dropped. They differ in cell 2 alone, so a mix-up between repairing a
    // cell and resetting the army shows.
    const std::string kept = "0|0|1002|0|0|0|0|0|0|0|0|0|0|0|0";
    const std::string starting = "0|0|1001|0|0|0|0|0|0|0|0|0|0|0|0";
    const std::string empty = "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0";
    // 200000 brackets in balanced pairs, so the depth of the nesting is the only thing wrong with
    // the text. It must be refused by the limit of 64 levels.
    std::string deep = "{\"level\":5,\"gold\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // Gold shows the repair rules best: "77.9" is cut to 77, "-40" and "lots" become 0, and the
    // bare number 77 is accepted but still reported. A save without the gold key counts as
    // undamaged and gives 1000, whereas a new record starts with 0.
    struct Case {
        std::string name, text;
        int32_t level;
        const char* gold;
        std::string formation;
        const char* field; // named in an error; "" for a save taken as it is
        bool copy; // a set-aside copy is made
    } cases[] = {
        { "sound", save("5", "\"77\"", sound), 5, "77", kept, "", false },
        { "no gold key: new-record gold", "{\"level\":5,\"units\":[" + sound + "]}", 5, "1000", kept, "", false },
        { "level as text", save("\"3\"", "\"77\"", sound), 1, "77", kept, "\"level\"", true },
        { "level below 1", save("-5", "\"77\"", sound), 1, "77", kept, "\"level\"", true },
        { "level far too high", save("2000000000", "\"77\"", sound), 1, "77", kept, "\"level\"", true },
        { "negative gold", save("5", "\"-40\"", sound), 5, "0", kept, "\"gold\"", true },
        { "fractional gold", save("5", "\"77.9\"", sound), 5, "77", kept, "\"gold\"", true },
        { "gold not a number", save("5", "\"lots\"", sound), 5, "0", kept, "\"gold\"", true },
        { "gold as a JSON number", save("5", "77", sound), 5, "77", kept, "\"gold\"", true },
        { "unit id as text", save("5", "\"77\"", army("{\"id\":\"1002\"}", 15)), 5, "77", empty, "\"units[2].id\"",
            true },
        { "unknown unit number", save("5", "\"77\"", army("{\"id\":9999}", 15)), 5, "77", empty, "\"units[2].id\"",
            true },
        { "cell without id", save("5", "\"77\"", army("{}", 15)), 5, "77", empty, "\"units[2].id\"", true },
        { "cell of the wrong kind", save("5", "\"77\"", army("1002", 15)), 5, "77", empty, "\"units[2]\"", true },
        { "14 cells: padded", save("5", "\"77\"", army("{\"id\":1002}", 14)), 5, "77", kept, "\"units\"", true },
        { "16 cells: first 15 kept", save("5", "\"77\"", army("{\"id\":1002}", 16)), 5, "77", kept, "\"units\"", true },
        { "no army", "{\"level\":5,\"gold\":\"77\"}", 5, "77", starting, "\"units\"", true },
        { "army of the wrong kind", "{\"level\":5,\"gold\":\"77\",\"units\":7}", 5, "77", starting, "\"units\"", true },
        { "flag of the wrong kind", save("5", "\"77\"", sound, ",\"isReceiveGiveUnit\":3"), 5, "77", kept,
            "\"isReceiveGiveUnit\"", true },
        { "negative count", save("5", "\"77\"", sound, ",\"meleeCount\":-3"), 5, "77", kept, "\"meleeCount\"", true },
        { "max id of the wrong kind", save("5", "\"77\"", sound, ",\"remoteMaxId\":1003"), 5, "77", kept,
            "\"remoteMaxId\"", true },
        { "oldest time", save("5", "\"77\"", sound, ",\"lastLoginTime\":-9223372036854775808"), 5, "77", kept,
            "\"lastLoginTime\"", true },
        { "null", "null", 1, "0", starting, "", false },
        { "empty file", "", 1, "0", starting, "解析玩家数据错误,重置玩家数据：", true },
        { "cut short", "{\"level\":5,", 1, "0", starting, "解析玩家数据错误,重置玩家数据：", true },
        { "not an object", "[1,2,3]", 1, "0", starting, "解析玩家数据错误,重置玩家数据：", true },
        { "nested 100000 deep", deep, 1, "0", starting, "nested deeper than 64 levels", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old record is dropped and the folder emptied, so copies from the case before cannot
        // be counted in this one or change the name of its copy.
        PlayerData::Unload();
        for (const auto& e : std::filesystem::directory_iterator(dir))
            std::filesystem::remove(e.path());
        WriteSave(c.text);
        engine::LogCapture log;
        EXPECT_EQ(PlayerData::level(), c.level);
        EXPECT_EQ(PlayerData::gold().value, c.gold);
        EXPECT_EQ(PlayerData::GetFormationString(), c.formation);
        EXPECT_EQ(PlayerData::units().size(), 15u);
        // Only the case with the smallest 64-bit login time is tested here. The time passed since
        // then, 2000000000 + 9223372036854775808 seconds, does not fit in 64 bits, and it must not
        // come out as a reward.
        EXPECT_FALSE(PlayerData::IsExistOfflineReward() && c.name == "oldest time") << "no reward from a broken clock";

        // The load has already run by now, so a copy must exist before any save. Comparing rfind
        // with position 0 is a test for the start of the name.
        std::vector<std::string> copies;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename().string().rfind("PlayerData.json.broken-", 0) == 0)
                copies.push_back(e.path().string());
        // An ASSERT, because copies[0] is read further down when a copy is expected.
        ASSERT_EQ(copies.size(), c.copy ? 1u : 0u);
        bool named = false; // an error names the field
        for (const auto& line : log.Lines()) {
            if (line.type != engine::LogType::Error)
                continue;
            EXPECT_NE(line.message.find(SavePath()), std::string::npos) << "names the file: " << line.message;
            // The case with 200000 brackets would break this limit if an error quoted its input.
            EXPECT_LT(line.message.size(), 400u) << "no whole values in messages";
            // The check on the first character of the field is needed because an empty search text
            // is found in any message, which would mark undamaged saves as reported.
            named = named || (*c.field && line.message.find(c.field) != std::string::npos);
        }
        EXPECT_EQ(named, *c.field != 0);
        if (c.copy) {
            std::string copy;
            engine::ReadFile(copies[0], copy);
            EXPECT_EQ(copy, c.text);
            // The suffix is the fixture clock in UTC. It stays the same for all cases, since none
            // of them moves the time.
            EXPECT_EQ(copies[0], SavePath() + ".broken-20330518T033320Z");
            EXPECT_TRUE(log.Contains("'" + copies[0] + "'")) << "the log names the copy";
        }
        EXPECT_EQ(ReadSave(), c.text) << "nothing is written before the next save";
        PlayerData::Save();
        // Without this the getters below would answer from memory and prove nothing about the file
        // just saved.
        PlayerData::Unload();
        EXPECT_EQ(PlayerData::level(), c.level) << "the next save holds the salvaged record";
        EXPECT_EQ(PlayerData::GetFormationString(), c.formation);
    }
}

// A damaged save is copied once however often it is met, copies from the same second get a number,
// and old copies are removed beyond five. The clock is moved by hand, so the names can be
// foretold.
TEST_F(PlayerDataTest, CopiesOfDamagedSavesAreMadeOnceAndTheNewestFiveKept)
{
    auto copies = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename().string().rfind("PlayerData.json.broken-", 0) == 0)
                names.push_back(e.path().filename().string());
        // Directory order is not defined, so the names are sorted. The time has a fixed width, so
        // name order is time order, and a plain name sorts before the same name with "-2" added.
        std::sort(names.begin(), names.end());
        return names;
    };
    // The same damaged save met at two starts (killed before any save): one copy.
    WriteSave("{\"level\":\"3\"");
    PlayerData::level();
    PlayerData::Unload();
    now += 10;
    PlayerData::level();
    EXPECT_EQ(copies().size(), 1u);
    // Seven more damaged saves, a second apart, two of them in the same second.
    for (int i = 0; i < 7; ++i) {
        // The texts differ by their number, so each counts as new damage. The copies fall on
        // seconds 31, 32, 33, 33 again at i = 3, then 34, 35 and 36.
        PlayerData::Unload();
        if (i != 3)
            now += 1;
        WriteSave("{\"level\":\"" + std::to_string(i) + "\"}");
        PlayerData::level();
    }
    // Eight copies were made in all, the first at second 20. Keeping the newest five drops those
    // of seconds 20, 31 and 32, so the oldest left is second 33, followed by its "-2" twin.
    std::vector<std::string> names = copies();
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names.front(), "PlayerData.json.broken-20330518T033333Z");
    EXPECT_EQ(names[1], "PlayerData.json.broken-20330518T033333Z-2");
    EXPECT_EQ(names.back(), "PlayerData.json.broken-20330518T033336Z");
}

// The damaged file is the only trace of the player's progress until its copy exists, so a save has
// to wait for the copy. The change itself is not lost, as it stays in memory for the next save.
TEST_F(PlayerDataTest, NoSaveBeforeTheDamagedOneIsKept)
{
    WriteSave("{\"level\":\"3\"");
    // The copy cannot be written.
    auto full = std::make_unique<engine::ScopedWriteFault>(ENOSPC, ".broken-");
    engine::LogCapture log;
    // This one call loads the damaged file, fails to copy it, sets the flag and then must refuse
    // to write.
    PlayerData::ReceiveGiveUnit();
    EXPECT_EQ(ReadSave(), "{\"level\":\"3\"") << "not written over before a copy exists";
    EXPECT_TRUE(log.Contains("cannot be copied"));
    full.reset();
    // With the fault lifted, the next change makes the copy first and then saves. The flag found
    // in the file was set by the earlier call, whose own save was held back.
    PlayerData::OnChangeUnits({});
    EXPECT_NE(ReadSave().find("\"isReceiveGiveUnit\":true"), std::string::npos);
    std::string copy;
    EXPECT_TRUE(engine::ReadFile(SavePath() + ".broken-20330518T033320Z", copy));
    EXPECT_EQ(copy, "{\"level\":\"3\"");
}

// A save is written to a temporary file and then renamed over the old one. A half-written
// temporary file must therefore never be read as the save, nor stand in the way of the next one.
TEST_F(PlayerDataTest, InterruptedSaveKeepsThePreviousSave)
{
    PlayerData::AddGold_Debug(BigDecimal("4321"));
    PlayerData::Save();
    std::string good = ReadSave();
    // A crash between writing the temporary file and the rename.
    std::ofstream(SavePath() + ".tmp", std::ios::binary) << "{\"level\":9,\"gold\":\"1";
    // The reload has both files before it and must take the complete one with 4321 gold.
    PlayerData::Unload();
    EXPECT_EQ(PlayerData::gold().value, "4321");
    // The next save replaces both.
    PlayerData::OnChangeUnits({ { 0, { 1001 } } });
    EXPECT_EQ(PlayerData::GetFormationString(), "1001|0|0|0|0|0|0|0|0|0|0|0|0|0|0");
    PlayerData::Unload();
    EXPECT_EQ(PlayerData::GetFormationString(), "1001|0|0|0|0|0|0|0|0|0|0|0|0|0|0");
    EXPECT_FALSE(std::filesystem::exists(SavePath() + ".tmp"));
}

// A purchase must not be undone or throw because the disk is full. The player sees one notice when
// saving starts to fail and one when it works again, while the log gets an error for each failed
// write.
TEST_F(PlayerDataTest, FailedWriteCompletesTheOperationNoticesOnceAndRetriesAtTheNextChange)
{
    SaveNoticeRecorder saveNotices;
    std::vector<std::string>& notices = saveNotices.shown;
    PlayerData::SetGold(BigDecimal("1000"));
    PlayerData::Save();
    std::string good = ReadSave();
    auto full = std::make_unique<engine::ScopedWriteFault>(ENOSPC, PlayerData::SavePath);
    engine::LogCapture log;
    // With factor 1 and no free units, the first unit of either kind costs 160, so two purchases
    // leave 1000 - 160 - 160 = 680.
    UseLevel("1", 0, 0);
    EXPECT_NO_THROW(PlayerData::OnBuyMeleeUnit());
    EXPECT_NO_THROW(PlayerData::OnBuyRemoteUnit());
    // Both purchases are complete in memory and reported.
    EXPECT_EQ(PlayerData::meleeCount(), 1);
    EXPECT_EQ(PlayerData::remoteCount(), 1);
    EXPECT_EQ(PlayerData::gold().value, "680");
    EXPECT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(ReadSave(), good);
    EXPECT_EQ(log.Count("Save file '" + SavePath() + "' cannot be written"), 2);
    EXPECT_TRUE(log.Contains("No space left on device"));
    ASSERT_EQ(notices.size(), 1u) << "one notice for a run of failures";
    EXPECT_EQ(notices[0], "Progress could not be saved: No space left on device");

    full.reset();
    // The whole record is written each time, so this unrelated change also brings the two unsaved
    // purchases to disk.
    PlayerData::ReceiveGiveUnit();
    PlayerData::Unload();
    EXPECT_EQ(PlayerData::meleeCount(), 1) << "the next change saves everything";
    EXPECT_EQ(PlayerData::gold().value, "680");
    EXPECT_TRUE(PlayerData::IsReceiveGiveUnit());
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1], "Progress saved") << "the player is told it works again";
    // After a success a new failure is noticed again.
    full = std::make_unique<engine::ScopedWriteFault>(EROFS, PlayerData::SavePath);
    // The flag is already set, yet the call still tries to save, and that attempt gives the third
    // notice.
    PlayerData::ReceiveGiveUnit();
    EXPECT_EQ(notices.size(), 3u);
}

// Each case runs one operation and then looks only at the file, so an operation that forgets to
// save fails here. A new operation that changes the record should get a row.
TEST_F(PlayerDataTest, EveryOperationThatChangesStateIsSaved)
{
    // Each row starts with 1000 gold, a reward of 1000 and a unit price of 160. A purchase leaves
    // 840, the lost battle pays 0.5 x 2 x 1000, the offline reward pays 2 x 1000, and the dragon
    // adds the price of one unit, giving 1160.
    struct Case {
        std::string name;
        std::function<void()> change;
        std::function<bool(const PlayerData::GameData&)> saved;
    } cases[] = {
        { "OnBuyMeleeUnit", [] { PlayerData::OnBuyMeleeUnit(); },
            [](const PlayerData::GameData& d) { return d.meleeCount == 1 && d.gold == "840"; } },
        { "OnBuyRemoteUnit", [] { PlayerData::OnBuyRemoteUnit(); },
            [](const PlayerData::GameData& d) { return d.remoteCount == 1 && d.gold == "840"; } },
        { "OnCompleteBattle lost", [] { PlayerData::OnCompleteBattle(BigDecimal("0.5"), BigDecimal("2")); },
            [](const PlayerData::GameData& d) { return d.level == 7 && d.gold == "2000"; } },
        { "OnCompleteBattle won", [] { PlayerData::OnCompleteBattle(BigDecimal("1"), BigDecimal("1")); },
            [](const PlayerData::GameData& d) { return d.level == 8 && d.gold == "2000" && !d.isReceiveGiveUnit; } },
        { "OnChangeUnits",
            [] {
                PlayerData::OnChangeUnits({ { 4, { 2003 } }, { 14, { 1001 } } });
            },
            [](const PlayerData::GameData& d) {
                // Cell 2 held the starting unit. Finding it empty shows that the map replaces the
                // whole army and is not merged into it.
                return d.units.size() == 15 && d.units[4] && d.units[4]->id == 2003 && d.units[14] && !d.units[2];
            } },
        { "ReceiveOfflineReward", [] { PlayerData::ReceiveOfflineReward(2); },
            [this](const PlayerData::GameData& d) { return d.gold == "3000" && d.lastLoginTime == now; } },
        { "ReceiveFlyDragonReward", [] { PlayerData::ReceiveFlyDragonReward(); },
            [](const PlayerData::GameData& d) { return d.isReceiveFlyDragon && d.gold == "1160"; } },
        { "ReceiveGiveUnit", [] { PlayerData::ReceiveGiveUnit(); },
            [](const PlayerData::GameData& d) { return d.isReceiveGiveUnit; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(SavePath());
        PlayerData::Unload();
        now += 7200;
        PlayerData::ChangeLevel_Debug(7);
        UseLevel("1", 0, 0, "1000");
        PlayerData::SetGold(BigDecimal("1000"));
        // Winning clears this flag, so that case has to start with it set. The others start with
        // it clear, which lets ReceiveGiveUnit show that it sets it.
        PlayerData::SetIsReceiveGiveUnit(c.name == "OnCompleteBattle won");
        // Writes the state before the operation, so the file exists and any difference found later
        // comes from the operation's own save.
        PlayerData::Save();
        c.change();
        // Parses the file directly instead of reloading, so the record in memory plays no part in
        // the answer.
        std::optional<PlayerData::GameData> onDisk = PlayerData::FromJson(ReadSave());
        ASSERT_TRUE(onDisk.has_value());
        EXPECT_TRUE(c.saved(*onDisk)) << ReadSave();
    }
}

// A unit is free while the count is below the free count. After that the price is (160 + 128 x
// (count - free count)) x cost factor, so a count of 4 with 1 free gives (160 + 3 x 128) x 1.5 =
// 816. During the guide the price is a flat 2. The 30-digit factor must come out exact, which
// rules out floating point.
TEST_F(PlayerDataTest, Prices)
{
    struct Case {
        const char* costFactor;
        int32_t count, freeCount;
        bool guide;
        const char* price;
    } cases[] = {
        { "1.5", 0, 1, false, "0" },
        { "1.5", 1, 1, false, "240" }, // 160 x 1.5
        { "1.5", 4, 1, false, "816" }, // (160 + 3 x 128) x 1.5
        { "2", 2, 5, false, "0" },
        { "0.25", 10, 0, false, "360" }, // (160 + 1280) x 0.25
        { "123456789012345678901234567890", 0, 0, false, "19753086241975308624197530862400" },
        { "1.5", 4, 1, true, "2" },
    };
    for (const Case& c : cases) {
        // Both kinds get the same counts, so one expected price serves for the remote and the
        // melee unit.
        UseLevel(c.costFactor, c.freeCount, c.freeCount);
        PlayerData::SetRemoteCount(c.count);
        PlayerData::SetMeleeCount(c.count);
        GuideState::SetRunning(c.guide);
        EXPECT_EQ(PlayerData::remotePrice(), BigDecimal(c.price)) << c.costFactor << " " << c.count;
        EXPECT_EQ(PlayerData::meleePrice(), BigDecimal(c.price)) << c.costFactor << " " << c.count;
    }
}

// The report for a purchase holds level, unit type, gold before, gold after and price, where type
// 1 is melee and 2 is remote. A free purchase is reported as well, with price 0.
TEST_F(PlayerDataTest, PurchasesChargeCountAndReport)
{
    PlayerData::ChangeLevel_Debug(10);
    // One remote unit is free and no melee unit is. The first melee purchase therefore costs as
    // much as the second remote one, 160 x 1.5 = 240.
    UseLevel("1.5", 0, 1);
    PlayerData::AddGold_Debug(BigDecimal("1000"));
    PlayerData::OnBuyRemoteUnit(); // free
    PlayerData::OnBuyRemoteUnit(); // 240
    PlayerData::OnBuyMeleeUnit(); // 240
    EXPECT_EQ(PlayerData::remoteCount(), 2);
    EXPECT_EQ(PlayerData::meleeCount(), 1);
    EXPECT_EQ(PlayerData::gold().value, "520");
    EXPECT_EQ(recorder.events,
        (std::vector<std::string> {
            "BuyUnitByGold 10 2 1000 1000 0", "BuyUnitByGold 10 2 1000 760 240", "BuyUnitByGold 10 1 760 520 240" }));
    // Saved after each purchase.
    EXPECT_NE(ReadSave().find("\"gold\":\"520\""), std::string::npos);

    // Not enough gold: error, gold 0, still counted.
    engine::LogCapture log;
    // One melee unit is already counted, so the next costs (160 + 128) x 100 = 28800 against 520
    // gold.
    UseLevel("100", 0, 0);
    PlayerData::OnBuyMeleeUnit();
    EXPECT_TRUE(log.Contains("异常购买"));
    EXPECT_EQ(PlayerData::gold().value, "0");
    EXPECT_EQ(PlayerData::meleeCount(), 2);
    // The report gives the full price even though only 520 gold could be taken.
    EXPECT_EQ(recorder.events.back(), "BuyUnitByGold 10 1 520 0 28800");
}

// While the guide runs, purchases cost 2 each and are left out of the counts, so guided buying
// does not raise later prices. Nothing is written until the guided level is won.
TEST_F(PlayerDataTest, TutorialPricesCountsAndNoSaves)
{
    GuideState::SetRunning(true);
    PlayerData::AddGold_Debug(BigDecimal("10"));
    EXPECT_EQ(PlayerData::remotePrice().value, "2");
    PlayerData::OnBuyRemoteUnit();
    PlayerData::OnBuyMeleeUnit();
    // 10 - 2 - 2 = 6.
    EXPECT_EQ(PlayerData::gold().value, "6");
    EXPECT_EQ(PlayerData::remoteCount(), 0);
    EXPECT_EQ(PlayerData::meleeCount(), 0);
    EXPECT_FALSE(PlayerData::IsExistFlyDragonReward());
    PlayerData::OnCompleteBattle(BigDecimal("0.5"), BigDecimal("1"));
    EXPECT_FALSE(std::filesystem::exists(SavePath())) << "a lost guided battle saves nothing";
    // The claim that wins a guided level ends its guide: everything held then is kept.
    PlayerData::OnCompleteBattle(BigDecimal("1"), BigDecimal("1"));
    ASSERT_TRUE(std::filesystem::exists(SavePath()));
    // The file is compared with the record in memory and not with fixed numbers, so the test holds
    // whatever the win paid.
    auto saved = PlayerData::FromJson(ReadSave());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->level, PlayerData::level());
    EXPECT_EQ(saved->gold, PlayerData::gold().value);
    EXPECT_EQ(saved->remoteCount, 0);
}

// Gold is stored as a whole number of at least 0. Fractions are cut, not rounded, and a negative
// value is logged and stored as 0.
TEST_F(PlayerDataTest, GoldGuard)
{
    // The value -0.01 would be cut to 0 anyway, yet it must be logged, so the sign has to be
    // checked before the fraction is dropped.
    struct Case {
        const char* value;
        const char* stored;
        bool error;
    } cases[] = { { "1234.99", "1234", false }, { "0.5", "0", false }, { "-5", "0", true }, { "-0.01", "0", true },
        { "123456789012345678901234567890.9", "123456789012345678901234567890", false } };
    for (const Case& c : cases) {
        // A new capture for each value, so an error logged for an earlier one is not found again.
        engine::LogCapture log;
        PlayerData::SetGold(BigDecimal(c.value));
        EXPECT_EQ(PlayerData::gameData().gold, c.stored) << c.value;
        EXPECT_EQ(log.Contains(std::string("金币异常:") + c.value), c.error) << c.value;
    }
    // Typed debug text that is not a number leaves the gold alone.
    PlayerData::SetGold(BigDecimal("50"));
    engine::LogCapture log;
    PlayerData::AddGold_Debug(BigDecimal("12abc"));
    EXPECT_EQ(PlayerData::gold().value, "50");
    EXPECT_TRUE(log.Contains("12abc"));
}

// A battle pays progress x multiplier x level reward, and a progress of 1 is a win. A win moves to
// the next level and clears both once-per-level flags, while a loss keeps level and flags.
TEST_F(PlayerDataTest, BattleResults)
{
    PlayerData::ChangeLevel_Debug(4);
    UseLevel("1", 0, 0, "1001");
    PlayerData::SetIsReceiveFlyDragon(true);
    PlayerData::SetIsReceiveGiveUnit(true);
    PlayerData::SetGold(BigDecimal("100"));

    BigDecimal paid = PlayerData::OnCompleteBattle(BigDecimal("0.5"), BigDecimal("3"));
    // 0.5 x 3 x 1001 = 1501.5 is returned uncut. The cut happens when the gold is stored: 100 +
    // 1501.5 gives 1601.
    EXPECT_EQ(paid, BigDecimal("1501.5"));
    EXPECT_EQ(PlayerData::gold().value, "1601");
    EXPECT_EQ(PlayerData::level(), 4);
    EXPECT_TRUE(PlayerData::IsReceiveFlyDragon());
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "SummaryReward 4 False 3 100 1601" }));

    recorder.events.clear();
    // Sets the reward of 1001 for the second battle, which pays it in full: 1601 + 1001 = 2602.
    UseLevel("1", 0, 0, "1001");
    PlayerData::OnCompleteBattle(BigDecimal("1"), BigDecimal("1"));
    EXPECT_EQ(PlayerData::level(), 5);
    EXPECT_EQ(PlayerData::levelConfig().Id, 5);
    EXPECT_FALSE(PlayerData::IsReceiveFlyDragon());
    EXPECT_FALSE(PlayerData::IsReceiveGiveUnit());
    // The two level events come before the summary, but the summary still names level 4, the one
    // that was played.
    EXPECT_EQ(
        recorder.events, (std::vector<std::string> { "Level 5", "Level_N 5", "SummaryReward 4 True 1 1601 2602" }));
    EXPECT_NE(ReadSave().find("\"level\":5"), std::string::npos);
}

TEST_F(PlayerDataTest, LevelChangeReloadsConfigAndEnemyHp)
{
    // The level configs run up to 1000, and the rows beyond fit a repeat of 901 to 1000. Level
    // 1250 is 249 past 1001, the remainder of 249 by 100 is 49, and 901 + 49 = 950.
    struct Case {
        int32_t level, configId;
    } cases[] = { { 1, 1 }, { 1000, 1000 }, { 1001, 901 }, { 1250, 950 } };
    for (const Case& c : cases) {
        PlayerData::SetLevel(c.level);
        EXPECT_EQ(PlayerData::levelConfig().Id, c.configId);
        // The expected sum is built from the config tables, one Hp value for each unit entry, to
        // compare with the sum kept by PlayerData.
        BigDecimal sum("0");
        for (const auto& e : ConfigManager::GetLevelConfig(c.configId).GetUnitConfigs())
            sum = sum + BigDecimal(ConfigManager::GetArmsConfig(e.Id)->Hp);
        EXPECT_EQ(PlayerData::levelSumHp(), sum) << c.level;
    }
    // Back to level 1, where 57 damage out of 228 Hp is a quarter and so earns a quarter of the
    // level reward.
    PlayerData::SetLevel(1);
    // Level 1: one 1002 with 228 Hp.
    EXPECT_EQ(
        PlayerData::GetRewardByDamage(BigDecimal("57")), BigDecimal::Multiply("0.25", PlayerData::levelReward().value));
    // A level without Hp must give 0 and not divide by zero.
    PlayerData::SetLevelSumHp(BigDecimal("0"));
    EXPECT_EQ(PlayerData::GetRewardByDamage(BigDecimal("57")).value, "0");
}

// The dragon reward is offered only while the gold does not reach the cheaper of the two unit
// prices, and once per level. The prices here are (160 + 3 x 128) = 544 for remote and (160 + 128)
// = 288 for melee.
TEST_F(PlayerDataTest, OfflineDragonAndGift)
{
    PlayerData::ChangeLevel_Debug(20);
    UseLevel("1", 0, 0, "500");
    PlayerData::SetRemoteCount(3); // 544
    PlayerData::SetMeleeCount(1); // 288
    PlayerData::SetGold(BigDecimal("287"));
    EXPECT_TRUE(PlayerData::IsExistFlyDragonReward());
    PlayerData::SetGold(BigDecimal("288"));
    EXPECT_FALSE(PlayerData::IsExistFlyDragonReward()) << "affords the melee unit";
    PlayerData::SetGold(BigDecimal("10"));
    // The reward is 544, the higher of the two prices here, and it is added to the gold in full:
    // 10 + 544 = 554.
    EXPECT_EQ(PlayerData::FlyDragonReward().value, "544");
    PlayerData::ReceiveFlyDragonReward();
    EXPECT_EQ(PlayerData::gold().value, "554");
    EXPECT_TRUE(PlayerData::IsReceiveFlyDragon());
    // Without gold the offer would stand again, so only the flag set by the claim can refuse it.
    PlayerData::SetGold(BigDecimal("0"));
    EXPECT_FALSE(PlayerData::IsExistFlyDragonReward()) << "once per level";

    now += 7200;
    // Pays 3 x 500 on top of 0 gold and restarts the waiting time, which is why no reward is
    // offered directly afterwards.
    PlayerData::ReceiveOfflineReward(3);
    EXPECT_EQ(PlayerData::gold().value, "1500");
    EXPECT_EQ(PlayerData::gameData().lastLoginTime, now);
    EXPECT_FALSE(PlayerData::IsExistOfflineReward());
    EXPECT_EQ(recorder.events.back(), "OfflineReward 3 0 1500");

    PlayerData::ReceiveGiveUnit();
    PlayerData::Unload();
    EXPECT_TRUE(PlayerData::IsReceiveGiveUnit());
    EXPECT_EQ(PlayerData::gold().value, "1500");
}

// Anything but a regular file within the size limit is renamed aside without being opened for its
// content. Reading a fifo with no writer would block, /dev/zero never ends, and following a link
// would bring in a file from elsewhere.
TEST_F(PlayerDataTest, ASaveThatIsNoSmallRegularFileIsMovedAsideUnreadAndTheGameGoesOn)
{
    namespace fs = std::filesystem;
    // Lies beside the storage folder, so emptying that folder between cases leaves it alone. The
    // process id keeps test runs at the same time apart.
    const fs::path outside = fs::path(dir).parent_path() / ("mf-outside-" + std::to_string(::getpid()));
    fs::remove_all(outside);
    fs::create_directories(outside);
    std::ofstream(outside / "target") << ExampleSave;
    struct Case {
        const char* name;
        std::function<void()> plant;
        const char* reason;
    } cases[] = {
        { "fifo", [&] { ASSERT_EQ(::mkfifo(SavePath().c_str(), 0644), 0); }, "not a regular file" },
        { "folder", [&] { fs::create_directories(SavePath() + "/inner"); }, "Is a directory" },
        { "link to a save outside", [&] { fs::create_symlink(outside / "target", SavePath()); }, "it is a link" },
        { "link to /dev/zero", [&] { fs::create_symlink("/dev/zero", SavePath()); }, "it is a link" },
        { "over the size limit",
            [&] {
                std::ofstream big(SavePath(), std::ios::binary);
                big << "{\"level\":7";
                // Seeking past the end before the last byte makes a file just over the limit with
                // only a few bytes really written.
                big.seekp(static_cast<std::streamoff>(engine::kStorageFileLimit) + 100);
                big.put('}');
            },
            "larger than" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerData::Unload();
        for (const auto& e : fs::directory_iterator(dir))
            fs::remove_all(e.path());
        c.plant();
        // symlink_status looks at the link itself, where status would follow it and report the
        // target. The size is taken for regular files only and is 0 for the rest, which skips the
        // size check below.
        const fs::file_status planted = fs::symlink_status(SavePath());
        const auto plantedSize = fs::is_regular_file(planted) ? fs::file_size(SavePath()) : 0;
        engine::LogCapture log;
        // The linked save holds level 3 and the large file level 7, so level 1 shows that neither
        // was used.
        EXPECT_EQ(PlayerData::level(), 1) << "a fresh start";
        EXPECT_TRUE(log.Contains(c.reason));
        // The odd thing is kept as it was, under the damaged-save name, never copied.
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("PlayerData.json.broken-", 0) == 0)
                aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fs::symlink_status(aside[0]).type(), planted.type());
        if (plantedSize) {
            EXPECT_EQ(fs::file_size(aside[0]), plantedSize);
        }
        // Saves to the path the odd file was moved from, so the reload that follows must find an
        // ordinary file there.
        PlayerData::ReceiveGiveUnit();
        PlayerData::Unload();
        EXPECT_TRUE(PlayerData::IsReceiveGiveUnit()) << "saving works again";
        std::string outsideText;
        // Neither moving the link nor the new save may write through to the file it points to.
        EXPECT_TRUE(engine::ReadFile((outside / "target").string(), outsideText));
        EXPECT_EQ(outsideText, ExampleSave);
    }
    fs::remove_all(outside);
}

// A login time in the future would hold back the offline reward until the clock caught up with it.
// It is therefore lowered to the present time, both when loading and during a run.
TEST_F(PlayerDataTest, ALastLoginLaterThanNowIsTakenAsNow)
{
    // A start with the clock ten years ahead stored its time; the clock is right again.
    const int64_t ahead = now + int64_t { 10 } * 365 * 86400;
    PlayerData::GameData future = PlayerData::GetInitData();
    future.lastLoginTime = ahead;
    WriteSave(PlayerData::ToJson(future));
    engine::LogCapture log;
    EXPECT_FALSE(PlayerData::IsExistOfflineReward()) << "no reward for the clock fault";
    EXPECT_EQ(PlayerData::gameData().lastLoginTime, now);
    EXPECT_TRUE(log.Contains("later than now"));
    // Counting starts again from the corrected time, so an hour is enough for the reward.
    now += 3600;
    EXPECT_TRUE(PlayerData::IsExistOfflineReward()) << "an hour later, not ten years";
    // The clock set back within a run is taken the same way.
    PlayerData::ReceiveOfflineReward(1);
    // The claim has just stored the present time, so going back one day puts that login time in
    // the future once more.
    now -= 86400;
    EXPECT_FALSE(PlayerData::IsExistOfflineReward());
    EXPECT_EQ(PlayerData::gameData().lastLoginTime, now);
    now += 3600;
    EXPECT_TRUE(PlayerData::IsExistOfflineReward());
}

TEST_F(PlayerDataTest, ArmyAndUnlocks)
{
    std::map<int32_t, PlayerData::BattleUnit> army;
    // Fills cells 0 to 14 with 1001, 1002 and 1003 in turn, so a cell written to the wrong place
    // shows in the formation text.
    for (int32_t i = 0; i < 15; ++i)
        army[i] = { 1001 + i % 3 };
    army[20] = { 1005 }; // outside the grid: ignored
    PlayerData::OnChangeUnits(army);
    EXPECT_TRUE(PlayerData::IsUnitLimit());
    EXPECT_EQ(
        PlayerData::GetFormationString(), "1001|1002|1003|1001|1002|1003|1001|1002|1003|1001|1002|1003|1001|1002|1003");
    // One free cell is enough to lift the limit. The list keeps its 15 cells, and the removed unit
    // leaves an empty one instead of moving the others up.
    army.erase(7);
    PlayerData::OnChangeUnits(army);
    EXPECT_FALSE(PlayerData::IsUnitLimit());
    EXPECT_EQ(PlayerData::units().size(), 15u);
    EXPECT_FALSE(PlayerData::units()[7].has_value());
    PlayerData::ClearUnit_Debug();
    EXPECT_EQ(PlayerData::GetFormationString(), "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0");

    PlayerData::SetMeleeMaxId(1002);
    ArmsConfig melee3 = *ConfigManager::GetArmsConfig(1003);
    // The question also changes the record: a yes raises the highest id of that kind. The same
    // unit therefore gets a yes once and a no afterwards.
    EXPECT_TRUE(PlayerData::IsUnlockNewUnit(melee3));
    EXPECT_EQ(PlayerData::meleeMaxId(), 1003);
    EXPECT_FALSE(PlayerData::IsUnlockNewUnit(melee3));
    // The highest remote id is still 2001, so an unlock may skip ids in between.
    EXPECT_TRUE(PlayerData::IsUnlockNewUnit(*ConfigManager::GetArmsConfig(2004)));
    EXPECT_EQ(PlayerData::remoteMaxId(), 2004);
    // The id is above both highest ids, so the type, which is neither melee nor remote, is the
    // only ground for the no.
    ArmsConfig odd = melee3;
    odd.Type = 3;
    odd.Id = 9999;
    EXPECT_FALSE(PlayerData::IsUnlockNewUnit(odd));
}

} // namespace
