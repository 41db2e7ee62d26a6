// Teams, skill bodies and their pools.
#include "BattleTestSupport.h"
#include "battle/HPBarController.h"
#include "battle/HurtNumberController.h"
#include "battle/SkillManager.h"
#include "engine/core/World.h"

#include <cmath>

// The share is the hit points lost over the configured total: 250 of 400 is 0.625. A plain average
// of the three units' losses, 1, 0 and 0.75, would give about 0.583 instead.
TEST_F(BattleFixture, DamageShareWeighsByConfiguredHp)
{
    Prepare("", "1001|1001|1001");
    auto units = runner.EnemyTeam()->UnitControllers();
    ASSERT_EQ(units.size(), 3u);
    const int32_t hps[3] = { 100, 100, 200 }, now[3] = { 0, 100, 50 };
    for (int i = 0; i < 3; ++i) {
        units[i]->config.Hp = hps[i];
        units[i]->SetHp(now[i]);
    }
    EXPECT_FLOAT_EQ(runner.EnemyTeam()->GetDamageProportion(), 0.625f);
    EXPECT_FALSE(runner.EnemyTeam()->IsAllDead());
    for (auto* u : units)
        u->SetHp(-7); // a negative store is 0
    EXPECT_EQ(units[0]->hp(), 0);
    EXPECT_TRUE(runner.EnemyTeam()->IsAllDead());
    // With nothing left the share is exactly 1, so no tolerance is needed.
    EXPECT_EQ(runner.EnemyTeam()->GetDamageProportion(), 1.0f);
}

TEST_F(BattleFixture, ATeamWithoutUnitsHasLostEverything)
{
    Prepare("", "1001");
    const float share = runner.PlayerTeam()->GetDamageProportion();
    // Without units both the loss and the total are 0, and dividing them would give NaN; the share
    // has to be 1 instead.
    EXPECT_FALSE(std::isnan(share));
    EXPECT_EQ(share, 1.0f);
    EXPECT_TRUE(runner.PlayerTeam()->IsAllDead());
    EXPECT_EQ(runner.EnemyTeam()->GetDamageProportion(), 0.0f);
}

// The player's units look along +z and the enemy's along -z. A limit of 0.99 allows about 8
// degrees of turn.
TEST_F(BattleFixture, ArmiesFaceEachOtherWhenPlaced)
{
    Prepare("0|0|1001|2001", "1001|2001");
    for (UnitController* u : runner.PlayerTeam()->UnitControllers())
        EXPECT_GT(u->GetNode()->Forward().z, 0.99f);
    for (UnitController* u : runner.EnemyTeam()->UnitControllers())
        EXPECT_LT(u->GetNode()->Forward().z, -0.99f);
}

TEST_F(BattleFixture, ClearRemovesEveryUnitWithinTheFrame)
{
    Prepare("0|0|1001|1002", "1001|2001");
    EXPECT_TRUE(runner.PlayerTeam()->IsAllDead() == false);
    auto enemies = runner.EnemyTeam()->UnitControllers();
    // These references turn false when their node is destroyed. They are taken before Clear, since
    // the units that lead to the bar and the number are gone after it.
    engine::Ref<engine::Node> bar(enemies[0]->hpBar->GetNode());
    engine::Ref<engine::Node> number(enemies[0]->hurtNumber->GetNode());
    runner.EnemyTeam()->Clear();
    EXPECT_TRUE(runner.EnemyTeam()->UnitControllers().empty());
    EXPECT_TRUE(runner.EnemyTeam()->IsAllDead()); // no units: all dead
    // No frame is stepped between Clear and this check, so the nodes must be destroyed at once and
    // not at the end of a frame.
    EXPECT_FALSE(bar);
    EXPECT_FALSE(number);
    EXPECT_EQ(runner.PlayerTeam()->UnitControllers().size(), 2u);
}

