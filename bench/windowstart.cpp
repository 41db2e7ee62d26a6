// The windowed start against its yardstick: the whole process of
// `mergefront --frames 2 --quiet` (frame 2 is the first that can answer a
// tap made on seeing frame 1) divided by the whole process of
// bench_glreference (an SDL window with a GL 3.3 context of the same size,
// one shader pair, a clear, a read-back and one swap). Run it under one X
// server, e.g. xvfb-run -a -s "-screen 0 1280x1024x24".
//
//   bench_windowstart [--runs=N] [--game=PATH] [--reference=PATH] [--cache=on|off|both]
//
// Each round starts the reference and the game once in each shader-cache
// state, one after the other (the order turns every round), so a load change
// on a shared machine falls on both sides of a ratio; every ratio pairs the
// two processes of one round. Times are from the spawn to the reaped exit.
// Mesa's shader cache is controlled: "on" is a cache folder of this run,
// warmed by discarded starts of each program until it stops growing; "off" sets
// MESA_SHADER_CACHE_DISABLE=true (a first launch). The game gets a storage
// and a state folder of its own (a returning player: the warm-up start made
// its save), so the user's files are never touched.
// Prints min, median and max of each side and of the paired ratios, the
// game's own "first frame after" figure, and the load average before and
// after. Goal: ratio <= 1.6 (median).
#include "TimedChild.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    bool ok = false;
    double wallMs = 0;
    double cpuMs = 0; // user + system of the child
    double firstFrameMs = -1; // the game's own print, from its start
};

// Starts `args` with `env` added to this process's environment; stdout is
// read (for the game's first-frame line), stderr goes to /dev/null.
Run Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    TimedChild child = TimedChild::Run(args, env, true);
    Run r;
    r.ok = child.Ok();
    r.wallMs = child.wallMs;
    r.cpuMs = child.cpuMs;
    const char* tag = "mergefront: first frame after ";
    if (size_t at = child.out.find(tag); at != std::string::npos)
        r.firstFrameMs = std::atof(child.out.c_str() + at + std::strlen(tag)) * 1e3;
    return r;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void Line(const char* name, const std::vector<double>& v, const char* unit)
{
    if (v.empty()) {
        std::printf("  %-34s no run succeeded\n", name);
        return;
    }
    std::printf("  %-34s min %7.3f  median %7.3f  max %7.3f %s  (%zu runs)\n", name,
        *std::min_element(v.begin(), v.end()), Median(v), *std::max_element(v.begin(), v.end()), unit, v.size());
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

std::string SiblingPath(const std::string& self, const std::string& relative)
{
    return (std::filesystem::path(self).parent_path() / relative).lexically_normal().string();
}

struct Mode {
    const char* name;
    std::vector<std::string> env;
    std::vector<double> ref = {}, game = {}, ratio = {}, refCpu = {}, gameCpu = {}, first = {};
    int failures = 0;
};

} // namespace

