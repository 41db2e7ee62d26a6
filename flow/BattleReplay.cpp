/*
 * Records a battle as a seed plus two formations, and fights it again on request. BeginLive fixes
 * the team order, reseeds, encodes the battle and starts a log that WatchLive follows until it is
 * decided. Play rebuilds the units and hands over to RunReplay, which reseeds with the recorded
 * seed, runs the fight, then clears up and restores the generator. They share the single State
 * behind S(), whose `replaying` flag keeps a second replay from starting.
 */
#include "flow/BattleReplay.h"

#include "assets/ABManager.h"
#include "base/ExceptionTool.h"
#include "battle/BattleLog.h"
#include "battle/Sides.h"
#include "battle/UnitController.h"
#include "battle/UnitManager.h"
#include "economy/ConfigManager.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "field/CameraManager.h"
#include "field/ConfettiManager.h"
#include "field/GridManager.h"
#include "ui/pages/BattlePage.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {
// `last` and `lastText` are set and cleared together. `liveLog` does not own the log; it reads
// null once the log's node is destroyed.
struct State {
    std::optional<BattleCode> last;
    std::string lastText;
    engine::Ref<BattleLog> liveLog;
    uint64_t liveHash = 0, replayHash = 0;
    long long liveFrames = 0, replayFrames = 0;
    bool replaying = false;
};

State& S()
{
    // Made on first use, so it does not depend on the order in which other statics are
    // initialised.
    static State state;
    return state;
}

// A log on a node of its own, made now: it wakes after the battle scene's
// navigation surface, so it samples after the agents moved.
BattleLog* StartLog(UnitManager* players, UnitManager* enemies)
{
    engine::Node* node = engine::TheWorld().CreateNode("BattleLog");
    BattleLog* log = node->AddComponent<BattleLog>();
    log->Begin(players, enemies);
    return log;
}

// Fills `cells` with the unit id standing on each cell of `grid`.
void CellsOf(UnitManager* team, GridManager* grid, std::array<int32_t, BattleCode::kCells>& cells)
{
    // Cells without a unit keep 0. Should two units share a cell, the later one in the team's list
    // is recorded.
    cells.fill(0);
    for (UnitController* u : team->UnitControllers()) {
        int i = grid->GetIdx(u->GetNode()->GetPosition());
        // A unit whose cell number falls outside the code's cells is left out of the record.
        if (i >= 0 && i < BattleCode::kCells)
            cells[static_cast<size_t>(i)] = u->config.Id;
    }
}

// Live log: watched each frame so its hash is logged when it is decided.
engine::Routine WatchLive(engine::Ref<BattleLog> log)
{
    // The reference goes null if the log's node is destroyed first, as when BeginLive replaces an
    // undecided log; the routine then ends without writing any result.
    while (log && !log->Decided())
        co_await engine::NextFrame {};
    if (!log)
        co_return;
    // Copied out before the Destroy below, since the log goes with its node.
    S().liveHash = log->Hash();
    S().liveFrames = log->Frames();
    engine::Log(log->Line());
    engine::Destroy(log->GetNode());
}

// The parameters are taken by value, so the routine keeps its own copies across frames.
// `savedRandom` is the generator as it stood when Play started this routine.
engine::Routine RunReplay(BattleCode code, engine::Ref<engine::Node> page, std::mt19937_64 savedRandom)
{
    // One frame for the new units to start, as the live battle's had.
    co_await engine::NextFrame {};
    // Held as references and tested again after each wait, because a manager may be destroyed
    // between frames.
    engine::Ref<UnitManager> players(PlayerManager::I() ? PlayerManager::I()->GetUnitManager() : nullptr);
    engine::Ref<UnitManager> enemies(EnemyManager::I() ? EnemyManager::I()->GetUnitManager() : nullptr);
    engine::Ref<BattleLog> log;
    if (players && enemies) {
        // Reseeded after the one-frame wait, so draws made while the units start cannot shift the
        // sequence the fight sees.
        engine::Random::InitState(code.seed);
        if (CameraManager* cam = CameraManager::I())
            cam->Play();
        SetTeamsFighting(players.Get(), enemies.Get());
        log = StartLog(players.Get(), enemies.Get());
        while (players && enemies) {
            // The enemy is tested first, so if both sides fall in the same frame the confetti
            // still plays.
            if (enemies->IsAllDead()) {
                if (ConfettiManager* c = ConfettiManager::Instance())
                    c->Play();
                break;
            }
            if (players->IsAllDead())
                break;
            co_await engine::NextFrame {};
        }
        co_await engine::WaitForSeconds { 2.0f };
    }
    if (log) {
        S().replayHash = log->Hash();
        S().replayFrames = log->Frames();
        engine::Log("battle replay: " + log->Line());
        engine::Destroy(log->GetNode());
    }
    if (players)
        players->Clear();
    if (enemies)
        enemies->Clear();
    if (BattlePage* battlePage = BattlePage::I())
        engine::Destroy(battlePage->GetNode());
    // Put back after the teams are cleared, so draws made by the replay do not affect what the
    // game draws next.
    engine::Random::Engine() = savedRandom;
    // Cleared before the page is shown, so whatever the page does on activation already finds the
    // replay over.
    S().replaying = false;
    if (page)
        page->SetActive(true);
}
} // namespace

