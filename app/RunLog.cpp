/*
 * Gives one run its own log file. DefaultFolder picks a folder from the environment, Open creates
 * it, starts the file and prunes older logs, and Write appends lines. The FILE pointer is the
 * shared state: while it is null Write does nothing, so callers may keep writing after a failed
 * Open.
 */
#include "app/RunLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

RunLog::~RunLog()
{
    if (file)
        std::fclose(file);
}

std::string RunLog::DefaultFolder()
{
    // A relative XDG_STATE_HOME is skipped as if unset, and HOME decides.
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/mergefront";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/state/mergefront";
    return {};
}

bool RunLog::Open(const std::string& folder, std::string& error)
{
    if (folder.empty()) {
        error = "neither XDG_STATE_HOME nor HOME is set";
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create '" + folder + "': " + ec.message();
        return false;
    }
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    // The process id keeps two runs started in the same second apart; mode "w" would empty a file
    // of the same name.
    path = folder + "/mergefront-" + stamp + "-" + std::to_string(::getpid()) + ".log";
    file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        path.clear();
        return false;
    }
    // The names sort by their UTC time: everything before the newest
    // KeptRuns goes (this run's file is one of them).
    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && name.rfind("mergefront-", 0) == 0 && name.size() > 4
            && name.compare(name.size() - 4, 4, ".log") == 0)
            logs.push_back(entry.path());
    }
    std::sort(logs.begin(), logs.end());
    // With seven logs and KeptRuns 5, indices 0 and 1 go. The path check spares this run's file
    // when a clock set back sorts it among the oldest.
    for (std::size_t i = 0; i + KeptRuns < logs.size(); ++i)
        if (logs[i] != fs::path(path))
            fs::remove(logs[i], ec);
    return true;
}

void RunLog::Write(const std::string& line)
{
    if (!file)
        return;
    std::fputs(line.c_str(), file);
    std::fputc('\n', file);
    std::fflush(file);
}
