/*
 * Checks how level and unit tables given as JSON text become records, and what is logged when the
 * text, a value or a look-up is wrong. Some tests install named tables and go through the
 * look-ups, which load from them; others pass text straight to ReadConfig and inspect the list it
 * fills. Messages are part of the expected result, so a LogCapture is created before the call
 * under test. The installed tables are static state shared by all tests, and the fixture gives
 * them up after each one.
 */
#include "economy/ConfigManager.h"

#include "TestTables.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

// Builds a table of records that differ only in Id, with first and last both included. If first is
// greater than last, the result is an empty array.
std::string Levels(int first, int last)
{
    std::string s = "[";
    for (int i = first; i <= last; ++i) {
        if (i > first)
            s += ",";
        s += "{\"Id\":" + std::to_string(i)
            + ",\"Formation\":\"0|0|1001\",\"CostFactor\":\"1\",\"MeleeFreeCount\":0,"
              "\"RemoteFreeCount\":0,\"Reward\":\"10\",\"Scene\":\"S\",\"SmallIcon\":\"a\",\"BigIcon\":\"b\","
              "\"UnitLevel\":1,\"UnitCount\":1,\"FreeWarrior\":0,\"FreeUnitCount\":0}";
    }
    return s + "]";
}

class ConfigManagerTest : public ::testing::Test {
protected:
    // Many tests provoke errors on purpose and read them through LogCapture, so stderr stays quiet
    // until TearDown turns it on again.
    void SetUp() override { engine::SetLogToStderr(false); }
    void TearDown() override
    {
        ConfigManager::SetTableLoader(nullptr);
        engine::SetLogToStderr(true);
    }
};

// Numbers up to 1000 map to themselves, and higher ones cycle through 901 to 1000 as 901 + (n -
// 1001) % 100. For 1250 that is 249 % 100 = 49, giving 950. The largest int32 gives 947, so the
// calculation must not add to the number before reducing it.
TEST_F(ConfigManagerTest, LevelNumberMapping)
{
    struct Case {
        int32_t number, mapped;
    } cases[] = { { 1, 1 }, { 999, 999 }, { 1000, 1000 }, { 1001, 901 }, { 1099, 999 }, { 1100, 1000 }, { 1101, 901 },
        { 1250, 950 }, { 2000, 1000 }, { 2147483647, 947 } };
    econtest::UseSourceTables();
    for (const Case& c : cases) {
        EXPECT_EQ(ConfigManager::ClampLevel(c.number), c.mapped) << c.number;
        EXPECT_EQ(ConfigManager::GetLevelConfig(c.number).Id, c.mapped) << c.number;
    }
}

// A number without a record falls back to the last record and logs an error. The 1000 passes the
// level mapping unchanged, but this table ends at 5, so it takes the same fallback.
TEST_F(ConfigManagerTest, UnknownLevelGivesLastRecordWithError)
{
    econtest::UseTables({ { "level.json", Levels(1, 5) }, { "arms.json", "[]" } });
    for (int32_t number : { 0, -3, 6, 1000 }) {
        engine::LogCapture log;
        EXPECT_EQ(ConfigManager::GetLevelConfig(number).Id, 5) << number;
        EXPECT_TRUE(log.Contains("找不到该关卡")) << number;
    }
    engine::LogCapture log;
    EXPECT_EQ(ConfigManager::GetLevelConfig(3).Id, 3);
    EXPECT_FALSE(log.Contains("找不到该关卡"));
}

// Here there is no last record to fall back on. The look-up returns a reference, so it still has
// to supply a record: Id 0 and no units.
TEST_F(ConfigManagerTest, EmptyLevelTableGivesEmptyRecord)
{
    econtest::UseTables({ { "level.json", "[]" }, { "arms.json", "[]" } });
    engine::LogCapture log;
    const LevelConfig& level = ConfigManager::GetLevelConfig(1);
    EXPECT_EQ(level.Id, 0);
    EXPECT_TRUE(level.GetUnitConfigs().empty());
    EXPECT_TRUE(log.Contains("找不到该关卡"));
}

// The position between the bars is the slot and 0 leaves it empty, so "0|0|1001|0|2003" gives slot
// 2 with 1001 and slot 4 with 2003. Spaces around a number are ignored. One bad piece discards the
// whole list, including the good pieces before it.
TEST_F(ConfigManagerTest, FormationParsing)
{
    struct Case {
        const char* formation;
        std::vector<LevelConfig::UnitConfig> expected;
        bool error;
    } cases[] = {
        { "0|0|1001|0|2003", { { 2, 1001 }, { 4, 2003 } }, false }, { "1001", { { 0, 1001 } }, false },
        { " 1002 |0| 2001", { { 0, 1002 }, { 2, 2001 } }, false }, { "0|0|0", {}, false },
        { "1001||1002", {}, true }, // empty piece: no partial list
        { "1001|1002|", {}, true }, // trailing bar
        { "1001|x|1002", {}, true }, { "1001|99999999999", {}, true }, { "", {}, true }, // absent or empty formation
    };
    for (const Case& c : cases) {
        // A new record for each case, because the parsed list is kept inside the record.
        LevelConfig level;
        level.Id = 7;
        level.Formation = c.formation;
        engine::LogCapture log;
        EXPECT_EQ(level.GetUnitConfigs(), c.expected) << c.formation;
        bool error = false;
        for (const auto& line : log.Lines())
            error |= line.type == engine::LogType::Error && line.message.find("Level 7") != std::string::npos
                && line.message.find(c.formation) != std::string::npos;
        EXPECT_EQ(error, c.error) << c.formation;
        // Built once and kept.
        level.Formation = "1005";
        // This holds for the failed cases too: their empty list is kept, and the valid "1005" is
        // not parsed in its place.
        EXPECT_EQ(level.GetUnitConfigs(), c.expected) << c.formation;
    }
}

