// Unit operations driven by hand: target choice, range tests, attack timing,
// damage paths, flash, death. Units come from the real template and models.
#include "BattleTestSupport.h"
#include "assets/ABManager.h"
#include "battle/HPBarController.h"
#include "battle/HurtNumberController.h"
#include "battle/SkillManager.h"
#include "economy/ConfigManager.h"
#include "engine/core/StateMachine.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "ui/framework/GameControllerApi.h"

#include <algorithm>

namespace {
// Events delivered to a unit's Active machine, in order.
struct EventLog {
    // Holds only the first of the three strings each onEvent call passes.
    std::vector<std::string> events;
    // The handler keeps a pointer to this log, so the log must stay alive and in place for as long
    // as the unit's machine can report events. The handler is assigned, so attaching another log
    // to the same unit replaces the earlier one.
    void Attach(UnitController* u)
    {
        u->FSMActive()->onEvent
            = [this](const std::string& e, const std::string&, const std::string&) { events.push_back(e); };
    }
    bool Has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
    // An empty log gives an empty string, so a comparison with an expected event name fails in the
    // normal way instead of reading past the vector.
    std::string Last() const { return events.empty() ? "" : events.back(); }
};

// Height is set to 0 each time, so the distances in these tests lie in the ground plane.
void Place(UnitController* u, float x, float z)
{
    u->GetNode()->SetPosition({ x, 0, z });
}

// The controller as a unit sees it: it counts the battle page refreshes.
struct CountingController : GameControllerApi {
    int refreshes = 0;
    void RefreshBattleReward() override { ++refreshes; }
    void CreateMeleeUnit() override { }
    void CreateRemoteUnit() override { }
    void CreateFreeMeleeUnit() override { }
    void CreateFreeRemoteUnit() override { }
    void StartBattle() override { }
    float GetDamageProportion() const override { return 0; }
    void OnReceiveLevelReward() override { }
    void OnReceiveOfflineReward() override { }
    void OnReceiveFlyDragonReward() override { }
    void ReceiveGiveUnit() override { }
    void ShowRewardedVideo(std::function<void()>) override { }
    void ShowInterstitial(std::function<void()>) override { }
    void GetFlyDragonReward() override { }
};

// Base of the hand-driven tests. The installed controller is a member of the fixture, so the count
// it keeps is that of one test and starts at 0.
class UnitOps : public BattleFixture {
protected:
    void SetUp() override
    {
        BattleFixture::SetUp();
        GameControllerApi::Install(&controller);
    }
    // The installed pointer refers to a member of this fixture, so it has to be withdrawn before
    // the fixture is destroyed.
    void TearDown() override { GameControllerApi::Clear(&controller); }
    CountingController controller;
    // An alias, not a copy: tests can read and reset the controller's count through it.
    int& refreshes = controller.refreshes;
};

// Every enemy stands at z = 2 and the searcher at the origin, so x alone decides the order. In the
// first case x = 5, 3, 4, 6 gives squared distances 29, 13, 20, 40, and enemy 1 wins.
TEST_F(UnitOps, FindTargetChoosesTheNearestLivingEnemyEarlierInTeamOrderOnTies)
{
    // A 0 in the formation is an empty slot. Player(0) still finds the 1001 behind two of them,
    // because the index counts units and not slots.
    Prepare("0|0|1001", "1001|1001|1001|1001");
    UnitController* me = Player(0);
    EventLog log;
    log.Attach(me);
    me->targets = runner.EnemyTeam();
    Place(me, 0, 0);
    struct Case {
        float x[4];
        bool dead[4];
        int expected; // -1: none
    } cases[] = {
        { { 5, 3, 4, 6 }, {}, 1 },
        { { 3, 3, 3, 3 }, {}, 0 }, // ties: team order
        { { 5, -3, 3, 6 }, { false, false, false, false }, 1 }, // the same distance on the other side: first wins
        { { 1, 2, 3, 4 }, { true, false, false, false }, 1 }, // dead skipped
        { { 1, 2, 3, 4 }, { true, true, true, true }, -1 },
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) {
            UnitController* e = Enemy(i);
            Place(e, c.x[i], 2);
            // Positions and hp of all four enemies are set again for each case, so a unit killed
            // in one case is alive in the next unless that case kills it too.
            e->SetHp(c.dead[i] ? 0 : e->config.Hp);
        }
        // Without this, the last event of the previous case could pass for the result of this
        // search.
        log.events.clear();
        me->FindTarget();
        Frames(1);
        // With units present but all of them dead, the target is cleared. A team without units
        // behaves differently: there the old target stays.
        if (c.expected < 0) {
            EXPECT_EQ(me->target.Get(), nullptr);
            EXPECT_EQ(log.Last(), "NotFoundTarget");
        } else {
            EXPECT_EQ(me->target.Get(), Enemy(c.expected));
            EXPECT_EQ(log.Last(), "FoundTarget");
        }
    }
}

