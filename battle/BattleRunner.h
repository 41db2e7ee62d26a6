#pragma once
// Runs one battle outside the game loop: the sandbox main scene (both sides
// with their grids and teams, camera rig, HP bar, reward number, projectile,
// confetti and sound managers), one battle scene, both formations placed on
// their grids, every unit told to fight (player units first), and the game
// controller's finish check once per frame: the enemy side is tested first,
// so a frame that wipes out both sides is the enemy's defeat; the run goes on
// for settleSeconds after the wipe-out, then stops.
//
// Used by the battle sandbox, the tests and the benchmark. Reads the bundles
// in engine::DataDir() through ABManager (the scene bundle directly). Owns
// its world, which must be the only one alive (one world per process).
// Registers the engine, render, UI, navigation and battle types itself.
// Formations: unit ids by cell, "|"-separated, 0 for an empty cell (the
// level table's form). More cells than the grid holds add rows behind the
// side's grid (`columns` per row, default the grid's own).
//
// Driving it from a window loop (render between frames):
//   BattleRunner runner;
//   runner.Setup(setup, error);
//   while (!runner.IsOver()) {
//       runner.Step(measuredDt, realDt);            // world step + finish check
//       SceneRenderer::Build(runner.World(), list); // then render `list`
//   }
// or, when the loop steps runner.World() itself, call EndFrame(dt) after
// each World::Step(dt).
#include "battle/BattleLog.h"
#include "engine/core/World.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UnitManager;

struct BattleSetup {
    std::string playerFormation;
    std::string enemyFormation;
    std::string scene = "BattleScene1";
    float fixedDt = 1.0f / 60.0f;
    long long maxFrames = 60LL * 300;
    int columns = 0;
    float settleSeconds = 2.0f;
    // When set, the shared random generator is seeded with it as the fight
    // starts (as the game does), so a battle's seed fixes its randomness.
    std::optional<uint64_t> seed;
    // Called once the sandbox main scene is loaded, before the battle scene
    // (benchmarks add probes here).
    std::function<void(engine::World&)> onMainSceneLoaded;
};

struct BattleResult {
    bool decided = false;
    std::string winner; // "Player", "Enemy"; empty when undecided at maxFrames
    float enemyDamageShare = 0; // share of the enemy army's hit points destroyed
    float playerDamageShare = 0;
    int enemyUnits = 0; // units of each side at the end (dead ones included)
    int playerUnits = 0;
    long long frames = 0;
    double gameSeconds = 0;
    double decidedAtSeconds = 0;
    uint64_t hash = 0; // BattleLog of the fight (see battle/BattleLog.h)
    long long hashFrames = 0; // frames it covers
};

class BattleRunner {
public:
    static constexpr const char* sceneFolder = "Customs/Scenes/BattleScene/";
    static constexpr const char* mainScene = "BattleSandbox";

    BattleRunner();
    ~BattleRunner();
    BattleRunner(const BattleRunner&) = delete;
    BattleRunner& operator=(const BattleRunner&) = delete;

    // Builds the world and both armies and starts the battle. False with
    // `error` naming the scene, formation or unit that is wrong.
    bool Setup(const BattleSetup& setup, std::string& error);
    // Places the armies without starting the fight (tests drive units by hand).
    bool Prepare(const BattleSetup& setup, std::string& error);
    // Tells every unit to fight (player units first), runs the camera rig's
    // move to the battle view and starts the battle's log.
    void StartBattle();
    // One frame of setup.fixedDt; false once the run is over.
    bool Step();
    // One frame of `dt` game seconds (realDt: unscaled, -1 = dt); false once
    // the run is over (then nothing is stepped).
    bool Step(float dt, float realDt = -1.0f);
    // The finish check and frame count for a frame of `dt` seconds that the
    // caller stepped on World() itself; false once the run is over.
    bool EndFrame(float dt);
    bool IsOver() const { return over; }
    // Steps until over.
    BattleResult Run();
    BattleResult Result() const;

    engine::World& World() { return *world; }
    UnitManager* PlayerTeam() const;
    UnitManager* EnemyTeam() const;
    // The log of the fight started by StartBattle (null before).
    BattleLog* Log() const { return log.Get(); }

    static std::vector<int32_t> ParseFormation(const std::string& text, std::string& error);

private:
    bool LoadScene(const std::string& name, std::string& error);
    bool PlaceArmy(bool player, const std::vector<int32_t>& ids, std::string& error);

    std::unique_ptr<engine::World> world;
    engine::Ref<BattleLog> log;
    BattleSetup setup;
    BattleResult result;
    long long frames = 0;
    bool over = true; // until Prepare
};
