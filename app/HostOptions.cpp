/*
 * Turns the command line into a HostOptions and supplies the help texts and the default data
 * folder. ParseHostOptions walks the arguments once, each flag taking its own values, and then
 * checks the combinations. It stops at the first error and returns the message, leaving what it
 * has read so far in `o`. Formations and the autoplay policy are checked here, while battle codes
 * and ad flags are only passed on.
 */
#include "app/HostOptions.h"

#include "app/Autoplay.h"
#include "app/BattleSandbox.h"
#include "engine/core/FromChars.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>

namespace {
template <class T> bool ParseNumber(const char* text, T& out)
{
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = engine::FromChars(text, end, out);
    // The number must use up the whole text: "60x" stops at the x and is refused, although `out`
    // may already hold 60.
    return ec == std::errc() && ptr == end;
}

// "--x" or "-x": a flag, never a value (negative numbers such as "-3" are
// values, refused by the flag that reads them).
bool IsFlagShaped(const char* text)
{
    // A lone "-" and "-3" are not flags, "-h" is. The cast is needed because isalpha is undefined
    // for negative char values.
    return text[0] == '-' && (text[1] == '-' || std::isalpha(static_cast<unsigned char>(text[1])));
}
} // namespace

const char* HostVersion()
{
    return "mergefront " MF_VERSION;
}

std::string DefaultDataDir()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // On Linux this link names the running program; where it cannot be read, `ec` is set and the
    // built-in folder is used.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // <prefix>/bin/mergefront -> <prefix>/share/mergefront
        fs::path installed = exe.parent_path().parent_path() / MF_INSTALL_DATA_SUBDIR;
        // A program in /usr/bin looks under /usr. The file `ui` is the sign that data is there;
        // without it the built-in path is returned.
        if (fs::is_regular_file(installed / "ui", ec))
            return installed.string();
    }
    return MF_DEFAULT_DATA_DIR;
}

const char* HostUsageLine()
{
    return "usage: mergefront [options]   (mergefront --help lists them)\n";
}

const char* HostUsage()
{
    // Kept in step by hand with the parser and app/Host.cpp: RunHeadless sets the 600 frames and
    // AutoplayExit the exit code 3, so a change there has to be repeated here.
    return "usage: mergefront [options]\n"
           "  --headless            run without a window (also chosen when no display is found)\n"
           "  --frames N            stop after N frames; 0 stops after the set-up, before the first frame\n"
           "                        (default: a window until it is closed, headless 600, a battle until\n"
           "                        it is decided, at most 18000)\n"
           "  --fixed-dt SECONDS    game seconds per frame (headless default 1/60)\n"
           "  --data-dir DIR        folder holding the bundle files\n"
           "  --storage-dir DIR     private storage (save file, logs, analytics store); must be a\n"
           "                        writable folder, used by one running game at a time\n"
           "  --seed N              seed of the shared random generator\n"
           "  --scene PATH          scene of the \"scene\" bundle to run (default Game/Main, the game;\n"
           "                        Demo/Main is the engine demo)\n"
           "  --screenshot FILE     after the last frame write a PNG of the window and exit\n"
           "  --battle P E          battle sandbox: player and enemy formations, exactly 15 cells each,\n"
           "                        '|' separated, a unit number per cell (0 = empty, spaces allowed);\n"
           "                        so at most 15 units a side. Both armies need a unit. Prints the\n"
           "                        battle's code and hash after the result lines\n"
           "  --replay CODE         the battle of a battle code (from --battle, or a reward page's Share)\n"
           "                        in its level's scene with its seed, at the fixed step also in a\n"
           "                        window; with --headless only the result lines (winner, damage\n"
           "                        shares, frames, code, hash)\n"
           "  --autoplay POLICY     a bot plays through pointer input: greedy (buy, merge, fight, plain\n"
           "                        claims), video (also every rewarded video) or tutorial (the guide\n"
           "                        first); one line per battle; exits 3 when it gets stuck\n"
           "  --levels N            with --autoplay: stop on reaching level N + 1 (default 10)\n"
           "  --battle-timing       headless, with --battle, --replay or --autoplay: at the end print\n"
           "                        a line per battle and a total with the wall and CPU seconds of\n"
           "                        the battle frames alone (from the fight's start to the wipe-out)\n"
           "  --quiet               print only warnings and errors\n"
           "  --debug               show the debug panel in the prepare phase (gold, levels, units)\n"
           "  --version             print the version and exit\n"
           "  --help                this text\n"
           "keys in the window:\n"
           "  Esc                   close the popup or page on top (as its close button); nothing\n"
           "                        on the prepare page\n"
           "  Space, Enter          press the page's main button (BATTLE, OK, COLLECT) when it can be\n"
           "                        pressed\n"
           "  F11                   full screen on or off (kept for the next run, with the window's\n"
           "                        size and position)\n"
           "the log of each run is also written to $XDG_STATE_HOME/mergefront/ (default\n"
           "~/.local/state/mergefront/); the last five runs are kept\n";
}

