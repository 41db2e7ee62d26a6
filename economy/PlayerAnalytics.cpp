/*
 * Default destination of the player's events: each method hands its arguments unchanged to
 * AFRecorder::I() and keeps no state. The methods are virtual, so a subclass replaces just the
 * events it overrides; the others still reach the recorder.
 */
#include "economy/PlayerAnalytics.h"

#include "analytics/AFRecorder.h"

void PlayerAnalytics::OfflineReward(int32_t multiple, const std::string& beforeGold, const std::string& afterGold)
{
    AFRecorder::I().OfflineReward(multiple, beforeGold, afterGold);
}

void PlayerAnalytics::BuyUnitByGold(int32_t level, int32_t unitType, const std::string& beforeGold,
    const std::string& afterGold, const std::string& diffGold)
{
    AFRecorder::I().BuyUnitByGold(level, unitType, beforeGold, afterGold, diffGold);
}

void PlayerAnalytics::Level(int32_t level)
{
    AFRecorder::I().Level(level);
}

void PlayerAnalytics::Level_N(int32_t level)
{
    AFRecorder::I().Level_N(level);
}

void PlayerAnalytics::SummaryReward(
    int32_t level, bool isWin, int32_t multiple, const std::string& beforeGold, const std::string& afterGold)
{
    AFRecorder::I().SummaryReward(level, isWin, multiple, beforeGold, afterGold);
}
