// Whole battles in the sandbox: outcome, ending, bounded time, and a battle
// that depends on its formations alone.
#include "BattleTestSupport.h"
#include "battle/BattleCode.h"
#include "battle/HitEffects.h"
#include "economy/ConfigManager.h"
#include "engine/core/Display.h"
#include "engine/nav/NavMeshSurface.h"

#include <optional>

namespace {
BattleResult RunBattle(const std::string& player, const std::string& enemy, const std::string& scene = "BattleScene1")
{
    UseTestData();
    BattleRunner runner;
    BattleSetup s;
    s.playerFormation = player;
    s.enemyFormation = enemy;
    s.scene = scene;
    s.maxFrames = 60LL * 120;
    s.settleSeconds = 0.5f;
    std::string error;
    EXPECT_TRUE(runner.Setup(s, error)) << error;
    return runner.Run();
}
} // namespace

TEST(SandboxBattle, StrongerArmyWins)
{
    BattleResult r
        = RunBattle("0|0|2005|0|0|0|0|0|0|0|1005|1005|1005|0|0", "1001|1001|1001|0|0|0|0|2001|0|0|0|0|0|0|0");
    EXPECT_TRUE(r.decided);
    EXPECT_EQ(r.winner, "Player");
    EXPECT_FLOAT_EQ(r.enemyDamageShare, 1.0f);
    EXPECT_LT(r.playerDamageShare, 1.0f);
}

TEST(SandboxBattle, EqualMirroredArmiesEnd)
{
    const std::string army = "0|2003|2003|0|0|0|0|0|0|0|1003|1003|1003|1003|0";
    // The enemy grid is the player's mirrored: the same units stand face to face.
    const std::string mirrored = "1003|1003|1003|1003|0|0|0|0|0|0|0|2003|2003|0|0";
    BattleResult r = RunBattle(army, mirrored);
    EXPECT_TRUE(r.decided);
    // Which of two equal armies wins is left open; one of them must be wiped out.
    EXPECT_TRUE(r.enemyDamageShare >= 1.0f || r.playerDamageShare >= 1.0f);
}

TEST(SandboxBattle, BattlesEndWithinBoundedTime)
{
    struct Case {
        const char* player;
        const char* enemy;
        const char* scene;
    } cases[] = {
        { "0|0|1001|0|0|0|0|0|0|0|0|0|0|0|0", "0|0|1002|0|0|0|0|0|0|0|0|0|0|0|0", "BattleScene1" },
        { "2001|2001|2001|0|0|0|0|0|0|0|1002|1002|0|0|0", "1003|1003|0|0|0|0|0|0|0|0|0|2002|0|0|0", "BattleScene2" },
        { "0|2004|0|0|0|0|0|0|0|0|1001|1004|1001|0|0", "1002|1002|1002|1002|1002|0|0|0|0|0|2002|2002|2002|0|0",
            "BattleScene3" },
    };
    for (const Case& c : cases) {
        BattleResult r = RunBattle(c.player, c.enemy, c.scene);
        EXPECT_TRUE(r.decided) << c.scene << " " << c.player;
        EXPECT_LT(r.decidedAtSeconds, 90.0) << c.scene;
    }
}

TEST(SandboxBattle, BattleStartLoadsTheBakedNavigationMesh)
{
    UseTestData();
    BattleRunner runner;
    BattleSetup s;
    // A formation may be shorter than the grid; the cells it does not mention stay empty.
    s.playerFormation = "0|0|1001";
    s.enemyFormation = "0|0|1001";
    s.scene = "BattleScene2";
    std::string error;
    ASSERT_TRUE(runner.Prepare(s, error)) << error;
    engine::NavMeshSurface* surface = engine::NavMeshSurface::Active();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->UsedBakedMesh());
    EXPECT_TRUE(surface->World()->Mesh().IsValid());
}

TEST(SandboxBattle, BothSidesWipedInOneFrameIsTheEnemysDefeat)
{
    UseTestData();
    BattleRunner runner;
    BattleSetup s;
    s.playerFormation = "0|0|1001";
    s.enemyFormation = "0|0|1001";
    s.settleSeconds = 0;
    std::string error;
    ASSERT_TRUE(runner.Prepare(s, error)) << error;
    // Both teams are emptied before Run, so the first check of the outcome finds both dead. The
    // tie must go to the player.
    for (UnitController* u : runner.PlayerTeam()->UnitControllers())
        u->SetHp(0);
    for (UnitController* u : runner.EnemyTeam()->UnitControllers())
        u->SetHp(0);
    runner.Run();
    BattleResult r = runner.Result();
    EXPECT_EQ(r.winner, "Player");
    EXPECT_FLOAT_EQ(r.enemyDamageShare, 1.0f);
}