TEST_F(UnitOps, FindTargetSeesMovesAndDeathsBetweenSearchesOfOneFrame)
{
    // Searches keep the team's places between calls: each must still see the
    // units where they stand now, moved by hand or with their team's node.
    Prepare("0|0|1001", "1001|1001");
    UnitController* me = Player(0);
    me->targets = runner.EnemyTeam();
    Place(me, 11, 2);
    Place(Enemy(0), 1, 2);
    Place(Enemy(1), 3, 2);
    // The searcher is at x = 11, so the enemies at 1 and 3 are 10 and 8 away and the second is
    // chosen.
    me->FindTarget();
    EXPECT_EQ(me->target.Get(), Enemy(1));
    // Enemy 0 is now 1 away against 8, so a search that reused the places of the previous call
    // would still answer enemy 1.
    Place(Enemy(0), 10, 2);
    me->FindTarget();
    EXPECT_EQ(me->target.Get(), Enemy(0));
    Enemy(0)->SetHp(0);
    me->FindTarget();
    EXPECT_EQ(me->target.Get(), Enemy(1));
    // Living again and back at x = 1, enemy 0 is the farther one once more. This sets up the next
    // step, where only the team's node moves.
    Enemy(0)->SetHp(Enemy(0)->config.Hp);
    Place(Enemy(0), 1, 2);
    me->FindTarget();
    EXPECT_EQ(me->target.Get(), Enemy(1));
    engine::Node* team = runner.EnemyTeam()->GetNode();
    team->SetPosition(team->GetPosition() + engine::Vector3 { 10, 0, 0 }); // the enemies now at 11 and 13
    // The distances are now 0 and 2, so the choice flips although neither enemy's own node was
    // touched.
    me->FindTarget();
    EXPECT_EQ(me->target.Get(), Enemy(0));
}

// The target is set beforehand to a living enemy so that the test can tell "left alone" from
// "cleared". Only the event reports the failed search, so a caller must not take a set target as
// proof that the search succeeded.
TEST_F(UnitOps, FindTargetOnAnEmptyTeamKeepsTheOldTarget)
{
    Prepare("0|0|1001", "1001");
    UnitController* me = Player(0);
    EventLog log;
    log.Attach(me);
    me->target = Enemy(0);
    me->targets = runner.World().CreateNode("NoUnits")->AddComponent<UnitManager>();
    me->FindTarget();
    Frames(1);
    EXPECT_EQ(log.Last(), "NotFoundTarget");
    EXPECT_EQ(me->target.Get(), Enemy(0));
}

// Operations queue their events, and the machine hands them out in the next frame. This is why the
// other tests run at least one frame between an operation and a look at the log.
TEST_F(UnitOps, EventsArriveOneFrameLater)
{
    Prepare("0|0|1001", "1001");
    UnitController* me = Player(0);
    EventLog log;
    log.Attach(me);
    me->targets = runner.EnemyTeam();
    me->FindTarget();
    EXPECT_TRUE(log.events.empty());
    Frames(1);
    EXPECT_EQ(log.events, std::vector<std::string> { "FoundTarget" });
}

