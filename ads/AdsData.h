#pragma once
// The ad counters: how many interstitials and rewarded videos were shown and
// closed, over all runs. Class-wide, loaded on first use from
// PersistentDataPath() + AdsPath and written whole after every count.
// Main thread only.
//
// File: one compact JSON object {"sumInterstitialCount":N,"sumRewardCount":M}.
// A missing file (or one holding null) means fresh counts; an unreadable or
// malformed one is reported to the error log and replaced at the next save.
// Each count is read on its own: a whole number 0..2^31-1 (1.0 counts as 1);
// a member of another kind or out of range is 0, with an error naming the
// file and the member.
// A failed write is logged with the path and the reason and noticed once
// (SaveNotice); it never reaches the caller, and the next count writes again.
#include <cstdint>
#include <string>

class AdsData {
public:
    struct AdData {
        std::int32_t sumInterstitialCount = 0;
        std::int32_t sumRewardCount = 0;
    };

    static constexpr const char* AdsPath = "/AdsData.json";

    static AdData& adData();
    // Read and write the counts without saving.
    static std::int32_t& sumInterstitialCount() { return adData().sumInterstitialCount; }
    static std::int32_t& sumRewardCount() { return adData().sumRewardCount; }

    // Add one and save (a failed write keeps the count raised in memory).
    static void AddInterstitialCount();
    static void AddRewardCount();
    static void SaveAds();
    static AdData GetInitAdsData() { return AdData {}; }

    // Forgets the loaded record; the next use loads the file again (tests).
    static void ResetForTests();

private:
    static AdData Load();
};