TEST(SandboxBattle, BadFormationIsReportedWithTheCell)
{
    UseTestData();
    BattleRunner runner;
    BattleSetup s;
    s.playerFormation = "0|x|1001";
    std::string error;
    // Pieces are counted from 0, so the unreadable "x" is cell 1. The second formation parses as
    // numbers, but its id is refused and must be quoted.
    EXPECT_FALSE(runner.Setup(s, error));
    EXPECT_NE(error.find("cell 1"), std::string::npos) << error;
    s.playerFormation = "0|0|4242";
    // Clearing keeps the first message from satisfying the second check.
    error.clear();
    EXPECT_FALSE(runner.Setup(s, error));
    EXPECT_NE(error.find("4242"), std::string::npos) << error;
}

TEST(SandboxBattle, ABattleIsFoughtAlikeWhetherOrNotItIsDrawn)
{
    // The effects of a drawn battle (sparks, dust, knockback, fading
    // bodies, shake) run beside the fight and must not change a frame of it.
    const std::string player = "0|2004|2004|2004|0|0|0|0|0|0|0|1005|1005|1005|0";
    const std::string enemy = "1004|1004|1004|1004|0|2003|2003|2003|0|0|0|0|0|0|0";
    BattleResult headless = RunBattle(player, enemy);
    engine::Display::drawing = true;
    UseTestData();
    BattleRunner runner;
    BattleSetup s;
    s.playerFormation = player;
    s.enemyFormation = enemy;
    s.maxFrames = 60LL * 120;
    s.settleSeconds = 0.5f;
    std::string error;
    bool set = runner.Setup(s, error);
    BattleResult drawn = set ? runner.Run() : BattleResult {};
    int pools = HitEffects::I() ? HitEffects::I()->PoolCount() : 0;
    engine::Display::drawing = false;
    ASSERT_TRUE(set) << error;
    EXPECT_GT(pools, 0) << "the drawn battle showed its effects";
    EXPECT_TRUE(headless.decided);
    EXPECT_EQ(drawn.winner, headless.winner);
    EXPECT_EQ(drawn.frames, headless.frames);
    EXPECT_EQ(drawn.hashFrames, headless.hashFrames);
    EXPECT_EQ(drawn.hash, headless.hash);
}

TEST(SandboxBattle, BodiesLeftInTheSkillPoolsFromEarlierFightsChangeNothing)
{
    // Levels 12, 17 and 23 as the bot fought them after earlier levels in
    // the same scene. Skill bodies fly in the order they woke, and these
    // battles each have a frame where two archers' arrows meet their
    // shooters: the one that flies first kills the other's shooter, whose
    // arrow is lost. A scene that fought before holds idle bodies in its
    // pools; made earlier and handed out in another order, they flew in
    // another order than a fresh scene's.
    UseTestData();
    for (const char* text : { "AQFOCZ9lfDbLbQAAAAwPljAAAAAAAAFDBAAACFBAAAAAAAilhAD7nMv7",
             "AQEHvKY8j6cgmQAAABEPljihAAAAAAFEBAAADFCAAAAAAAjliAAOGiu2",
             "AQGC57uIT59BBQAAABcPlkjAAAAAAAFEDCAAEFCAAAAAAAkliAB3gA9u" }) {
        std::string error;
        std::optional<BattleCode> code = BattleCode::Decode(text, error);
        ASSERT_TRUE(code) << error;
        BattleSetup s;
        s.playerFormation = code->FormationText(true);
        s.enemyFormation = code->FormationText(false);
        s.scene = ConfigManager::GetLevelConfig(code->level).Scene;
        s.seed = code->seed;
        BattleResult fresh;
        {
            BattleRunner runner; // one world at a time
            ASSERT_TRUE(runner.Setup(s, error)) << error;
            fresh = runner.Run();
        }
        ASSERT_TRUE(fresh.decided) << text;

        BattleRunner runner;
        ASSERT_TRUE(runner.Prepare(s, error)) << error;
        ASSERT_NO_FATAL_FAILURE(LeaveIdleArrows());
        runner.StartBattle();
        const BattleResult used = runner.Run();
        EXPECT_EQ(used.winner, fresh.winner) << text;
        EXPECT_EQ(used.hashFrames, fresh.hashFrames) << text;
        EXPECT_EQ(used.hash, fresh.hash) << text << ": the pools' history changed the battle";
    }
}
