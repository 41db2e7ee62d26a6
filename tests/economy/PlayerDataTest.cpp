#include "TestTables.h"

#include "economy/PlayerData.h"
#include "economy/core/TimeTool.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

const char* ExampleSave =
    R"({"level":3,"gold":"1520","remoteCount":2,"meleeCount":4,"remoteMaxId":2002,"meleeMaxId":1003,)"
    R"("lastLoginTime":1000000000,"isReceiveFlyDragon":false,"isReceiveGiveUnit":true,"units":[null,null,)"
    R"({"id":1002},null,null,null,null,null,null,null,null,null,null,null,null]})";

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
        events.push_back("SummaryReward " + std::to_string(l) + " " + (w ? "True" : "False") + " " +
            std::to_string(m) + " " + b + " " + a);
    }
};

class PlayerDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::SetLogToStderr(false);
        dir = econtest::FreshStorage("player");
        econtest::UseSourceTables();
        PlayerData::Unload();
        PlayerData::guideProvider = [this] { return guide; };
        TimeTool::SetClock([this] { return double(now) * 1000.0; });
        PlayerData::SetAnalytics(&recorder);
    }
    void TearDown() override
    {
        PlayerData::Unload();
        PlayerData::guideProvider = nullptr;
        TimeTool::SetClock(nullptr);
        PlayerData::SetAnalytics(nullptr);
        ConfigManager::SetTableLoader(nullptr);
        std::filesystem::remove_all(dir);
        engine::SetLogToStderr(true);
    }
    std::string SavePath() const { return dir + "/PlayerData.json"; }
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
        LevelConfig level = PlayerData::levelConfig();
        level.CostFactor = costFactor;
        level.MeleeFreeCount = meleeFree;
        level.RemoteFreeCount = remoteFree;
        level.Reward = reward;
        PlayerData::SetLevelConfig(level);
    }

    std::string dir;
    bool guide = false;
    int64_t now = 2000000000;
    Recorder recorder;
};

TEST_F(PlayerDataTest, FirstStartGivesTheStartingRecordWithoutWriting)
{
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

    struct Case {
        int64_t elapsed;
        bool offered;
    } cases[] = {{0, false}, {3599, false}, {3600, true}, {100000, true}};
    int64_t start = now;
    for (const Case& c : cases) {
        now = start + c.elapsed;
        EXPECT_EQ(PlayerData::IsExistOfflineReward(), c.offered) << c.elapsed;
    }
    guide = true;
    EXPECT_FALSE(PlayerData::IsExistOfflineReward());
}

TEST_F(PlayerDataTest, ExampleSaveLoadsAndSavesBackByteForByte)
{
    WriteSave(ExampleSave);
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
    std::filesystem::remove(SavePath());
    PlayerData::Save();
    EXPECT_EQ(ReadSave(), ExampleSave);
}

TEST_F(PlayerDataTest, DamagedOrIncompleteSaves)
{
    std::string units15 = R"("units":[null,null,{"id":1002},null,null,null,null,null,null,null,null,null,null,null,null])";
    std::string units14 = R"("units":[null,null,{"id":1002},null,null,null,null,null,null,null,null,null,null,null])";
    struct Case {
        std::string text;
        bool starting; // replaced by the starting record
        bool error;    // "解析玩家数据错误" logged
        const char* gold;
    } cases[] = {
        {"{\"level\":5,\"gold\":\"77\"," + units15 + "}", false, false, "77"},
        {"{\"level\":5," + units15 + "}", false, false, "1000"},          // no gold: new-record value
        {"{\"level\":5,\"gold\":\"77\"," + units14 + "}", true, false, "0"}, // 14 cells
        {"{\"level\":5,\"gold\":\"77\"}", true, false, "0"},               // no army
        {"{\"level\":5,\"gold\":\"77\",\"units\":null}", true, false, "0"},
        {"null", true, false, "0"},
        {"", true, true, "0"},
        {"{\"level\":5,", true, true, "0"},
        {"[1,2,3]", true, true, "0"},
        {"{\"level\":\"five\"," + units15 + "}", true, true, "0"},
        {"{\"level\":5,\"isReceiveGiveUnit\":3," + units15 + "}", true, true, "0"},
        {"{\"level\":5,\"units\":[1,2]}", true, true, "0"},
    };
    for (const Case& c : cases) {
        PlayerData::Unload();
        WriteSave(c.text);
        engine::LogCapture log;
        EXPECT_EQ(PlayerData::level(), c.starting ? 1 : 5) << c.text;
        EXPECT_EQ(PlayerData::gold().value, c.gold) << c.text;
        EXPECT_EQ(log.Contains("解析玩家数据错误,重置玩家数据："), c.error) << c.text;
        if (c.starting) {
            EXPECT_EQ(PlayerData::GetFormationString(), "0|0|1001|0|0|0|0|0|0|0|0|0|0|0|0");
        }
        EXPECT_EQ(ReadSave(), c.text) << "the replacement is written only by the next save";
    }
}