// Shoot places one archer and one target and fires a single body; Body and FramesToHit then follow
// it. The fight is never started, so nothing else takes the target's hit points. The pointers and
// hp mean something only after Shoot.
class Skills : public BattleFixture {
protected:
    void Shoot(float distance)
    {
        Prepare("0|0|2001", "1020");
        shooter = Player(0);
        foe = Enemy(0);
        shooter->GetNode()->SetPosition({ 0, 0, 0 });
        foe->GetNode()->SetPosition({ 0, 0, distance });
        // Kept from before the shot, so tests can tell how much the hit took.
        hp = foe->hp();
        SkillManager::Instance()->CreateSkill(shooter, foe);
    }
    // Idle bodies stay children of the manager but are inactive, so the first active child is the
    // one in flight. Returns null when none is.
    SkillMono* Body()
    {
        auto* n = SkillManager::Instance()->GetNode();
        for (int i = 0; i < n->ChildCount(); ++i)
            if (n->GetChild(i)->ActiveSelf())
                return n->GetChild(i)->GetComponent<SkillMono>();
        return nullptr;
    }
    // Steps until no body is in use and returns that frame, counted from 1, or -1 if the limit
    // runs out. A lost shot also ends the use, so callers check the hit points as well.
    int FramesToHit(int limit)
    {
        for (int f = 1; f <= limit; ++f) {
            Frames(1);
            if (SkillManager::Instance()->InUseCount() == 0)
                return f;
        }
        return -1;
    }
    UnitController* shooter = nullptr;
    UnitController* foe = nullptr;
    int32_t hp = 0;
};

TEST_F(Skills, ArcHeightIsTheDistanceClampedToTwoAndEight)
{
    // A distance of 1 is raised to height 2, 5 stays 5, and 20 is held at 8.
    struct Case {
        float distance, height;
    } cases[] = { { 1, 2 }, { 5, 5 }, { 20, 8 } };
    for (auto c : cases) {
        Shoot(c.distance);
        ASSERT_NE(Body(), nullptr);
        EXPECT_FLOAT_EQ(Body()->tmpPosition.y, c.height);
        // The point lies halfway along the flight, on z because Shoot lines both units up on that
        // axis.
        EXPECT_FLOAT_EQ(Body()->tmpPosition.z, c.distance / 2);
    }
}

TEST_F(Skills, AStillTargetTenAwayIsHitWithinTwoSecondsAndInsideItsRadius)
{
    Shoot(10);
    const float radius = foe->GetRadius();
    int f = FramesToHit(200);
    ASSERT_GT(f, 0);
    EXPECT_LE(f, 120);
    EXPECT_LT(f, 118); // within the radius before progress reaches 1
    EXPECT_EQ(foe->hp(), hp - shooter->atk);
    // The body has been given back and is inactive, so Body() would not find it. As the first
    // child it still holds the position and progress of its hit.
    SkillMono* body = SkillManager::Instance()->GetNode()->GetChild(0)->GetComponent<SkillMono>();
    EXPECT_LE(engine::Distance(body->GetNode()->GetPosition(), foe->GetNode()->GetPosition()), radius + 1e-4f);
    EXPECT_LT(body->curTime, 1.0f);
}

TEST_F(Skills, FlightTimeGrowsWithTheDistance)
{
    // Progress advances by speed / distance per second: about distance / speed.
    float last = 0;
    for (float d : { 4.0f, 8.0f, 16.0f }) {
        Shoot(d);
        const int f = FramesToHit(600);
        ASSERT_GT(f, 0) << d;
        const float seconds = static_cast<float>(f) / 60.0f;
        // The margin of one and a half frames covers counting in whole frames.
        EXPECT_LE(seconds, d / SkillMono::speed + 1.5f / 60.0f) << d;
        // The hit comes early, once the body is within the target's radius, so a flight may be up
        // to a quarter shorter than distance / speed.
        EXPECT_GE(seconds, 0.75f * d / SkillMono::speed) << d;
        EXPECT_GT(seconds, last) << d;
        last = seconds;
    }
}

