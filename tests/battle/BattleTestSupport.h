#pragma once
// Shared set-up of the battle tests: the built bundles, a private storage
// folder of our own, a quiet log, and a runner with both armies placed.
#include "battle/BattleRunner.h"
#include "battle/SkillManager.h"
#include "battle/UnitController.h"
#include "battle/UnitManager.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

inline void UseTestData()
{
    engine::SetDataDir(MF_TEST_DATA_DIR);
    auto dir = std::filesystem::temp_directory_path() / "mergefront-battle-tests";
    std::filesystem::create_directories(dir);
    engine::SetPersistentDataPath(dir.string());
    engine::SetLogToStderr(false);
}

// What earlier fights leave in the loaded battle scene's skill pools: 13
// idle arrows (the body of ranged grades 1 to 5), given back last made first.
// Handed out from these pools, the arrows of the level 12, 17 and 23 battles
// in SandboxBattleTest fly in another order than in a fresh scene.
inline void LeaveIdleArrows()
{
    SkillManager* skills = SkillManager::Instance();
    ASSERT_NE(skills, nullptr);
    std::vector<engine::Node*> bodies;
    for (int i = 0; i < 13; ++i)
        bodies.push_back(skills->GetObj("Arrow_01"));
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it)
        skills->Collect(*it);
}

// A runner with both formations placed but the fight not started.
class BattleFixture : public ::testing::Test {
protected:
    void SetUp() override { UseTestData(); }
    void Prepare(const std::string& player, const std::string& enemy, const std::string& scene = "BattleScene1")
    {
        BattleSetup s;
        s.playerFormation = player;
        s.enemyFormation = enemy;
        s.scene = scene;
        std::string error;
        ASSERT_TRUE(runner.Prepare(s, error)) << error;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            runner.World().Step(1.0f / 60.0f);
    }
    UnitController* Player(int i) { return runner.PlayerTeam()->UnitControllers().at(static_cast<size_t>(i)); }
    UnitController* Enemy(int i) { return runner.EnemyTeam()->UnitControllers().at(static_cast<size_t>(i)); }
    BattleRunner runner;
};
