/*
 * Builds a world from two scenes, fills both grids with units and drives the fight to its end.
 * Prepare parses the formations, loads the main scene before the battle scene and places the
 * armies; StartBattle seeds the random generator, sets the teams fighting and attaches the log.
 * From then on each frame passes through EndFrame, which counts it, fixes the winner once and
 * decides when the run is over. Methods that can fail return false and leave the reason in
 * `error`.
 */
#include "battle/BattleRunner.h"

#include "assets/ABManager.h"
#include "base/ExceptionTool.h"
#include "battle/BattleLog.h"
#include "battle/BattleTypes.h"
#include "battle/Sides.h"
#include "battle/UnitController.h"
#include "battle/UnitManager.h"
#include "economy/ConfigManager.h"
#include "engine/assets/Bundle.h"
#include "engine/core/Display.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/nav/NavTypes.h"
#include "engine/render/Engine.h"
#include "engine/render/RenderRegistration.h"
#include "engine/ui/UiTypes.h"
#include "field/BakedNavMeshes.h"
#include "field/CameraManager.h"
#include "field/ConfettiManager.h"
#include "field/GridManager.h"

#include <cmath>
#include <sstream>

namespace {
void RegisterOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterBattleTypes(); // and every layer below it
}
} // namespace

BattleRunner::BattleRunner() = default;

BattleRunner::~BattleRunner() = default;

// Splits the text at "|" and keeps one id per cell, so "3|0|5" gives {3, 0, 5}. Empty text is a
// valid, empty army and leaves `error` alone. One bad cell discards the whole list; its zero-based
// number is the count of ids accepted before it.
std::vector<int32_t> BattleRunner::ParseFormation(const std::string& text, std::string& error)
{
    std::vector<int32_t> ids;
    if (text.empty())
        return ids;
    std::stringstream in(text);
    std::string cell;
    while (std::getline(in, cell, '|')) {
        int32_t id = 0;
        if (!config_detail::ParseInt32(cell, id) || id < 0) {
            error = "formation \"" + text + "\": cell " + std::to_string(ids.size()) + " (\"" + cell
                + "\") is not a unit id";
            return {};
        }
        ids.push_back(id);
    }
    return ids;
}

