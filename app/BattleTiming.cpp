/*
 * Measures what battle frames cost in wall, thread CPU and process CPU seconds. Begin and End
 * bracket a frame and add its cost to running totals; EndBattle cuts the share since the previous
 * battle out of those totals, so it must follow the End of the battle's last frame. Lines formats
 * both.
 */
#include "app/BattleTiming.h"

#include "battle/BattleLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {
double Clock(clockid_t id)
{
    timespec t {};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string Figures(long long frames, double wall, double cpu, double process)
{
    char text[160];
    std::snprintf(text, sizeof text, "frames %lld wall %.6f cpu %.6f process %.6f", frames, wall, cpu, process);
    return text;
}
} // namespace

BattleTiming::Sample BattleTiming::Now()
{
    Sample s;
    // A steady clock, so changes to the system time cannot distort a difference.
    s.wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    s.threadCpu = Clock(CLOCK_THREAD_CPUTIME_ID);
    s.processCpu = Clock(CLOCK_PROCESS_CPUTIME_ID);
    return s;
}

void BattleTiming::Begin()
{
    inFrame = true;
    started = Now();
}

void BattleTiming::End()
{
    // An End without a Begin would measure from a stale start, so it adds nothing.
    if (!inFrame)
        return;
    inFrame = false;
    const Sample now = Now();
    ++frames;
    wall += now.wall - started.wall;
    threadCpu += now.threadCpu - started.threadCpu;
    processCpu += now.processCpu - started.processCpu;
}

void BattleTiming::EndBattle(const std::string& code, uint64_t hash)
{
    // With 500 frames in total and 300 at the last cut, this battle gets 200.
    battles.push_back({ code, hash, frames - framesAtLastBattle, wall - wallAtLast, threadCpu - threadCpuAtLast,
        processCpu - processCpuAtLast });
    framesAtLastBattle = frames;
    wallAtLast = wall;
    threadCpuAtLast = threadCpu;
    processCpuAtLast = processCpu;
}

std::vector<std::string> BattleTiming::Lines() const
{
    std::vector<std::string> lines;
    for (const Battle& b : battles)
        lines.push_back("battle timing: code " + (b.code.empty() ? std::string("none") : b.code) + " hash "
            + BattleLog::HashText(b.hash) + " " + Figures(b.frames, b.wall, b.threadCpu, b.processCpu));
    // The total also covers frames timed since the last EndBattle, so it can exceed the sum of the
    // battle lines.
    lines.push_back("battle timing: total battles " + std::to_string(battles.size()) + " "
        + Figures(frames, wall, threadCpu, processCpu));
    return lines;
}
