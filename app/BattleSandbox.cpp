/*
 * Turns two formation strings into one fought battle, then into printed text and an exit code.
 * Setup checks both strings and hands their plain form to the runner, Step advances the fight, and
 * Report reads the runner's result at the end. The options stored by Setup are shared state: Step
 * takes its default frame length from them, and Code parses their formations again.
 * RunBattleSandbox drives these calls in that order.
 */
#include "app/BattleSandbox.h"

#include "battle/BattleCode.h"
#include "battle/BattleLog.h"
#include "battle/BattleRunner.h"
#include "economy/ConfigManager.h"
#include "engine/core/LoadReport.h"

#include <charconv>
#include <cstdio>

// Rebuilds the text cell by cell, so spaces and leading zeros vanish: " 07 |0" starts the plain
// form "7|0" with one unit counted. On failure `cells` and `units` hold only what was read before
// the bad cell, so use them only after true.
bool BattleSandbox::ParseFormation(const std::string& text, std::string& cells, int& units, std::string& error)
{
    cells.clear();
    units = 0;
    int index = 0;
    size_t start = 0;
    // Leaves from the middle because the last cell has no bar after it. An empty text still makes
    // one pass and is rejected as an empty cell 1.
    while (true) {
        size_t bar = text.find('|', start);
        std::string cell = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        size_t first = cell.find_first_not_of(" \t");
        size_t last = cell.find_last_not_of(" \t");
        std::string digits = first == std::string::npos ? std::string() : cell.substr(first, last - first + 1);
        int value = 0;
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The digit test refuses a minus sign, which from_chars would accept; `ec` catches numbers
        // too large for an int.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || ec != std::errc()
            || ptr != digits.data() + digits.size()) {
            error = "formation \"" + text + "\": cell " + std::to_string(index + 1) + " (\"" + cell
                + "\") is not a unit number (0 for an empty cell)";
            return false;
        }
        // Runs after the number test, so a trailing bar behind 15 good cells is reported as an
        // unreadable cell 16, not as too many cells.
        if (index >= kCells) {
            error = "formation \"" + text + "\" has more than " + std::to_string(kCells) + " cells";
            return false;
        }
        cells += (index ? "|" : "") + std::to_string(value);
        units += value != 0;
        ++index;
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    if (index != kCells) {
        error = "formation \"" + text + "\" has " + std::to_string(index) + " cells, not " + std::to_string(kCells);
        return false;
    }
    return true;
}

BattleSandbox::BattleSandbox()
    : runner(std::make_unique<BattleRunner>())
{
}
// Defined here because unique_ptr needs the complete BattleRunner to delete it, and the header
// only declares that class.
BattleSandbox::~BattleSandbox() = default;

bool BattleSandbox::Setup(const BattleSandboxOptions& o)
{
    options = o;
    // A zero or negative step would never move the battle forward.
    if (options.fixedDt <= 0)
        options.fixedDt = 1.0f / 60.0f;
    // Only negative counts are replaced, by 18000 frames, which is 300 game seconds at the default
    // step. Zero is kept, since RunBattleSandbox treats it as a run without frames.
    if (options.maxFrames < 0)
        options.maxFrames = 60LL * 300;
    std::string player, enemy, error;
    int playerUnits = 0, enemyUnits = 0;
    if (!ParseFormation(options.playerFormation, player, playerUnits, error)
        || !ParseFormation(options.enemyFormation, enemy, enemyUnits, error)) {
        std::fprintf(stderr, "battle sandbox: cannot start: %s\n", error.c_str());
        return false;
    }
    // Checked before the runner is set up, so an empty army gets its own message and a winner line
    // on stdout.
    if (playerUnits == 0 || enemyUnits == 0) {
        const char* side = playerUnits == 0 && enemyUnits == 0 ? "both armies are"
            : playerUnits == 0                                 ? "the player army is"
                                                               : "the enemy army is";
        std::fprintf(stderr, "battle sandbox: %s empty (every cell 0); there is no battle\n", side);
        std::printf("winner: none (empty army)\n");
        return false;
    }
    BattleSetup setup;
    setup.playerFormation = player;
    setup.enemyFormation = enemy;
    setup.scene = options.scene;
    setup.fixedDt = options.fixedDt;
    setup.maxFrames = options.maxFrames;
    setup.seed = options.seed;
    if (!runner->Setup(setup, error)) {
        std::fprintf(stderr, "battle sandbox: cannot start: %s\n", error.c_str());
        return false;
    }
    return true;
}

engine::World& BattleSandbox::World()
{
    return runner->World();
}