void BattleReplay::BeginLive(
    UnitManager* players, UnitManager* enemies, GridManager* playerGrid, GridManager* enemyGrid, int level)
{
    State& s = S();
    // Team order follows the cells, as a replay builds it.
    std::vector<std::pair<int, UnitController*>> order;
    for (UnitController* u : players->UnitControllers())
        order.push_back({ playerGrid->GetIdx(u->GetNode()->GetPosition()), u });
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Moving each unit to the end in ascending cell order leaves the units sorted among their
    // siblings: units on cells 7, 2 and 12 end up as 2, 7, 12.
    for (auto& [cell, u] : order)
        u->GetNode()->SetAsLastSibling();

    BattleCode code;
    // The seed is one draw from the shared generator, which is then restarted from it. The
    // recorded seed alone is therefore enough to repeat the draws that follow.
    code.seed = engine::Random::Engine()();
    code.level = level;
    engine::Random::InitState(code.seed);
    CellsOf(players, playerGrid, code.player);
    CellsOf(enemies, enemyGrid, code.enemy);
    std::string error;
    if (auto text = code.Encode(error)) {
        s.last = code;
        s.lastText = *text;
        engine::Log("battle code: " + *text);
    } else {
        // The previous battle is dropped as well, so Play refuses rather than showing an older
        // fight as the last one. The live battle itself goes on and is still logged.
        s.last.reset();
        s.lastText.clear();
        engine::LogWarning("battle code: this battle cannot be written as a code: " + error);
    }
    // A log from an earlier battle may still be running; destroying it also ends its watcher.
    if (s.liveLog)
        engine::Destroy(s.liveLog->GetNode());
    s.liveHash = 0;
    s.liveFrames = 0;
    BattleLog* log = StartLog(players, enemies);
    s.liveLog = log;
    // The watcher runs on the log itself, so it cannot outlive what it watches.
    log->StartCoroutine(WatchLive(engine::Ref<BattleLog>(log)));
}

bool BattleReplay::Play(engine::Component& owner, engine::Node* page)
{
    State& s = S();
    if (!s.last || s.replaying)
        return false;
    UnitManager* players = PlayerManager::I() ? PlayerManager::I()->GetUnitManager() : nullptr;
    UnitManager* enemies = EnemyManager::I() ? EnemyManager::I()->GetUnitManager() : nullptr;
    GridManager* playerGrid = PlayerManager::I() ? PlayerManager::I()->Grid() : nullptr;
    GridManager* enemyGrid = EnemyManager::I() ? EnemyManager::I()->Grid() : nullptr;
    // Only from the settlement, when both teams have been cleared.
    if (!players || !enemies || !playerGrid || !enemyGrid || !players->UnitControllers().empty()
        || !enemies->UnitControllers().empty())
        return false;
    // A copy, so the replay does not depend on `last` staying unchanged while it runs.
    const BattleCode code = *s.last;
    try {
        // Built as a level set-up builds them: the enemy first, cell by cell.
        UnitController* templ = ABManager::I().LoadUnitPrefab("unit");
        // Side 0 is the enemy and side 1 the player. A cell whose id has no config creates no
        // unit.
        for (int side = 0; side < 2; ++side) {
            const bool player = side == 1;
            const auto& cells = player ? code.player : code.enemy;
            GridManager* grid = player ? playerGrid : enemyGrid;
            UnitManager* team = player ? players : enemies;
            for (int i = 0; i < BattleCode::kCells; ++i)
                if (const ArmsConfig* config = ConfigManager::GetArmsConfig(cells[static_cast<size_t>(i)]))
                    templ->Create(grid->GetPos(i), team, player ? UnitCamp::Player : UnitCamp::Enemy, *config);
            team->HideBlood();
        }
        ABManager::I().BattlePagePrefab()->Create();
    } catch (const GameException& e) {
        // A missing template: the reward page stays as it is.
        engine::LogError(std::string("battle replay: cannot start: ") + e.what());
        // Clears whatever was built before the failure, so a later attempt still finds both teams
        // empty. `replaying` is not yet set and needs no undoing.
        players->Clear();
        enemies->Clear();
        return false;
    }
    s.replaying = true;
    s.replayHash = 0;
    s.replayFrames = 0;
    if (page)
        page->SetActive(false);
    engine::Log("battle replay: " + s.lastText);
    if (CameraManager* cam = CameraManager::I())
        cam->Reset();
    // The generator is copied here, before RunReplay reseeds it one frame later.
    owner.StartCoroutine(RunReplay(code, engine::Ref<engine::Node>(page), engine::Random::Engine()));
    return true;
}

// Refers to the shared state, so the next BeginLive or Reset changes what the caller sees; copy it
// to keep it.
const std::optional<BattleCode>& BattleReplay::Last()
{
    return S().last;
}
std::string BattleReplay::LastCode()
{
    return S().lastText;
}
BattleLog* BattleReplay::LiveLog()
{
    return S().liveLog.Get();
}
uint64_t BattleReplay::LiveHash()
{
    return S().liveHash;
}
long long BattleReplay::LiveFrames()
{
    return S().liveFrames;
}
uint64_t BattleReplay::ReplayHash()
{
    return S().replayHash;
}
long long BattleReplay::ReplayFrames()
{
    return S().replayFrames;
}
// True from a successful Play until RunReplay has cleared both teams and restored the generator.
bool BattleReplay::IsReplaying()
{
    return S().replaying;
}

void BattleReplay::Reset()
{
    // Assigning a fresh State resets each field at once, so a field added later needs no line
    // here.
    S() = State {};
}