// Two separate range rules for melee units are pinned here. CheckAtkRange compares with the radii
// plus a fixed 1 and excludes the boundary, while IsEnterAtkRange compares with the radii plus
// atkRange and includes it. At exactly that distance one says out and the other says in.
TEST_F(UnitOps, RangeTestsAndTheirBoundaries)
{
    Prepare("0|0|1001|2001", "1001");
    UnitController* melee = Player(0);
    UnitController* ranged = Player(1);
    UnitController* enemy = Enemy(0);
    // Distances run between centres, so both radii count. With radii of 0.3 each, r would be 0.6
    // and the fixed limit 1.6.
    const float r = melee->GetRadius() + enemy->GetRadius();
    const float reach = r + melee->atkRange;
    const float fixed = r + 1.0f;
    struct Case {
        UnitController* unit;
        float distance;
        const char* event; // CheckAtkRange()
        bool enters; // IsEnterAtkRange
    } cases[] = {
        { melee, fixed, "OutAtkRange", true }, // strict < with the fixed margin
        { melee, std::nextafter(fixed, 0.0f), "InAtkRange", true },
        { melee, reach, "OutAtkRange", true }, // <= with atkRange (here 1 as well)
        { melee, std::nextafter(reach, 100.0f), "OutAtkRange", false },
        { ranged, 40.0f, "InAtkRange", true }, // ranged: always in range
    };
    // The boundary cases use nextafter, which moves the distance by a single float step. A change
    // from < to <=, or the reverse, therefore shows up.
    for (const Case& c : cases) {
        EventLog log;
        log.Attach(c.unit);
        Place(c.unit, 0, 0);
        Place(enemy, c.distance, 0);
        c.unit->target = enemy;
        c.unit->CheckAtkRange();
        Frames(1);
        EXPECT_EQ(log.Last(), c.event) << c.distance;
        EXPECT_EQ(c.unit->IsEnterAtkRange(enemy), c.enters) << c.distance;
    }
}

// An atkRange other than 1 separates the configured reach from the fixed margin, which the table
// of the previous test cannot do. The enemy stands along z here, so both axes are covered.
TEST_F(UnitOps, MeleeReachUsesTheConfiguredAtkRange)
{
    Prepare("0|0|1001", "1001");
    UnitController* me = Player(0);
    UnitController* enemy = Enemy(0);
    me->atkRange = 2.5f;
    const float reach = me->GetRadius() + enemy->GetRadius() + 2.5f;
    Place(me, 0, 0);
    Place(enemy, 0, reach);
    EXPECT_TRUE(me->IsEnterAtkRange(enemy));
    Place(enemy, 0, reach + 0.01f);
    EXPECT_FALSE(me->IsEnterAtkRange(enemy));
}

// A radius of zero or less is replaced by 0.3. Negative hp is raised to 0, which makes the unit
// dead from its first moment.
TEST_F(UnitOps, CreationTakesTheConfigurationAndDefaultsTheRadius)
{
    Prepare("", "");
    // A copy, so the changes made for each case do not reach the loaded table that other units
    // read.
    ArmsConfig cfg = *ConfigManager::GetArmsConfig(1001);
    UnitController* templ = ABManager::I().LoadUnitPrefab("unit");
    struct Case {
        float obs;
        int32_t hp;
        float radius;
        int32_t startHp;
    } cases[] = { { 0.0f, 100, 0.3f, 100 }, { -1.0f, 100, 0.3f, 100 }, { 0.55f, -5, 0.55f, 0 } };
    for (const Case& c : cases) {
        cfg.ObsRadius = c.obs;
        cfg.Hp = c.hp;
        templ->Create({ 0, 0, -5 }, runner.PlayerTeam(), UnitCamp::Player, cfg);
        // Create adds the new unit at the end of the team's list, so back() is the one just made.
        UnitController* u = runner.PlayerTeam()->UnitControllers().back();
        EXPECT_FLOAT_EQ(u->GetRadius(), c.radius);
        EXPECT_EQ(u->hp(), c.startHp);
        EXPECT_EQ(u->IsDead(), c.startHp == 0);
        EXPECT_EQ(u->atk, cfg.Atk);
        EXPECT_FLOAT_EQ(u->uiHeight, cfg.UIHeight);
        EXPECT_NE(u->model.Get(), nullptr);
        EXPECT_EQ(u->hurtNumber.Get(), nullptr); // player units have no reward number
    }
    // The last case started with hp -5. Its unit is dead but still listed, so code that walks a
    // team has to expect dead members.
    EXPECT_TRUE(runner.PlayerTeam()->UnitControllers().back()->IsDead());
}

