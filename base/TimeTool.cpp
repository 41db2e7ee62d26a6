/*
 * Derives UTC stamps and dates from one millisecond reading. The other readers go through NowMs,
 * so a clock installed with SetClock moves them all together.
 */
#include "base/TimeTool.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {
std::function<double()>& Clock()
{
    // An empty function means the system clock.
    static std::function<double()> clock;
    return clock;
}
} // namespace

void TimeTool::SetClock(std::function<double()> msSinceEpoch)
{
    Clock() = std::move(msSinceEpoch);
}

double TimeTool::NowMs()
{
    if (Clock())
        return Clock()();
    using namespace std::chrono;
    // Microseconds divided by 1000.0 keep the fraction: 1234567 becomes 1234.567 ms.
    return static_cast<double>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

std::string TimeTool::TimeStamp()
{
    // Rounds to nearest, unlike GetCurTimeStamp, which cuts.
    return std::to_string(static_cast<long long>(std::llround(NowMs())));
}

std::string TimeTool::NowDate()
{
    auto ms = static_cast<long long>(std::floor(NowMs()));
    // Integer division cuts toward zero, so times before 1970 are shifted first: -1 ms gives day
    // -1, 1969-12-31.
    long long days = ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
    std::chrono::sys_days d { std::chrono::days { days } };
    std::chrono::year_month_day ymd { d };
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
        static_cast<unsigned>(ymd.day()));
    return buf;
}

std::int64_t TimeTools::GetCurTimeStamp()
{
    return static_cast<std::int64_t>(std::floor(TimeTool::NowMs() / 1000.0)) - localTime;
}
