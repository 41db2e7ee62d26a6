#pragma once
// The one place that names the analytics events of play and advertising.
// Each operation records exactly one event (name, then key/value pairs in a
// fixed order) through AFTool::SaveAF. The recorder decides nothing but the
// name, the keys and two durations, measured on the real-time clock
// (engine::Time::realtimeSinceStartup, seconds; unaffected by game speed).
//   AFRecorder::I().StartBattle(level, team, "0", enemy, "0");
// Gold amounts are passed as the decimal text of a BigDecimal.
#include "base/Singleton.h"

#include <cstdint>
#include <string>

class AFRecorder : public Singleton<AFRecorder> {
public:
    float enterPrepareTime = 0; // real seconds, when the last prepare phase began
    float startBattleTime = 0; // real seconds, when the last battle began

    void Login();
    void OfflineReward(int32_t multiple, const std::string& beforeGold, const std::string& afterGold);
    void EnterPrepare(int32_t level, const std::string& playerTeam, const std::string& playerTeamPower,
        const std::string& enemyTeam, const std::string& enemyTeamPower);
    void BuyUnitByGold(int32_t level, int32_t unitType, const std::string& beforeGold, const std::string& afterGold,
        const std::string& diffGold);
    void BuyUnitByReward(int32_t level, int32_t unitType);
    void DragUnit(int32_t level, int32_t unitType, int32_t unitGrade);
    void MergeUnit(int32_t level, int32_t unitType, int32_t unitGrade);
    void OpenUnitHandbook(int32_t level);
    void CloseUnitHandbook(int32_t level);
    void OpenSetting(int32_t level);
    void CloseSetting(int32_t level);
    void StartBattle(int32_t level, const std::string& playerTeam, const std::string& playerTeamPower,
        const std::string& enemyTeam, const std::string& enemyTeamPower);
    void FinishBattle(int32_t level, bool isWin);
    void SummaryReward(
        int32_t level, bool isWin, int32_t multiple, const std::string& beforeGold, const std::string& afterGold);
    void ShowInterstitial(bool has);
    void ShowReward(bool has);
    void AdRewardAD(int32_t count);
    void AdRewardAD_N(int32_t count);
    void InsertionADs(int32_t count);
    void InsertionADs_N(int32_t count);
    void Level(int32_t level);
    void Level_N(int32_t level);

private:
    friend class Singleton<AFRecorder>;
    AFRecorder() = default;
    static float Now();
};