TEST_F(ConfigManagerTest, ReaderConvertsByPropertyKind)
{
    // Integer: "" and null -> 0 silently; numeric strings accepted.
    // Text: numbers become their text. Float: numbers or numeric strings.
    std::string table = R"([{"Id":"2003","Type":null,"Prefab":1.5,"Hp":"","Atk":7,"AtkSound":12,
        "HitSound":null,"DeathSound":"d","ShootSound":"","ShootHitSound":"","ProjectilePrefab":"p",
        "MoveSpeed":"2.5","ObsRadius":0,"AtkRange":3,"UIHeight":1.25,"Name":"N","Icon":"I","LockIcon":"L",
        "Unknown":true}])";
    std::vector<ArmsConfig> list;
    engine::LogCapture log;
    ConfigManager::ReadConfig(table, list);
    ASSERT_EQ(list.size(), 1u);
    const ArmsConfig& a = list[0];
    EXPECT_EQ(a.Id, 2003);
    EXPECT_EQ(a.Type, 0);
    EXPECT_EQ(a.Prefab, "1.5");
    EXPECT_EQ(a.Hp, 0);
    EXPECT_EQ(a.Atk, 7);
    EXPECT_EQ(a.AtkSound, "12");
    EXPECT_EQ(a.HitSound, "");
    EXPECT_FLOAT_EQ(a.MoveSpeed, 2.5f);
    EXPECT_FLOAT_EQ(a.AtkRange, 3.f);
    EXPECT_FLOAT_EQ(a.UIHeight, 1.25f);
    EXPECT_EQ(a.LockIcon, "L");
    // The unknown key, the nulls and the empty strings all pass without a message. The front()
    // call runs only when the check fails, and then there is a line to show.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().message;
}

// A value that does not fit an integer field costs only that field. The record stays, UnitLevel
// keeps 0, and one error names the record type, the key and the table. The 3000000000 is a whole
// number but lies above the int32 limit of 2147483647.
TEST_F(ConfigManagerTest, ReaderReportsBadValuesAndMissingKeys)
{
    struct Case {
        const char* value;
    } bad[] = { { "\"abc\"" }, { "1.5" }, { "true" }, { "[1]" }, { "{}" }, { "3000000000" }, { "\"1.5\"" } };
    for (const Case& c : bad) {
        std::vector<LevelConfig> list;
        engine::LogCapture log;
        ConfigManager::ReadConfig(std::string("[{\"Id\":4,\"UnitLevel\":") + c.value + "}]", list, "level.json");
        ASSERT_EQ(list.size(), 1u) << c.value;
        EXPECT_EQ(list[0].Id, 4);
        EXPECT_EQ(list[0].UnitLevel, 0) << c.value;
        int errors = 0;
        bool named = false;
        for (const auto& line : log.Lines()) {
            if (line.type != engine::LogType::Error)
                continue;
            ++errors;
            named |= line.message.find("LevelConfig") != std::string::npos
                && line.message.find("UnitLevel") != std::string::npos
                && line.message.find("level.json") != std::string::npos;
        }
        EXPECT_EQ(errors, 1) << c.value;
        EXPECT_TRUE(named) << c.value;
        // The missing keys of the record come as one debug message naming each key.
        int debugWithMissing = 0;
        for (const auto& line : log.Lines())
            if (line.type == engine::LogType::Log && line.message.find("\"FreeUnitCount\"") != std::string::npos
                && line.message.find("\"Formation\"") != std::string::npos)
                ++debugWithMissing;
        EXPECT_EQ(debugWithMissing, 1) << c.value;
    }
}

