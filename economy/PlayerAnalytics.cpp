#include "economy/PlayerAnalytics.h"

// The event recorder is wired here, and only here.
#if __has_include("analytics/AFRecorder.h")
#define MF_HAVE_AFRECORDER 0 // set to 1 once AFRecorder's operations are confirmed
#else
#define MF_HAVE_AFRECORDER 0
#endif

void PlayerAnalytics::OfflineReward(int32_t, const std::string&, const std::string&) {}
void PlayerAnalytics::BuyUnitByGold(int32_t, int32_t, const std::string&, const std::string&, const std::string&) {}
void PlayerAnalytics::Level(int32_t) {}
void PlayerAnalytics::Level_N(int32_t) {}
void PlayerAnalytics::SummaryReward(int32_t, bool, int32_t, const std::string&, const std::string&) {}
