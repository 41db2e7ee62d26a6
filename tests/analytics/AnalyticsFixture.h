/*
 * Gives each test a fixed starting time and a store that it can look at either as files on disk or
 * as loaded events. Tests move nowMs by hand, and code that reads TimeTool sees the new value at
 * its next call. Full, Exists and Names inspect folders without changing them, while Drain empties
 * the store through the AFTool calls.
 */
#pragma once
// A private storage folder, a settable UTC clock and fresh offline services
// for each analytics test.
#include "analytics/AFTool.h"
#include "base/TimeTool.h"
#include "engine/analytics/AttributionService.h"
#include "engine/analytics/ProductAnalyticsService.h"
#include "engine/analytics/SocialService.h"
#include "tests/engine/analytics/TempStorage.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Milliseconds since 1970-01-01 UTC, with no time zone applied. The date gives whole days and the
// time of day is added on top, so hh = 10 adds 10 * 3600 * 1000 = 36,000,000.
inline double UtcMs(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0)
{
    using namespace std::chrono;
    auto date = sys_days { year { y } / month { m } / std::chrono::day { d } };
    return static_cast<double>(duration_cast<milliseconds>(date.time_since_epoch()).count())
        + ((hh * 60 + mm) * 60 + ss) * 1000.0;
}

class AnalyticsFixture : public ::testing::Test {
protected:
    TempStorage storage;
    double nowMs = UtcMs(2026, 12, 23, 10);
    std::shared_ptr<engine::OfflineProductAnalytics> product = std::make_shared<engine::OfflineProductAnalytics>();

    void SetUp() override
    {
        // The lambda reads nowMs through this, so TearDown has to take the clock away before the
        // fixture is destroyed.
        TimeTool::SetClock([this] { return nowMs; });
        product->StartThinkingAnalytics(); // started here: no automatic events in Tracked()
        engine::ProductAnalyticsService::SetCurrent(product);
        engine::AttributionService::SetCurrent(nullptr);
        engine::SocialService::SetCurrent(nullptr);
    }
    void TearDown() override
    {
        TimeTool::SetClock(nullptr);
        engine::ProductAnalyticsService::SetCurrent(nullptr);
        engine::AttributionService::SetCurrent(nullptr);
        engine::SocialService::SetCurrent(nullptr);
    }

    // rel must begin with a slash, as the paths from FindAF do, because it is appended directly to
    // the folder name.
    std::string Full(const std::string& rel) const { return storage.Dir() + rel; }
    bool Exists(const std::string& rel) const { return std::filesystem::exists(Full(rel)); }
    std::vector<std::string> Names(const std::string& rel) const
    {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(Full(rel)))
            out.push_back(e.path().filename().string());
        // directory_iterator promises no order; sorting lets tests compare whole lists.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Takes every waiting event out of the store the way the sender does.
    std::vector<std::map<std::string, std::string>> Drain()
    {
        std::vector<std::map<std::string, std::string>> out;
        for (std::string path = AFTool::FindAF(); !path.empty(); path = AFTool::FindAF()) {
            std::map<std::string, std::string> data;
            if (!AFTool::LoadAF(path, data))
                continue; // set aside by LoadAF
            out.push_back(data);
            AFTool::DeleteAF(path);
            // Ends the loop if deleted events keep coming back, so the test fails on its result
            // instead of hanging.
            if (out.size() > 100000)
                break;
        }
        return out;
    }
    static std::vector<std::string> EventNames(const std::vector<std::map<std::string, std::string>>& events)
    {
        std::vector<std::string> out;
        for (auto& e : events)
            out.push_back(e.at("EventName"));
        return out;
    }
};