bool BattleSandbox::Step(float dt, float realDt)
{
    // A battle frame: the log samples it (the fight runs, no side is wiped out yet).
    BattleLog* log = runner->Log();
    // Taken before the step, because the step itself may decide the battle; that deciding frame
    // still has to be timed.
    const bool battling = log && !log->Decided() && !runner->IsOver();
    if (battling)
        timing.Begin();
    const bool more = runner->Step(dt > 0 ? dt : options.fixedDt, realDt);
    if (battling) {
        timing.End();
        // The log was undecided before this step, so this branch is reached only on the frame that
        // decides the battle. End has already added that frame to the totals EndBattle cuts from.
        // A battle without a code is stored with an empty one.
        if (log->Decided()) {
            std::string error;
            timing.EndBattle(Code(error).value_or(""), log->Hash());
        }
    }
    return more;
}

bool BattleSandbox::IsOver() const
{
    return runner->IsOver();
}

// The load check comes last and overrides the outcome: a decided battle returns 3 instead of 0 if
// anything failed to load.
int BattleSandbox::Report() const
{
    BattleResult r = runner->Result();
    std::printf("winner: %s\n", r.decided ? r.winner.c_str() : "none");
    // A side without units has nothing left standing: its share is 1.
    std::printf("enemy damage share: %.4f%s\n", static_cast<double>(r.enemyDamageShare),
        r.enemyUnits == 0 ? " (the enemy formation has no units)" : "");
    std::printf("player damage share: %.4f%s\n", static_cast<double>(r.playerDamageShare),
        r.playerUnits == 0 ? " (the player formation has no units)" : "");
    std::printf("frames: %lld\n", r.frames);
    std::printf("game seconds: %.2f (decided at %.2f)\n", r.gameSeconds, r.decidedAtSeconds);
    std::string error;
    if (auto code = Code(error))
        std::printf("battle code: %s\n", code->c_str());
    else
        std::printf("battle code: none (%s)\n", error.c_str());
    std::printf("battle hash: %s (%lld frames)\n", BattleLog::HashText(r.hash).c_str(), r.hashFrames);
    if (options.timing)
        for (const std::string& line : timing.Lines())
            std::printf("%s\n", line.c_str());
    // Pushes the outcome out before anything goes to stderr, so the two keep their order when they
    // share a terminal.
    std::fflush(stdout);
    if (!engine::LoadReport::Entries().empty()) {
        // The outcome above was fought without these: not a clean result.
        std::fprintf(stderr, "battle sandbox: failed to load: %s\n", engine::LoadReport::Summary().c_str());
        return 3;
    }
    return r.decided ? 0 : 2;
}

std::optional<std::string> BattleSandbox::Code(std::string& error) const
{
    BattleCode code;
    code.seed = options.seed;
    code.level = options.level;
    // A level given in the options wins; otherwise the first config whose scene matches supplies
    // its id.
    if (code.level <= 0) {
        for (const LevelConfig& l : ConfigManager::GetLevelConfigs())
            if (l.Scene == options.scene) {
                code.level = l.Id;
                break;
            }
        if (code.level <= 0) {
            error = "the scene " + options.scene + " belongs to no level";
            return std::nullopt;
        }
    }
    // The options hold the formations as typed, so they are brought to plain form again before
    // encoding. `units` is only there to satisfy the signature.
    std::string cells[2];
    int units = 0;
    if (!ParseFormation(options.playerFormation, cells[0], units, error)
        || !ParseFormation(options.enemyFormation, cells[1], units, error)
        || !BattleCode::ParseFormation(cells[0], code.player, error)
        || !BattleCode::ParseFormation(cells[1], code.enemy, error))
        return std::nullopt;
    return code.Encode(error);
}

int RunBattleSandbox(const BattleSandboxOptions& o, const BattleFrameCallback& onFrame)
{
    BattleSandbox sandbox;
    if (!sandbox.Setup(o))
        return 1;
    if (o.maxFrames == 0) {
        sandbox.Report();
        return 2;
    }
    // Zero makes Step use the fixed step until the callback sets a value.
    float dt = 0;
    for (bool more = true; more;) {
        more = sandbox.Step(dt);
        // The last frame is shown too.
        if (onFrame && !onFrame(sandbox, dt))
            break;
    }
    int code = sandbox.Report();
    // Report returns 0 as soon as a winner is decided, but a run stopped before the runner is over
    // counts as unfinished and gives 2. A load failure keeps its 3 either way.
    return sandbox.IsOver() || code == 3 ? code : 2;
}