// Reading stops at the first element that is not an object. In the third table the 7 ends it, so
// Ids 1 and 2 are kept and the valid record with Id 3 is never reached.
TEST_F(ConfigManagerTest, ReaderStopsOnBadTableKeepingEarlierRecords)
{
    struct Case {
        const char* table;
        size_t kept;
    } cases[] = { { "{\"Id\":1}", 0 }, { "not json", 0 }, { "[{\"Id\":1},{\"Id\":2},7,{\"Id\":3}]", 2 }, { "[", 0 } };
    for (const Case& c : cases) {
        // Starts with three records so that a kept count of 0 proves the reader empties the list
        // even when the table fails.
        std::vector<ArmsConfig> list(3);
        engine::LogCapture log;
        ConfigManager::ReadConfig(c.table, list, "arms.json");
        EXPECT_EQ(list.size(), c.kept) << c.table;
        int errors = 0;
        bool withText = false;
        for (const auto& line : log.Lines()) {
            if (line.type == engine::LogType::Error) {
                ++errors;
                withText |= line.message.find(c.table) != std::string::npos;
            }
        }
        EXPECT_EQ(errors, 2) << c.table;
        EXPECT_TRUE(withText) << c.table;
    }
}

// A message must stay short however large the table is, and must still name the table. The deeply
// nested case also requires the reader to get through 100000 open brackets without exhausting the
// stack.
TEST_F(ConfigManagerTest, BrokenLargeOrDeepTablesAreQuotedByExcerptOnly)
{
    const std::string big = Levels(1, 1500); // about 360 KB
    ASSERT_GT(big.size(), 300000u);
    const std::string cases[] = {
        big.substr(0, big.size() - 1), // cut: not valid JSON
        "{\"rows\": " + big + "}", // not an array
        big.substr(0, big.size() - 1) + ",7]", // a bad element at the end
        std::string(100000, '[') + std::string(100000, ']'), // nested far too deep
        "[{\"Id\": 1e400}]", // beyond a double
    };
    for (const std::string& table : cases) {
        std::vector<LevelConfig> list;
        engine::LogCapture log;
        ConfigManager::ReadConfig(table, list, "level.json");
        bool named = false;
        for (const auto& line : log.Lines()) {
            // The limit applies to every captured line, not just to the errors.
            EXPECT_LT(line.message.size(), 400u) << line.message.substr(0, 200);
            named |= line.type == engine::LogType::Error && line.message.find("level.json") != std::string::npos;
        }
        EXPECT_TRUE(named) << table.substr(0, 40);
    }
}

// An unknown unit Id gives null, unlike an unknown level, which falls back to the last record.
// Callers therefore have to test the result.
TEST_F(ConfigManagerTest, LookUpsByIdAndType)
{
    econtest::UseSourceTables();
    const ArmsConfig* unit = ConfigManager::GetArmsConfig(2003);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->Type, 2);
    EXPECT_EQ(ConfigManager::GetArmsConfig(3001), nullptr);
    EXPECT_EQ(ConfigManager::GetArmsConfig(1000), nullptr);

    auto ranged = ConfigManager::GetArmsConfigs(2);
    // Must be a reference: the pointers collected below are compared with those in ranged, and
    // pointers into a copy would never match.
    const auto& all = ConfigManager::GetArmsConfigs();
    std::vector<const ArmsConfig*> expected;
    for (const ArmsConfig& a : all)
        if (a.Type == 2)
            expected.push_back(&a);
    EXPECT_EQ(ranged, expected);
    // The two sizes add up to the whole table, so no record has a type outside these two.
    EXPECT_EQ(ConfigManager::GetArmsConfigs(ArmsType::Melee).size() + ranged.size(), all.size());
    EXPECT_TRUE(ConfigManager::GetArmsConfigs(3).empty());
    EXPECT_EQ(ConfigManager::GetLevelConfigs().size(), 1000u);
    EXPECT_EQ(ConfigManager::GetLevelConfig(1).GetReward().value, ConfigManager::GetLevelConfig(1).Reward);
}

// Loading already parses every formation, so a broken one is reported before anyone asks for its
// units. An absent formation, as in level 3, counts as broken.
TEST_F(ConfigManagerTest, LoadingReportsEveryBrokenFormationOnce)
{
    std::string levels = R"([{"Id":1,"Formation":"1001||2"},{"Id":2,"Formation":"1001"},{"Id":3}])";
    econtest::UseTables({ { "level.json", levels }, { "arms.json", "[]" } });
    engine::LogCapture log;
    ConfigManager::GetLevelConfigs();
    EXPECT_EQ(log.Count("Level 1: formation"), 1);
    EXPECT_EQ(log.Count("Level 3: formation"), 1);
    EXPECT_EQ(log.Count("Level 2: formation"), 0);
    // Asking for the units afterwards uses the kept result, so the count of messages stays at 1.
    ConfigManager::GetLevelConfig(1).GetUnitConfigs();
    EXPECT_EQ(log.Count("Level 1: formation"), 1);
}

// Only the level table is supplied. The missing one reads as empty and does not keep the other
// from loading.
TEST_F(ConfigManagerTest, MissingTableLeavesItEmpty)
{
    econtest::UseTables({ { "level.json", Levels(1, 2) } });
    engine::LogCapture log;
    EXPECT_TRUE(ConfigManager::GetArmsConfigs().empty());
    EXPECT_EQ(ConfigManager::GetLevelConfigs().size(), 2u);
}

} // namespace