TEST_F(Skills, BezierPoints)
{
    engine::Vector3 a { 0, 0, 0 }, b { 1, 4, 0 }, c { 2, 0, 0 };
    EXPECT_EQ(SkillMono::Bezier_2(a, b, c, 0), a);
    EXPECT_EQ(SkillMono::Bezier_2(a, b, c, 1), c);
    // Halfway, the ends weigh a quarter each and the middle point half: x = 0.5 + 0.5 = 1 and y =
    // 4 / 2 = 2.
    EXPECT_EQ(SkillMono::Bezier_2(a, b, c, 0.5f), (engine::Vector3 { 1, 2, 0 }));
}

TEST_F(Skills, ShooterDiesInFlightTheShotIsLost)
{
    Shoot(10);
    Frames(10);
    shooter->SetHp(0);
    // One frame is enough to notice the dead shooter; the body is given back without harming the
    // target.
    Frames(1);
    EXPECT_EQ(SkillManager::Instance()->InUseCount(), 0);
    EXPECT_EQ(foe->hp(), hp);
}

TEST_F(Skills, TargetDiesInFlightTheBodyArrivesAndIsGivenBack)
{
    Shoot(10);
    Frames(10);
    foe->SetHp(0);
    // A positive frame means that the body finished its flight although the target was already
    // dead.
    EXPECT_GT(FramesToHit(200), 0);
    EXPECT_EQ(foe->hp(), 0);
    EXPECT_EQ(SkillManager::Instance()->IdleCount("Arrow_01"), 1);
}

TEST_F(Skills, TargetObjectGoneTheBodyStaysWhereItIs)
{
    Shoot(10);
    Frames(10);
    SkillMono* body = Body();
    engine::Vector3 at = body->GetNode()->GetPosition();
    // Unlike death, this takes the target's object away, so foe must not be used after it.
    foe->Remove();
    Frames(60);
    EXPECT_EQ(body->GetNode()->GetPosition(), at);
    // The body neither moves on nor returns to its pool; it still counts as in use a second later.
    EXPECT_EQ(SkillManager::Instance()->InUseCount(), 1);
}

// The body given back first is handed out first, so a comes before b. The order matters because
// bodies taken from a pool take part in the fight.
TEST_F(Skills, PoolsHandOutFirstInFirstOut)
{
    Prepare("", "");
    SkillManager* m = SkillManager::Instance();
    engine::Node* a = m->GetObj("Arrow_01");
    engine::Node* b = m->GetObj("Arrow_01");
    ASSERT_TRUE(a && b && a != b);
    m->Collect(a);
    m->Collect(b);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_EQ(m->IdleCount("Arrow_01"), 2);
    EXPECT_EQ(m->GetObj("Arrow_01"), a);
    EXPECT_EQ(m->GetObj("Arrow_01"), b);
    EXPECT_NE(m->GetObj("Arrow_01"), nullptr); // empty queue: a new copy
    // a, b and the new copy.
    EXPECT_EQ(m->InUseCount(), 3);
}

TEST_F(Skills, MissingTemplatesAndStrangersAreReported)
{
    Prepare("0|0|2001", "1001");
    // Must exist before the calls below, as it can only hold what is logged while it lives.
    engine::LogCapture logs;
    SkillManager* m = SkillManager::Instance();
    EXPECT_EQ(m->GetObj("NoSuchBody"), nullptr);
    // Asking for an unknown body must not leave an empty pool under its name.
    EXPECT_FALSE(m->HasPool("NoSuchBody"));
    // Changes the name in this unit's config, so CreateSkill meets the missing template by the way
    // a real shot takes.
    Player(0)->config.ProjectilePrefab = "NoSuchBody";
    m->CreateSkill(Player(0), Enemy(0));
    EXPECT_TRUE(logs.Contains("不存在技能体:NoSuchBody"));
    engine::Node* stranger = runner.World().CreateNode("Stranger");
    m->Collect(stranger);
    EXPECT_TRUE(logs.Contains("对象池中没有该物体:Stranger"));
    // Collect switches off the bodies it takes back; a node from outside the pools is only
    // reported and stays active.
    EXPECT_TRUE(stranger->ActiveSelf());
}
