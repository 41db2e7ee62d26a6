#pragma once
// UTC wall-clock stamps. Gameplay never reads these; they name analytics
// files and drive the offline reward. The clock can be replaced for tests.
#include <cstdint>
#include <functional>
#include <string>

class TimeTool {
public:
    // Current UTC time as whole milliseconds since 1970-01-01, decimal text.
    static std::string TimeStamp();
    // Current UTC date, "yyyy-MM-dd".
    static std::string NowDate();

    // Milliseconds since the epoch (fractional allowed); nullptr restores the
    // system clock.
    static void SetClock(std::function<double()> msSinceEpoch);
    static double NowMs();
};

class TimeTools {
public:
    // The origin of stamps: 1970-01-01 00:00:00 UTC, as seconds since the epoch.
    static constexpr std::int64_t localTime = 0;
    // Current UTC time as whole seconds since 1970-01-01, fraction cut.
    static std::int64_t GetCurTimeStamp();
};