// The target is 30 away, far beyond any melee reach, and the ranged unit still reports at once
// without walking. Comparing the whole list also rules out a second event.
TEST_F(UnitOps, RangedPursuitReportsEnterAtkRangeOnItsFirstFrame)
{
    Prepare("0|0|2001", "1001");
    UnitController* me = Player(0);
    EventLog log;
    log.Attach(me);
    me->target = Enemy(0);
    Place(Enemy(0), 0, 30);
    me->PursuitTarget();
    Frames(1);
    EXPECT_EQ(log.events, std::vector<std::string> { "EnterAtkRange" });
}

// The two start 12 apart, and three frames are too few to close that gap, so the log must still be
// empty before the target is killed. The death alone then ends the pursuit, with one event.
TEST_F(UnitOps, PursuitEndsWithLoseTargetWhenTheTargetDies)
{
    Prepare("0|0|1001", "1001");
    UnitController* me = Player(0);
    EventLog log;
    log.Attach(me);
    me->target = Enemy(0);
    Place(me, 0, -6);
    Place(Enemy(0), 0, 6);
    me->PursuitTarget();
    Frames(3);
    EXPECT_TRUE(log.events.empty());
    Enemy(0)->SetHp(0);
    Frames(2);
    EXPECT_EQ(log.events, std::vector<std::string> { "LoseTarget" });
}

// The attack routine: hit share, wind-up cases, closing events.
class AttackRoutine : public UnitOps {
protected:
    // Attacker and target face to face, in reach.
    void Duel(const char* attacker)
    {
        // Each call prepares new teams, so unit pointers from an earlier Duel must not be used
        // afterwards. The log is attached again because the attacker is a new unit.
        Prepare(std::string("0|0|") + attacker, "1020");
        me = Player(0);
        foe = Enemy(0);
        log.Attach(me);
        Place(me, 0, 0);
        // A distance of 1 lies inside the fixed margin of 1 plus both radii, so a melee attacker
        // is in range from the start.
        Place(foe, 0, 1.0f);
        me->target = foe;
    }
    // Null until Duel has run, and set anew by every call of it.
    UnitController* me = nullptr;
    UnitController* foe = nullptr;
    EventLog log;
};

// The hit time is measured by counting frames until the target's hp changes. For a state of 1
// second the hit belongs at 0.8 s, which is frame 48, and the tolerance allows one and a half
// frames either way.
TEST_F(AttackRoutine, MeleeHitLandsAtEightyPercentOfTheAttackState)
{
    Duel("1001");
    me->Atk();
    // Read directly after Atk, while the attack state is the current one. Later the animator may
    // be in another state with another length.
    const float length = me->GetAnimator()->CurrentLength();
    ASSERT_GT(length, 0.0f);
    const int32_t before = foe->hp();
    int frame = 0;
    // The limit of 600 frames is 10 seconds. It ends the loop if the hit never comes, and the time
    // check below then fails.
    while (foe->hp() == before && frame < 600) {
        Frames(1);
        ++frame;
    }
    const float at = static_cast<float>(frame) / 60.0f;
    EXPECT_NEAR(at, 0.8f * length, 1.5f / 60.0f);
    EXPECT_EQ(foe->hp(), before - me->atk);
    EXPECT_EQ(refreshes, 1);
    // The closing event comes only when the rest of the attack has run out, so the routine gets
    // two more seconds after the hit.
    Frames(120);
    EXPECT_EQ(log.Last(), "EnterAtkRange");
}

// The arrow counts as fired once the skill manager has an object in use. For a state of 1 second
// that is expected at frame 18.
TEST_F(AttackRoutine, RangedShotLeavesAtThirtyPercent)
{
    Duel("2001");
    me->Atk();
    const float length = me->GetAnimator()->CurrentLength();
    SkillManager* skills = SkillManager::Instance();
    ASSERT_NE(skills, nullptr);
    int frame = 0;
    while (skills->InUseCount() == 0 && frame < 600) {
        Frames(1);
        ++frame;
    }
    EXPECT_NEAR(static_cast<float>(frame) / 60.0f, 0.3f * length, 1.5f / 60.0f);
}

