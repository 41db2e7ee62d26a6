#pragma once
// A copy of the run's log for bug reports: every line the host prints (also
// with --quiet) goes to a file of its own in the state folder,
// $XDG_STATE_HOME/mergefront/ (default ~/.local/state/mergefront/), named
// "mergefront-<UTC time>-<pid>.log". Only the newest five runs are kept:
// older run logs are deleted when a run starts. Each line is flushed as it is
// written, so a crash keeps what came before it.
#include <cstdio>
#include <string>

class RunLog {
public:
    static constexpr int KeptRuns = 5;

    RunLog() = default;
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // $XDG_STATE_HOME/mergefront, else $HOME/.local/state/mergefront; empty
    // when neither is set.
    static std::string DefaultFolder();
    // Creates the folder, opens this run's file and deletes the run logs
    // beyond the newest KeptRuns. False with `error` (the run goes on
    // without a file).
    bool Open(const std::string& folder, std::string& error);
    void Write(const std::string& line);
    const std::string& Path() const { return path; }

private:
    std::FILE* file = nullptr;
    std::string path;
};
