#pragma once
// Where PlayerData reports its analytics events: purchases, battle results
// with level changes, offline rewards. The default forwards to the event
// recorder (AFRecorder); tests install their own through PlayerData.
#include <cstdint>
#include <string>

class PlayerAnalytics {
public:
    virtual ~PlayerAnalytics() = default;
    virtual void OfflineReward(int32_t multiple, const std::string& beforeGold, const std::string& afterGold);
    virtual void BuyUnitByGold(int32_t level, int32_t unitType, const std::string& beforeGold,
        const std::string& afterGold, const std::string& diffGold);
    virtual void Level(int32_t level);
    virtual void Level_N(int32_t level);
    virtual void SummaryReward(
        int32_t level, bool isWin, int32_t multiple, const std::string& beforeGold, const std::string& afterGold);
};
