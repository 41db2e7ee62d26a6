#pragma once
// Starts a program as a child process, reads its whole standard output and
// reaps it, timing the process from the spawn to the reaped exit. Shared by
// the benchmarks that measure whole processes; needs nothing of the game.
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

struct TimedChild {
    int code = -1; // exit code; -1 when it did not start or did not exit normally
    long long startNs = 0; // steady clock at the spawn, nanoseconds since its epoch
    double wallMs = 0; // spawn to reaped exit
    double cpuMs = 0; // user + system time of the child
    std::string out; // everything the child wrote to its standard output

    bool Ok() const { return code == 0; }

    // Starts `args` (args[0] is the program's path) with `env` ("NAME=value")
    // set on top of this process's environment. With `dropStderr` the child's
    // standard error goes to /dev/null, otherwise to this process's.
    static TimedChild Run(
        const std::vector<std::string>& args, const std::vector<std::string>& env = {}, bool dropStderr = false)
    {
        using Clock = std::chrono::steady_clock;
        TimedChild r;
        int out[2];
        if (pipe(out) != 0)
            return r;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        if (dropStderr)
            posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            bool replaced = false;
            for (const std::string& mine : env)
                replaced = replaced || kv.substr(0, kv.find('=') + 1) == mine.substr(0, mine.find('=') + 1);
            if (!replaced)
                envText.push_back(kv);
        }
        envText.insert(envText.end(), env.begin(), env.end());
        std::vector<char*> argv, envp;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (auto& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        const Clock::time_point start = Clock::now();
        r.startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
        int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            return r;
        }
        char buf[65536];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0)
            r.out.append(buf, static_cast<size_t>(n));
        close(out[0]);
        int status = 0;
        rusage usage {};
        wait4(pid, &status, 0, &usage);
        r.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        r.cpuMs = (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3
            + (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) * 1e-3;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
};
