/*
 * Turns moments of play and advertising into named events for AFTool::SaveAF, which stores each
 * one for delivery and also passes it to TATools::Track. The methods share only two start times:
 * EnterPrepare sets the one StartBattle subtracts, and StartBattle sets the one FinishBattle
 * subtracts, so they must run in that order. SaveAF's result is dropped, so a caller never learns
 * that an event could not be stored.
 */
#include "analytics/AFRecorder.h"

#include "analytics/AFTool.h"
#include "engine/core/Time.h"

float AFRecorder::Now()
{
    return static_cast<float>(engine::Time::realtimeSinceStartup);
}

void AFRecorder::Login()
{
    AFTool::SaveAF("Login", {});
}

void AFRecorder::OfflineReward(int32_t multiple, const std::string& beforeGold, const std::string& afterGold)
{
    // SaveAF reads this list in pairs, so each key must be followed directly by its value. An odd
    // count trips its assert; with asserts off, the last item is dropped.
    AFTool::SaveAF("OfflineReward", { "Multiple", multiple, "BeforeGold", beforeGold, "AfterGold", afterGold });
}

void AFRecorder::EnterPrepare(int32_t level, const std::string& playerTeam, const std::string& playerTeamPower,
    const std::string& enemyTeam, const std::string& enemyTeamPower)
{
    // Taken before the event is saved, so the file work in SaveAF counts towards the prepare time.
    enterPrepareTime = Now();
    AFTool::SaveAF("EnterPrepare",
        { "Level", level, "PlayerTeam", playerTeam, "PlayerTeamPower", playerTeamPower, "EnemyTeam", enemyTeam,
            "EnemyTeamPower", enemyTeamPower });
}

void AFRecorder::BuyUnitByGold(int32_t level, int32_t unitType, const std::string& beforeGold,
    const std::string& afterGold, const std::string& diffGold)
{
    AFTool::SaveAF("BuyUnitByGold",
        { "Level", level, "UnitType", unitType, "BeforeGold", beforeGold, "AfterGold", afterGold, "diffGold",
            diffGold });
}

void AFRecorder::BuyUnitByReward(int32_t level, int32_t unitType)
{
    AFTool::SaveAF("BuyUnitByReward", { "Level", level, "UnitType", unitType });
}

void AFRecorder::DragUnit(int32_t level, int32_t unitType, int32_t unitGrade)
{
    AFTool::SaveAF("DragUnit", { "Level", level, "UnitType", unitType, "UnitGrade", unitGrade });
}

void AFRecorder::MergeUnit(int32_t level, int32_t unitType, int32_t unitGrade)
{
    AFTool::SaveAF("MergeUnit", { "Level", level, "UnitType", unitType, "UnitGrade", unitGrade });
}

void AFRecorder::OpenUnitHandbook(int32_t level)
{
    AFTool::SaveAF("OpenUnitHandbook", { "Level", level });
}
void AFRecorder::CloseUnitHandbook(int32_t level)
{
    AFTool::SaveAF("CloseUnitHandbook", { "Level", level });
}
void AFRecorder::OpenSetting(int32_t level)
{
    AFTool::SaveAF("OpenSetting", { "Level", level });
}
void AFRecorder::CloseSetting(int32_t level)
{
    AFTool::SaveAF("CloseSetting", { "Level", level });
}

void AFRecorder::StartBattle(int32_t level, const std::string& playerTeam, const std::string& playerTeamPower,
    const std::string& enemyTeam, const std::string& enemyTeamPower)
{
    startBattleTime = Now();
    // One clock reading ends the prepare phase and starts the battle, leaving no gap: entered at
    // 100.0 and started at 112.5 gives 12.5. With no EnterPrepare before it, the start is still 0
    // and the result is the whole clock reading.
    float prepareDuration = startBattleTime - enterPrepareTime;
    AFTool::SaveAF("StartBattle",
        { "Level", level, "PrepareDuration", prepareDuration, "PlayerTeam", playerTeam, "PlayerTeamPower",
            playerTeamPower, "EnemyTeam", enemyTeam, "EnemyTeamPower", enemyTeamPower });
}

void AFRecorder::FinishBattle(int32_t level, bool isWin)
{
    // The start time is not cleared, so a second call without a new StartBattle measures from the
    // same start.
    float battleDuration = Now() - startBattleTime;
    AFTool::SaveAF("FinishBattle", { "Level", level, "BattleDuration", battleDuration, "IsWin", isWin });
}

void AFRecorder::SummaryReward(
    int32_t level, bool isWin, int32_t multiple, const std::string& beforeGold, const std::string& afterGold)
{
    AFTool::SaveAF("SummaryReward",
        { "Level", level, "IsWin", isWin, "Multiple", multiple, "BeforeGold", beforeGold, "AfterGold", afterGold });
}

void AFRecorder::ShowInterstitial(bool has)
{
    AFTool::SaveAF("ShowInterstitial", { "Has", has });
}
void AFRecorder::ShowReward(bool has)
{
    AFTool::SaveAF("ShowReward", { "Has", has });
}

void AFRecorder::AdRewardAD(int32_t)
{
    AFTool::SaveAF("af_AdRewardAD", {});
}
void AFRecorder::AdRewardAD_N(int32_t count)
{
    // The count becomes part of the event name, so 3 records "af_AdRewardAD_3" with no pairs, and
    // each count is an event of its own.
    AFTool::SaveAF("af_AdRewardAD_" + std::to_string(count), {});
}
void AFRecorder::InsertionADs(int32_t)
{
    AFTool::SaveAF("af_InsertionADs", {});
}
void AFRecorder::InsertionADs_N(int32_t count)
{
    AFTool::SaveAF("af_InsertionADs_" + std::to_string(count), {});
}
void AFRecorder::Level(int32_t)
{
    // The level is ignored here; only Level_N records it, in the name.
    AFTool::SaveAF("af_Level", {});
}
void AFRecorder::Level_N(int32_t level)
{
    AFTool::SaveAF("af_Level_" + std::to_string(level), {});
}