// Returns nothing on success and the error text otherwise. A flag given twice keeps its last
// value, except that ad flags add up.
std::optional<std::string> ParseHostOptions(int argc, char** argv, HostOptions& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Tail of the error messages below: "--frames --quiet" ends in ", not '--quiet'". It stays
        // empty when the command line ends before the value, or when the value is there but
        // malformed.
        std::string missing;
        // The flag's value: none when it is missing or itself looks like a flag.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc || IsFlagShaped(argv[i + 1])) {
                missing = i + 1 >= argc ? "" : std::string(", not '") + argv[i + 1] + "'";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--headless")
            o.headless = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--battle-timing")
            o.battleTiming = true;
        else if (a == "--debug")
            o.debug = true;
        else if (a == "--frames") {
            const char* v = value();
            // "-3" gets past IsFlagShaped and is turned down here. A negative count must not get
            // through, since app/Host.cpp reads it as no count given.
            if (!v || !ParseNumber(v, o.frames) || o.frames < 0)
                return "--frames needs a whole number of frames, 0 or more" + missing;
        } else if (a == "--fixed-dt") {
            const char* v = value();
            // Written as a negated range so that NaN fails too, as comparisons with it are false.
            // 0 is refused, 1 accepted.
            if (!v || !ParseNumber(v, o.fixedDt) || !(o.fixedDt > 0 && o.fixedDt <= 1))
                return "--fixed-dt needs seconds between 0 and 1" + missing;
            o.fixedDtGiven = true;
        } else if (a == "--data-dir") {
            const char* v = value();
            // An empty name is refused because app/Host.cpp takes an empty string as not given and
            // would quietly use the default folder.
            if (!v || !*v)
                return "--data-dir needs a folder" + missing;
            o.dataDir = v;
        } else if (a == "--storage-dir") {
            const char* v = value();
            if (!v || !*v)
                return "--storage-dir needs a folder" + missing;
            o.storageDir = v;
        } else if (a == "--seed") {
            const char* v = value();
            if (!v || !ParseNumber(v, o.seed))
                return "--seed needs a whole number" + missing;
            o.seedGiven = true;
        } else if (a == "--scene") {
            const char* v = value();
            if (!v || !*v)
                return "--scene needs a scene path" + missing;
            o.scene = v;
            // Lets --battle keep its own default scene unless one was asked for, and lets the
            // check at the end spot a clash with --replay.
            o.sceneGiven = true;
        } else if (a == "--screenshot") {
            const char* v = value();
            if (!v || !*v)
                return "--screenshot needs a file name" + missing;
            o.screenshot = v;
        } else if (a == "--autoplay") {
            const char* v = value();
            AutoplayPolicy policy;
            // The parsed policy is dropped and the text kept. BotOptions in app/Host.cpp parses it
            // again without looking at the result, so a bad name has to be caught here.
            if (!v || !ParseAutoplayPolicy(v, policy))
                return "--autoplay needs a policy: greedy, video or tutorial" + missing;
            o.autoplay = v;
        } else if (a == "--levels") {
            const char* v = value();
            if (!v || !ParseNumber(v, o.levels) || o.levels < 1)
                return "--levels needs a whole number of levels, 1 or more" + missing;
        } else if (a == "--battle") {
            const char* player = value();
            // Asks for the second value only when the first was there, so `missing` describes the
            // first gap.
            const char* enemy = player ? value() : nullptr;
            if (!player || !enemy)
                return "--battle needs the player and the enemy formation" + missing;
            std::string cells[2], error;
            int units = 0;
            for (int side = 0; side < 2; ++side)
                if (!BattleSandbox::ParseFormation(side ? enemy : player, cells[side], units, error))
                    return std::string("--battle: the ") + (side ? "enemy" : "player") + " " + error;
            // Set once both sides have passed, player first: app/Host.cpp reads index 0 as the
            // player and 1 as the enemy.
            o.battle = { cells[0], cells[1] };
        } else if (a == "--replay") {
            // A code starting with '-' is a value here: '-' is one of its characters.
            if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0)
                return std::string("--replay needs a battle code")
                    + (i + 1 >= argc ? "" : std::string(", not '") + argv[i + 1] + "'");
            // Decoded later by RunHostIn, which returns 2 for a bad code.
            o.replay = argv[++i];
        } else if (a.rfind("--ads-", 0) == 0) {
            // Checked by the ad host (ParseAdsFlags), which knows its flags.
            o.extra.push_back(a);
            // A flag without a value goes on alone and is no error here. A negative number such as
            // "-3" still counts as its value.
            if (i + 1 < argc && !IsFlagShaped(argv[i + 1]))
                o.extra.push_back(argv[++i]);
        } else {
            return "unknown option '" + a + "'";
        }
    }
    // Checked after the loop so that the order of the flags does not matter. RunHostIn would
    // otherwise follow the replay and ignore the formations.
    if (!o.replay.empty() && !o.battle.empty())
        return std::string("--replay and --battle each name a battle: give one of them");
    if (!o.replay.empty() && (o.sceneGiven || o.seedGiven))
        return std::string("--replay takes its scene and seed from the code: drop --scene and --seed");
    return std::nullopt;
}
