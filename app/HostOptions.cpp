#include "app/HostOptions.h"

#include <charconv>
#include <cstring>

namespace {
template <class T>
bool ParseNumber(const char* text, T& out)
{
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end;
}
} // namespace

const char* HostUsage()
{
    return "usage: mergefront [options]\n"
           "  --headless            run without a window (also chosen when no display is found)\n"
           "  --frames N            stop after N frames (headless default: 600)\n"
           "  --fixed-dt SECONDS    game seconds per frame (headless default 1/60)\n"
           "  --data-dir DIR        folder holding the bundle files\n"
           "  --storage-dir DIR     private storage (save file, logs, analytics store)\n"
           "  --seed N              seed of the shared random generator\n"
           "  --scene PATH          scene of the \"scene\" bundle to run (default Game/Main, the game;\n"
           "                        Demo/Main is the engine demo)\n"
           "  --screenshot FILE     after the last frame write a PNG of the window and exit\n"
           "  --battle P E          battle sandbox: player and enemy formations (15 cells, '|' separated)\n"
           "  --quiet               print only warnings and errors\n"
           "  --debug               show the debug panel in the prepare phase (gold, levels, units)\n"
           "  --help                this text\n";
}

std::optional<std::string> ParseHostOptions(int argc, char** argv, HostOptions& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* flag) -> const char* {
            if (i + 1 >= argc)
                return nullptr;
            (void)flag;
            return argv[++i];
        };
        if (a == "--headless")
            o.headless = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--debug")
            o.debug = true;
        else if (a == "--frames") {
            const char* v = value("--frames");
            if (!v || !ParseNumber(v, o.frames) || o.frames < 0)
                return "--frames needs a whole number of frames";
        } else if (a == "--fixed-dt") {
            const char* v = value("--fixed-dt");
            if (!v || !ParseNumber(v, o.fixedDt) || !(o.fixedDt > 0 && o.fixedDt <= 1))
                return "--fixed-dt needs seconds between 0 and 1";
            o.fixedDtGiven = true;
        } else if (a == "--data-dir") {
            const char* v = value(nullptr);
            if (!v)
                return "--data-dir needs a folder";
            o.dataDir = v;
        } else if (a == "--storage-dir") {
            const char* v = value(nullptr);
            if (!v)
                return "--storage-dir needs a folder";
            o.storageDir = v;
        } else if (a == "--seed") {
            const char* v = value(nullptr);
            if (!v || !ParseNumber(v, o.seed))
                return "--seed needs a whole number";
        } else if (a == "--scene") {
            const char* v = value(nullptr);
            if (!v)
                return "--scene needs a scene path";
            o.scene = v;
            o.sceneGiven = true;
        } else if (a == "--screenshot") {
            const char* v = value(nullptr);
            if (!v)
                return "--screenshot needs a file name";
            o.screenshot = v;
        } else if (a == "--battle") {
            if (i + 2 >= argc)
                return "--battle needs the player and the enemy formation";
            o.battle = {argv[i + 1], argv[i + 2]};
            i += 2;
        } else if (a.rfind("--ads-", 0) == 0 || a.rfind("--analytics-", 0) == 0) {
            o.extra.push_back(a);
            if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
                o.extra.push_back(argv[++i]);
        } else {
            return "unknown option '" + a + "' (see --help)";
        }
    }
    return std::nullopt;
}