// What a death during the wind-up does to the attack. A dead target takes no melee blow but still
// draws the arrow. A dead attacker does no damage, and its routine reports EnterAtkRange unless
// Dead has stopped it, in which case nothing is reported.
TEST_F(AttackRoutine, WindUpCases)
{
    struct Case {
        const char* attacker;
        bool targetDies;
        bool attackerDies;
        bool callDead;
        const char* closing; // "" = no closing event
        bool shotFired;
    } cases[] = {
        { "1001", true, false, false, "LoseTarget", false },
        { "2001", true, false, false, "LoseTarget", true },
        { "1001", false, true, false, "EnterAtkRange", false },
        { "1001", false, true, true, "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attacker) + (c.targetDies ? " target dies" : " attacker dies"));
        log.events.clear();
        Duel(c.attacker);
        const int32_t foeHp = foe->hp();
        // With the Passive machine running, hp 0 would lead to Dead, and this case would turn into
        // the one after it.
        if (c.attackerDies && !c.callDead)
            me->FSMPassive()->SetEnabled(false); // the death is not played: the routine runs on
        me->Atk();
        // Five frames are about 0.08 s, which is before the 30 percent mark of any attack state
        // longer than about 0.28 s.
        Frames(5);
        if (c.targetDies)
            foe->SetHp(0);
        if (c.attackerDies)
            me->SetHp(0);
        if (c.callDead)
            me->Dead();
        Frames(150);
        if (!c.targetDies) {
            EXPECT_EQ(foe->hp(), foeHp);
        }
        // After 150 frames the arrow may be flying or already back in the pool, so both counts are
        // added. A sum of 0 means that none was ever taken. The case after the arrow shot expects
        // 0 again, so each Duel has to start with an empty pool.
        EXPECT_EQ(
            SkillManager::Instance()->InUseCount() + SkillManager::Instance()->IdleCount("Arrow_01") > 0, c.shotFired);
        EXPECT_EQ(foe->hp() == 0 ? 0 : foe->hp(), c.targetDies ? 0 : foeHp);
        if (*c.closing)
            EXPECT_EQ(log.Last(), c.closing);
        else
            EXPECT_TRUE(log.events.empty()) << log.Last();
    }
}

// Unlike the dead target in the wind-up cases, which is still there to be shot at, a removed one
// gets no arrow at all. The attack still closes with LoseTarget.
TEST_F(AttackRoutine, RangedShotAtATargetThatIsGoneTakesNoBody)
{
    Duel("2001");
    me->Atk();
    Frames(3);
    foe->Remove();
    Frames(150);
    EXPECT_EQ(SkillManager::Instance()->InUseCount(), 0);
    EXPECT_EQ(SkillManager::Instance()->IdleCount("Arrow_01"), 0); // never taken from the pool
    EXPECT_EQ(log.Last(), "LoseTarget");
}

// OnDamage takes hp, flashes, shows the bar and refreshes the battle page. AtkedTarget takes the
// hp and does none of the rest. Both stop at 0 even though the blow is 50 larger than the hp left.
TEST_F(UnitOps, KillingHitThroughEachPath)
{
    struct Case {
        bool throughAtkedTarget;
        bool flashAndBar;
        int refreshes;
    } cases[] = { { false, true, 1 }, { true, false, 0 } };
    for (const Case& c : cases) {
        Prepare("0|0|1001", "1001");
        // The controller outlives Prepare, so the count of the previous case has to be cleared by
        // hand.
        refreshes = 0;
        UnitController* me = Player(0);
        UnitController* foe = Enemy(0);
        me->target = foe;
        me->atk = foe->hp() + 50;
        if (c.throughAtkedTarget)
            me->AtkedTarget();
        else
            foe->OnDamage(me);
        EXPECT_EQ(foe->hp(), 0);
        EXPECT_EQ(foe->IsFlashing(), c.flashAndBar);
        EXPECT_EQ(foe->hpBar->IsShown(), c.flashAndBar);
        EXPECT_EQ(refreshes, c.refreshes);
        // Further hits on the dead: hp stays 0, nothing shows.
        foe->hpBar->Hide();
        me->AtkedTarget();
        foe->OnDamage(me);
        EXPECT_EQ(foe->hp(), 0);
        EXPECT_FALSE(foe->hpBar->IsShown());
        EXPECT_EQ(refreshes, c.refreshes);
    }
}

TEST_F(UnitOps, DamageFlashAppendsTheUnitsOwnMaterialForOneSecond)
{
    Prepare("0|0|1001", "1020");
    UnitController* me = Player(0);
    UnitController* foe = Enemy(0);
    me->atk = 1;
    auto renderers = foe->SkinnedMeshRenderers();
    ASSERT_FALSE(renderers.empty());
    // Asks the renderer afresh at each use, because the flash changes the length of its material
    // list.
    auto materials = [&] { return renderers[0]->GetMaterials(); };
    const engine::Material first = materials().at(0);
    auto shared = ABManager::I().DamageMat();
    ASSERT_TRUE(shared);
    // A snapshot, compared with the shared material after the flash.
    const engine::Material sharedBefore = *shared; // NOLINT(performance-unnecessary-copy-initialization)
    ASSERT_NE(foe->damageMat.get(), shared.get()); // the unit's own copy
    foe->damageMat->color.a = 0.25f; // owned: changing it leaves the shared one alone
    foe->OnDamage(me);
    ASSERT_EQ(materials().size(), 2u);
    EXPECT_EQ(materials()[0].name, first.name);
    EXPECT_EQ(materials()[0].color, first.color);
    EXPECT_EQ(materials()[1].shader, engine::ShaderKind::AdditiveFlash);
    EXPECT_EQ(materials()[1].color, foe->damageMat->color);
    EXPECT_EQ(shared->color, sharedBefore.color);
    EXPECT_GT(sharedBefore.color.a, 0.0f) << "a flash with alpha 0 adds nothing";
    Frames(30);
    foe->OnDamage(me); // no stacking; the second resets the time
    EXPECT_EQ(materials().size(), 2u);
    // This is 80 frames after the first hit but only 50 after the second. Had the second hit not
    // restarted the second, the flash would have ended at frame 60. Twenty frames more make 70
    // since the second hit, and it is gone.
    Frames(50);
    EXPECT_EQ(materials().size(), 2u);
    Frames(20);
    ASSERT_EQ(materials().size(), 1u);
    EXPECT_EQ(materials()[0].name, first.name);
    EXPECT_EQ(materials()[0].color, first.color);
}

// The unit is put into battle and into an attack first, so that the death has running machines, an
// active agent and a live routine to stop.
TEST_F(UnitOps, DeathDisablesMachinesAndAgentAndStopsTheAttack)
{
    Prepare("0|0|1001", "1020");
    UnitController* me = Player(0);
    me->Battle(runner.EnemyTeam());
    Frames(2);
    me->Atk();
    me->SetHp(0);
    Frames(3); // the Passive machine sees the death and calls Dead
    for (engine::StateMachine* m : me->FSMs())
        EXPECT_FALSE(m->IsEnabled());
    EXPECT_FALSE(me->GetNavMeshAgent()->IsEnabled());
    // The attack is a coroutine, and a count of 0 shows that Dead ended it instead of letting it
    // reach its hit.
    EXPECT_EQ(me->RunningCoroutineCount(), 0);
    EXPECT_FALSE(me->hpBar->IsShown());
    Frames(30);
    EXPECT_EQ(me->GetAnimator()->CurrentStateName(), "Dead");
    EXPECT_EQ(runner.PlayerTeam()->UnitControllers().size(), 1u); // the body stays in its team
}

// Raise and Put move only the model below the unit's node. The node keeps its place, so logic that
// reads the unit's position does not notice the lift.
TEST_F(UnitOps, PlacementOperationsLiftAndSetDownTheModel)
{
    Prepare("0|0|1001", "");
    UnitController* me = Player(0);
    engine::Vector3 pos = me->GetNode()->GetPosition();
    me->Raise(1.5f);
    EXPECT_FLOAT_EQ(me->model->GetLocalPosition().y, 1.5f);
    EXPECT_EQ(me->GetNode()->GetPosition(), pos);
    me->Put();
    EXPECT_FLOAT_EQ(me->model->GetLocalPosition().y, 0.0f);
}
} // namespace