int main(int argc, char** argv)
{
    std::string self = std::filesystem::canonical("/proc/self/exe").string();
    std::string game = SiblingPath(self, "../app/mergefront");
    std::string reference = SiblingPath(self, "bench_glreference");
    std::string cache = "both";
    int runs = 15;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--runs=", 0) == 0)
            runs = std::max(1, std::atoi(a.c_str() + 7));
        else if (a.rfind("--game=", 0) == 0)
            game = a.substr(7);
        else if (a.rfind("--reference=", 0) == 0)
            reference = a.substr(12);
        else if (a.rfind("--cache=", 0) == 0)
            cache = a.substr(8);
        else {
            std::fprintf(stderr,
                "usage: bench_windowstart [--runs=N] [--game=PATH] [--reference=PATH] "
                "[--cache=on|off|both]\n");
            return 2;
        }
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "bench_windowstart: no display (run under xvfb-run -a)\n");
        return 2;
    }
    std::filesystem::path scratch
        = std::filesystem::temp_directory_path() / ("mf-bench-windowstart-" + std::to_string(::getpid()));
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch / "shader-cache");
    std::filesystem::create_directories(scratch / "state");

    std::vector<Mode> modes;
    const std::string common = "XDG_STATE_HOME=" + (scratch / "state").string();
    if (cache == "on" || cache == "both")
        modes.push_back({ "shader cache on (warm)",
            { common, "MESA_SHADER_CACHE_DISABLE=false",
                "MESA_SHADER_CACHE_DIR=" + (scratch / "shader-cache").string() } });
    if (cache == "off" || cache == "both")
        modes.push_back({ "shader cache off (first launch)", { common, "MESA_SHADER_CACHE_DISABLE=true" } });
    if (modes.empty()) {
        std::fprintf(stderr, "bench_windowstart: --cache is on, off or both\n");
        return 2;
    }
    auto gameArgs = [&](size_t m) {
        std::string storage = (scratch / ("storage-" + std::to_string(m))).string();
        std::filesystem::create_directories(storage);
        return std::vector<std::string> { game, "--frames", "2", "--quiet", "--storage-dir", storage };
    };
    const std::vector<std::string> refArgs = { reference };

    std::printf("bench_windowstart: %d rounds; game %s\n  reference %s\n  load average before: %s\n", runs,
        game.c_str(), reference.c_str(), LoadAverage().c_str());
    // Warm-up: fills the shader cache, the page cache and the game's save.
    // One start does not warm the cache: Mesa 22's llvmpipe keys each
    // compiled fragment variant by its state and by which variants of the
    // same program the run compiled before it, so a variant compiled after
    // another one is stored under a key that a start which finds the first
    // one in the cache never asks for. The starts are repeated until the cache
    // folder stops growing (a handful for the game's one program).
    auto cacheEntries = [&] {
        std::size_t n = 0;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(scratch / "shader-cache", ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            n += it->is_regular_file(ec) ? 1 : 0;
        return n;
    };
    for (size_t m = 0; m < modes.size(); ++m) {
        bool cached = std::find(modes[m].env.begin(), modes[m].env.end(), "MESA_SHADER_CACHE_DISABLE=false")
            != modes[m].env.end();
        std::size_t before = 0, stable = 0;
        int starts = 0;
        for (; starts < (cached ? 12 : 1) && stable < 2; ++starts) {
            Run r = Spawn(refArgs, modes[m].env), g = Spawn(gameArgs(m), modes[m].env);
            if (!r.ok || !g.ok) {
                std::fprintf(
                    stderr, "bench_windowstart: the warm-up start failed (reference %d, game %d)\n", r.ok, g.ok);
                return 1;
            }
            std::size_t now = cacheEntries();
            stable = now == before ? stable + 1 : 0;
            before = now;
        }
        if (cached)
            std::printf("  %s: warmed by %d starts, %zu cache entries\n", modes[m].name, starts, before);
    }
    for (int round = 0; round < runs; ++round) {
        for (size_t k = 0; k < modes.size(); ++k) {
            size_t m = (k + size_t(round)) % modes.size();
            Mode& mode = modes[m];
            bool gameFirst = round % 2 == 1;
            Run a = Spawn(gameFirst ? gameArgs(m) : refArgs, mode.env);
            Run b = Spawn(gameFirst ? refArgs : gameArgs(m), mode.env);
            const Run& g = gameFirst ? a : b;
            const Run& r = gameFirst ? b : a;
            if (!g.ok || !r.ok) {
                ++mode.failures;
                continue;
            }
            mode.ref.push_back(r.wallMs);
            mode.game.push_back(g.wallMs);
            mode.ratio.push_back(g.wallMs / r.wallMs);
            mode.refCpu.push_back(r.cpuMs);
            mode.gameCpu.push_back(g.cpuMs);
            if (g.firstFrameMs >= 0)
                mode.first.push_back(g.firstFrameMs);
        }
    }
    for (const Mode& mode : modes) {
        std::printf("%s%s\n", mode.name,
            mode.failures ? (" (" + std::to_string(mode.failures) + " failed rounds left out)").c_str() : "");
        Line("reference process, wall", mode.ref, "ms");
        Line("game process, wall", mode.game, "ms");
        Line("  game: start to end of frame 1", mode.first, "ms");
        Line("reference process, CPU", mode.refCpu, "ms");
        Line("game process, CPU", mode.gameCpu, "ms");
        Line("game / reference, paired", mode.ratio, "x");
        double med = Median(mode.ratio);
        std::printf("  %-34s %s (median %.2f)\n", "goal ratio <= 1.6:", med <= 1.6 ? "met" : "NOT met", med);
    }
    std::printf("  load average after: %s\n", LoadAverage().c_str());
    std::filesystem::remove_all(scratch);
    return 0;
}