TEST_F(PlayerDataTest, InterruptedSaveKeepsThePreviousSave)
{
    PlayerData::AddGold_Debug(BigDecimal("4321"));
    PlayerData::Save();
    std::string good = ReadSave();
    // A crash between writing the temporary file and the rename.
    std::ofstream(SavePath() + ".tmp", std::ios::binary) << "{\"level\":9,\"gold\":\"1";
    PlayerData::Unload();
    EXPECT_EQ(PlayerData::gold().value, "4321");
    // The next save replaces both.
    PlayerData::OnChangeUnits({{0, {1001}}});
    EXPECT_EQ(PlayerData::GetFormationString(), "1001|0|0|0|0|0|0|0|0|0|0|0|0|0|0");
    PlayerData::Unload();
    EXPECT_EQ(PlayerData::GetFormationString(), "1001|0|0|0|0|0|0|0|0|0|0|0|0|0|0");
    EXPECT_FALSE(std::filesystem::exists(SavePath() + ".tmp"));
}

TEST_F(PlayerDataTest, FailedWriteIsReportedAndThrownKeepingTheOldFile)
{
    PlayerData::Save();
    std::string good = ReadSave();
    std::filesystem::create_directories(SavePath() + ".tmp/blocker"); // the temporary file cannot be created
    engine::LogCapture log;
    EXPECT_THROW(PlayerData::ReceiveGiveUnit(), SaveFileError);
    EXPECT_TRUE(log.Contains("Save file cannot be written"));
    EXPECT_EQ(ReadSave(), good);
}

TEST_F(PlayerDataTest, Prices)
{
    struct Case {
        const char* costFactor;
        int32_t count, freeCount;
        bool guide;
        const char* price;
    } cases[] = {
        {"1.5", 0, 1, false, "0"},
        {"1.5", 1, 1, false, "240"},   // 160 x 1.5
        {"1.5", 4, 1, false, "816"},   // (160 + 3 x 128) x 1.5
        {"2", 2, 5, false, "0"},
        {"0.25", 10, 0, false, "360"}, // (160 + 1280) x 0.25
        {"123456789012345678901234567890", 0, 0, false, "19753086241975308624197530862400"},
        {"1.5", 4, 1, true, "2"},
    };
    for (const Case& c : cases) {
        UseLevel(c.costFactor, c.freeCount, c.freeCount);
        PlayerData::SetRemoteCount(c.count);
        PlayerData::SetMeleeCount(c.count);
        guide = c.guide;
        EXPECT_EQ(PlayerData::remotePrice(), BigDecimal(c.price)) << c.costFactor << " " << c.count;
        EXPECT_EQ(PlayerData::meleePrice(), BigDecimal(c.price)) << c.costFactor << " " << c.count;
    }
}