bool BattleRunner::LoadScene(const std::string& name, std::string& error)
{
    auto opened = engine::BundleFile::Open(engine::DataDir() + "/scene");
    if (!opened) {
        error = opened.error;
        return false;
    }
    std::string path = std::string(sceneFolder) + name;
    auto text = opened.bundle->Read(path, engine::AssetKind::Scene, &error);
    if (!text) {
        error = "scene '" + path + "': " + error;
        return false;
    }
    // Exceptions thrown while the scene is built become an ordinary error text, so callers have
    // just the return value to check.
    try {
        if (!engine::LoadSceneFromText(*world, *text, "scene '" + path + "'", path)) {
            error = "scene '" + path + "' cannot be built";
            return false;
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool BattleRunner::PlaceArmy(bool player, const std::vector<int32_t>& ids, std::string& error)
{
    GridManager* grid = player ? (PlayerManager::I() ? PlayerManager::I()->Grid() : nullptr)
                               : (EnemyManager::I() ? EnemyManager::I()->Grid() : nullptr);
    UnitManager* team = player ? PlayerTeam() : EnemyTeam();
    if (!grid || !team) {
        error = std::string("scene '") + mainScene + "': the " + (player ? "player" : "enemy")
            + " side has no grid or team";
        return false;
    }
    const int cells = static_cast<int>(ids.size());
    // A requested width that differs from the grid's own reshapes the grid even when the army
    // would fit.
    if (cells > grid->CellCount() || (setup.columns > 0 && setup.columns != grid->counts.x)) {
        // Larger armies: more rows behind the side's grid, its front edge kept.
        int cols = setup.columns > 0 ? setup.columns : grid->counts.x;
        // Rounds up to whole rows but keeps at least the grid's own: 17 cells in 5 columns need
        // (17 + 4) / 5 = 4 rows.
        int rows = std::max(grid->counts.y, (cells + cols - 1) / cols);
        engine::Vector3 o = grid->GetNode()->GetPosition();
        // The node sits at the grid's centre, so the front edge is half the depth away: towards +z
        // for the player, -z for the enemy. With cells 2 deep, a player grid at z = 0 growing from
        // 3 to 4 rows has its front at 3 and moves to 3 - 4 = -1, so the new row lies behind.
        float front = player ? o.z + grid->size.y * grid->counts.y * 0.5f : o.z - grid->size.y * grid->counts.y * 0.5f;
        o.z = player ? front - grid->size.y * rows * 0.5f : front + grid->size.y * rows * 0.5f;
        grid->GetNode()->SetPosition(o);
        grid->counts = { cols, rows };
    }
    UnitController* templ = nullptr;
    try {
        templ = ABManager::I().LoadUnitPrefab("unit");
    } catch (const GameException& e) {
        error = std::string("bundle 'unit': ") + e.what();
        return false;
    }
    for (int i = 0; i < cells; ++i) {
        int32_t id = ids[static_cast<size_t>(i)];
        if (id == 0)
            continue;
        const ArmsConfig* config = ConfigManager::GetArmsConfig(id);
        // An unknown id stops the placement midway: units of earlier cells have already been
        // created, so after a failure the world is not fit for a fight.
        if (!config) {
            error = std::string(player ? "player" : "enemy") + " formation: cell " + std::to_string(i) + ": no unit "
                + std::to_string(id) + " in arms.json";
            return false;
        }
        engine::Vector3 pos = grid->GetPos(i);
        templ->Create(pos, team, player ? UnitCamp::Player : UnitCamp::Enemy, *config);
        if (player)
            grid->SetBlock(pos, true);
    }
    team->HideBlood();
    return true;
}

bool BattleRunner::Prepare(const BattleSetup& s, std::string& error)
{
    // The settings are kept because StartBattle, Step and EndFrame read them later.
    setup = s;
    result = {};
    frames = 0;
    over = false;
    // `error` must come in empty: leftover text would be taken for a parse failure, as an empty
    // list alone is no sign of one.
    auto playerIds = ParseFormation(s.playerFormation, error);
    if (!error.empty())
        return false;
    auto enemyIds = ParseFormation(s.enemyFormation, error);
    if (!error.empty())
        return false;
    RegisterOnce();
    ABManager::InstallProviders();
    BakedNavMeshes::Install();
    // Sets a size only where none exists, so a window's own size is kept.
    if (engine::Display::width <= 0 || engine::Display::height <= 0) {
        engine::Display::width = 1280;
        engine::Display::height = 720;
    }
    // The old world must be gone before the new one is built. Assigning alone would construct the
    // second while the first still lives, and only one may exist.
    world.reset();
    world = std::make_unique<engine::World>();
    if (!LoadScene(mainScene, error))
        return false;
    if (s.onMainSceneLoaded)
        s.onMainSceneLoaded(*world);
    if (!LoadScene(s.scene, error))
        return false;
    world->Step(0); // starts the scenes' components
    // The enemy army is placed first; if that fails, the player's is not attempted.
    return PlaceArmy(false, enemyIds, error) && PlaceArmy(true, playerIds, error);
}

void BattleRunner::StartBattle()
{
    // Seeded before the teams are set fighting, so that random draws made from that call onwards
    // follow the seed. The test is for presence, so 0 counts as a seed too.
    if (setup.seed)
        engine::Random::InitState(*setup.seed);
    UnitManager* players = PlayerTeam();
    UnitManager* enemies = EnemyTeam();
    SetTeamsFighting(players, enemies);
    // As the game controller does when the battle starts: to the battle view.
    if (CameraManager* cam = CameraManager::I())
        cam->Play();
    // Made after the battle scene, so it samples after the agents moved.
    engine::Node* node = world->CreateNode("BattleLog");
    log = node->AddComponent<BattleLog>();
    log->Begin(players, enemies);
}

// Only a GameException from the start of the fight is turned into an error text; other exceptions
// reach the caller.
bool BattleRunner::Setup(const BattleSetup& s, std::string& error)
{
    if (!Prepare(s, error))
        return false;
    try {
        StartBattle();
    } catch (const GameException& e) {
        error = e.what();
        return false;
    }
    return true;
}

// Looked up through the side's manager at each call, not cached; null while that manager does not
// exist.
UnitManager* BattleRunner::PlayerTeam() const
{
    return PlayerManager::I() ? PlayerManager::I()->GetUnitManager() : nullptr;
}
UnitManager* BattleRunner::EnemyTeam() const
{
    return EnemyManager::I() ? EnemyManager::I()->GetUnitManager() : nullptr;
}

bool BattleRunner::Step()
{
    return Step(setup.fixedDt);
}

bool BattleRunner::Step(float dt, float realDt)
{
    // Tested before the world moves as well as in EndFrame, so a finished run leaves the world as
    // it was.
    if (over)
        return false;
    world->Step(dt, realDt);
    return EndFrame(dt);
}

// Needs both teams in place, so call it only after Prepare or Setup has succeeded.
bool BattleRunner::EndFrame(float dt)
{
    if (over)
        return false;
    ++frames;
    result.frames = frames;
    result.gameSeconds += dt;
    // The outcome is settled once. Deaths during the settling time can no longer change the winner
    // or the time of decision.
    if (!result.decided) {
        if (EnemyTeam()->IsAllDead()) {
            result.decided = true;
            result.winner = "Player";
            if (ConfettiManager* c = ConfettiManager::Instance())
                c->Play();
        } else if (PlayerTeam()->IsAllDead()) {
            result.decided = true;
            result.winner = "Enemy";
        }
        if (result.decided)
            result.decidedAtSeconds = result.gameSeconds;
    }
    // Adding up many frame times can fall just short of the exact sum; the small tolerance saves
    // an extra frame then. A fight decided at 10 s with 2 s to settle ends on the first frame at
    // about 12 s. maxFrames cuts off the settling time too.
    if ((result.decided && result.gameSeconds - result.decidedAtSeconds >= setup.settleSeconds - 1e-6)
        || frames >= setup.maxFrames)
        over = true;
    return !over;
}

BattleResult BattleRunner::Run()
{
    // Before the first Prepare the run counts as over, so this returns at once with an empty
    // result.
    while (Step()) { }
    return Result();
}

// Adds the shares, unit counts and hash to a copy, so it can be asked for in mid-fight. Without
// both teams, or without a log, those values keep their defaults.
BattleResult BattleRunner::Result() const
{
    BattleResult r = result;
    if (EnemyTeam() && PlayerTeam()) {
        r.enemyDamageShare = EnemyTeam()->GetDamageProportion();
        r.playerDamageShare = PlayerTeam()->GetDamageProportion();
        r.enemyUnits = static_cast<int>(EnemyTeam()->UnitControllers().size());
        r.playerUnits = static_cast<int>(PlayerTeam()->UnitControllers().size());
    }
    if (log) {
        r.hash = log->Hash();
        r.hashFrames = log->Frames();
    }
    return r;
}