TEST_F(PlayerDataTest, PurchasesChargeCountAndReport)
{
    PlayerData::ChangeLevel_Debug(10);
    UseLevel("1.5", 0, 1);
    PlayerData::AddGold_Debug(BigDecimal("1000"));
    PlayerData::OnBuyRemoteUnit(); // free
    PlayerData::OnBuyRemoteUnit(); // 240
    PlayerData::OnBuyMeleeUnit();  // 240
    EXPECT_EQ(PlayerData::remoteCount(), 2);
    EXPECT_EQ(PlayerData::meleeCount(), 1);
    EXPECT_EQ(PlayerData::gold().value, "520");
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"BuyUnitByGold 10 2 1000 1000 0",
                                   "BuyUnitByGold 10 2 1000 760 240", "BuyUnitByGold 10 1 760 520 240"}));
    // Saved after each purchase.
    EXPECT_NE(ReadSave().find("\"gold\":\"520\""), std::string::npos);

    // Not enough gold: error, gold 0, still counted.
    engine::LogCapture log;
    UseLevel("100", 0, 0);
    PlayerData::OnBuyMeleeUnit();
    EXPECT_TRUE(log.Contains("异常购买"));
    EXPECT_EQ(PlayerData::gold().value, "0");
    EXPECT_EQ(PlayerData::meleeCount(), 2);
    EXPECT_EQ(recorder.events.back(), "BuyUnitByGold 10 1 520 0 28800");
}

TEST_F(PlayerDataTest, TutorialPricesCountsAndNoSaves)
{
    guide = true;
    PlayerData::AddGold_Debug(BigDecimal("10"));
    EXPECT_EQ(PlayerData::remotePrice().value, "2");
    PlayerData::OnBuyRemoteUnit();
    PlayerData::OnBuyMeleeUnit();
    EXPECT_EQ(PlayerData::gold().value, "6");
    EXPECT_EQ(PlayerData::remoteCount(), 0);
    EXPECT_EQ(PlayerData::meleeCount(), 0);
    EXPECT_FALSE(PlayerData::IsExistFlyDragonReward());
    PlayerData::OnCompleteBattle(BigDecimal("1"), BigDecimal("1"));
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
}

TEST_F(PlayerDataTest, GoldGuard)
{
    struct Case {
        const char* value;
        const char* stored;
        bool error;
    } cases[] = {{"1234.99", "1234", false}, {"0.5", "0", false}, {"-5", "0", true}, {"-0.01", "0", true},
        {"123456789012345678901234567890.9", "123456789012345678901234567890", false}};
    for (const Case& c : cases) {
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

TEST_F(PlayerDataTest, BattleResults)
{
    PlayerData::ChangeLevel_Debug(4);
    UseLevel("1", 0, 0, "1001");
    PlayerData::SetIsReceiveFlyDragon(true);
    PlayerData::SetIsReceiveGiveUnit(true);
    PlayerData::SetGold(BigDecimal("100"));

    BigDecimal paid = PlayerData::OnCompleteBattle(BigDecimal("0.5"), BigDecimal("3"));
    EXPECT_EQ(paid, BigDecimal("1501.5"));
    EXPECT_EQ(PlayerData::gold().value, "1601");
    EXPECT_EQ(PlayerData::level(), 4);
    EXPECT_TRUE(PlayerData::IsReceiveFlyDragon());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"SummaryReward 4 False 3 100 1601"}));

    recorder.events.clear();
    UseLevel("1", 0, 0, "1001");
    PlayerData::OnCompleteBattle(BigDecimal("1"), BigDecimal("1"));
    EXPECT_EQ(PlayerData::level(), 5);
    EXPECT_EQ(PlayerData::levelConfig().Id, 5);
    EXPECT_FALSE(PlayerData::IsReceiveFlyDragon());
    EXPECT_FALSE(PlayerData::IsReceiveGiveUnit());
    EXPECT_EQ(recorder.events,
        (std::vector<std::string>{"Level 5", "Level_N 5", "SummaryReward 4 True 1 1601 2602"}));
    EXPECT_NE(ReadSave().find("\"level\":5"), std::string::npos);
}

TEST_F(PlayerDataTest, LevelChangeReloadsConfigAndEnemyHp)
{
    struct Case {
        int32_t level, configId;
    } cases[] = {{1, 1}, {1000, 1000}, {1001, 901}, {1250, 950}};
    for (const Case& c : cases) {
        PlayerData::SetLevel(c.level);
        EXPECT_EQ(PlayerData::levelConfig().Id, c.configId);
        BigDecimal sum("0");
        for (const auto& e : ConfigManager::GetLevelConfig(c.configId).GetUnitConfigs())
            sum = sum + BigDecimal(ConfigManager::GetArmsConfig(e.Id)->Hp);
        EXPECT_EQ(PlayerData::levelSumHp(), sum) << c.level;
    }
    PlayerData::SetLevel(1);
    // Level 1: one 1002 with 228 Hp.
    EXPECT_EQ(PlayerData::GetRewardByDamage(BigDecimal("57")), BigDecimal::Multiply("0.25", PlayerData::levelReward().value));
    PlayerData::SetLevelSumHp(BigDecimal("0"));
    EXPECT_EQ(PlayerData::GetRewardByDamage(BigDecimal("57")).value, "0");
}

TEST_F(PlayerDataTest, OfflineDragonAndGift)
{
    PlayerData::ChangeLevel_Debug(20);
    UseLevel("1", 0, 0, "500");
    PlayerData::SetRemoteCount(3); // 544
    PlayerData::SetMeleeCount(1);  // 288
    PlayerData::SetGold(BigDecimal("287"));
    EXPECT_TRUE(PlayerData::IsExistFlyDragonReward());
    PlayerData::SetGold(BigDecimal("288"));
    EXPECT_FALSE(PlayerData::IsExistFlyDragonReward()) << "affords the melee unit";
    PlayerData::SetGold(BigDecimal("10"));
    EXPECT_EQ(PlayerData::FlyDragonReward().value, "544");
    PlayerData::ReceiveFlyDragonReward();
    EXPECT_EQ(PlayerData::gold().value, "554");
    EXPECT_TRUE(PlayerData::IsReceiveFlyDragon());
    PlayerData::SetGold(BigDecimal("0"));
    EXPECT_FALSE(PlayerData::IsExistFlyDragonReward()) << "once per level";

    now += 7200;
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

TEST_F(PlayerDataTest, ArmyAndUnlocks)
{
    std::map<int32_t, PlayerData::BattleUnit> army;
    for (int32_t i = 0; i < 15; ++i)
        army[i] = {1001 + i % 3};
    army[20] = {1005}; // outside the grid: ignored
    PlayerData::OnChangeUnits(army);
    EXPECT_TRUE(PlayerData::IsUnitLimit());
    EXPECT_EQ(PlayerData::GetFormationString(), "1001|1002|1003|1001|1002|1003|1001|1002|1003|1001|1002|1003|1001|1002|1003");
    army.erase(7);
    PlayerData::OnChangeUnits(army);
    EXPECT_FALSE(PlayerData::IsUnitLimit());
    EXPECT_EQ(PlayerData::units().size(), 15u);
    EXPECT_FALSE(PlayerData::units()[7].has_value());
    PlayerData::ClearUnit_Debug();
    EXPECT_EQ(PlayerData::GetFormationString(), "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0");

    PlayerData::SetMeleeMaxId(1002);
    ArmsConfig melee3 = *ConfigManager::GetArmsConfig(1003);
    EXPECT_TRUE(PlayerData::IsUnlockNewUnit(melee3));
    EXPECT_EQ(PlayerData::meleeMaxId(), 1003);
    EXPECT_FALSE(PlayerData::IsUnlockNewUnit(melee3));
    EXPECT_TRUE(PlayerData::IsUnlockNewUnit(*ConfigManager::GetArmsConfig(2004)));
    EXPECT_EQ(PlayerData::remoteMaxId(), 2004);
    ArmsConfig odd = melee3;
    odd.Type = 3;
    odd.Id = 9999;
    EXPECT_FALSE(PlayerData::IsUnlockNewUnit(odd));
}

} // namespace
