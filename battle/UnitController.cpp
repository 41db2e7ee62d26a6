/*
 * Runs one soldier from creation to death. Create copies the template under a team, Battle hands
 * over the opposing team, and the battle operations then report each outcome as an event to the
 * "Active" machine. There are two ways to fight: single steps such as MoveToTarget and
 * AtkedTarget, or PursuitTarget and Atk, where the CauseDamage routine times the blow. Both work
 * on the shared `target`, which FindTarget picks from `targets`, so Battle has to come first.
 * Update advances the clocks of attack, flash and pop, while hits restart the flash.
 */
#include "battle/UnitController.h"

#include "assets/ABManager.h"
#include "audio/AudioManager.h"
#include "base/StateMachineTool.h"
#include "battle/HPBarController.h"
#include "battle/HitEffects.h"
#include "battle/HurtNumberController.h"
#include "battle/SkillManager.h"
#include "battle/UnitManager.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/StateMachine.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "field/AnimatorTool.h"
#include "field/CameraManager.h"
#include "ui/framework/GameControllerApi.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int32_t meleeType = 1;
// Compared with config.Type, not with the `type` field. A record with neither value is held to
// melee range but uses the ranged timing, and CauseDamage does nothing for it.
constexpr int32_t remoteType = 2;
constexpr float crossFadeShare = 0.25f;
// IsFlashing stays true for this whole time, although the blink itself fades much sooner.
constexpr float flashSeconds = 1.0f;
// How long the white blink of a hit takes to fade out.
constexpr float flashFadeSeconds = 0.15f;
// Used by the stepwise CheckAtkRange() in place of atkRange; the pursuit's test, IsEnterAtkRange,
// uses atkRange.
constexpr float fixedReachMargin = 1.0f;
// Share of the attack's length that passes before the blow lands: an attack of 1.5 seconds hurts
// after 1.2.
constexpr float meleeHitShare = 0.8f;
constexpr float remoteReleaseShare = 0.3f;
} // namespace

// Defined here because the header only forward-declares NavPath, and destroying the unique_ptr to
// it needs the full type.
UnitController::UnitController() = default;
UnitController::~UnitController() = default;

// ---- cached lookups ---------------------------------------------------------

const std::vector<engine::MeshRenderer*>& UnitController::SkinnedMeshRenderers()
{
    // The flag, not an empty list, marks the search as done, so a unit without skinned renderers
    // does not walk its tree on every call. The model must be attached before the first call,
    // because later renderers are not picked up.
    if (!renderersFound) {
        renderersFound = true;
        for (engine::MeshRenderer* r : GetNode()->GetComponentsInChildren<engine::MeshRenderer>(true))
            if (!r->GetBones().empty())
                skinnedMeshRenderers.push_back(r);
    }
    return skinnedMeshRenderers;
}

engine::Animator* UnitController::GetAnimator()
{
    // As with the renderers, one search settles it: if no animator is found the first time, the
    // unit goes on without one and attacks run on atkClock.
    if (!animatorFound) {
        animatorFound = true;
        animator = GetNode()->GetComponentInChildren<engine::Animator>(true);
    }
    return animator.Get();
}

engine::NavMeshAgent* UnitController::GetNavMeshAgent()
{
    // No flag here: the lookup repeats while the reference is empty, so an agent that appears
    // later is still found.
    if (!navMeshAgent)
        navMeshAgent = GetNode()->GetComponent<engine::NavMeshAgent>();
    return navMeshAgent.Get();
}

const std::vector<engine::StateMachine*>& UnitController::FSMs()
{
    // The list is taken once. Dead disables the machines in it, so one added after the first call
    // would keep running.
    if (!fsmsFound) {
        fsmsFound = true;
        fsms = GetNode()->GetComponents<engine::StateMachine>();
    }
    return fsms;
}

engine::StateMachine* UnitController::FSMActive()
{
    if (!fsmActive)
        fsmActive = StateMachineTool::Find(FSMs(), "Active");
    return fsmActive.Get();
}

engine::StateMachine* UnitController::FSMPassive()
{
    if (!fsmPassive)
        fsmPassive = StateMachineTool::Find(FSMs(), "Passive");
    return fsmPassive.Get();
}

float UnitController::GetRadius()
{
    // Without an agent the radius counts as 0, which shortens the reach in both range tests.
    engine::NavMeshAgent* agent = GetNavMeshAgent();
    return agent ? agent->GetRadius() : 0.0f;
}

// ---- helpers ---------------------------------------------------------------

void UnitController::CrossFade(const std::string& state)
{
    atkClock = -1; // leaving (or fading into) a state stops the stand-in attack clock
    if (engine::Animator* a = GetAnimator())
        a->CrossFade(state, crossFadeShare);
}

void UnitController::Restart(const std::string& state)
{
    atkClock = -1;
    AnimatorTool::Replay(GetAnimator(), state);
}

bool UnitController::AnimatorTimesAttack()
{
    // Decides which clock times the attack. An animator that lacks an "Atk" state is treated like
    // no animator at all.
    engine::Animator* a = GetAnimator();
    return a && a->HasState("Atk");
}

void UnitController::RestartAtk()
{
    // Restart sets atkClock to -1, so the clock can be started only after it. With an animator
    // that plays "Atk" the clock runs too, but nobody reads it.
    Restart("Atk");
    atkClock = 0;
}

bool UnitController::AtkIsCurrent()
{
    return AnimatorTimesAttack() ? AnimatorTool::IsName(GetAnimator(), "Atk") : atkClock >= 0;
}

float UnitController::AtkLength()
{
    // This is the length of whatever state is current, so it means the attack only once "Atk" has
    // been restarted or blended in.
    if (AnimatorTimesAttack())
        return GetAnimator()->CurrentLength();
    return config.Type == meleeType ? meleeAtkLength : remoteAtkLength;
}

float UnitController::AtkNormalizedTime()
{
    if (AnimatorTimesAttack())
        return GetAnimator()->CurrentNormalizedTime();
    // With a length of 1.2 and 0.6 seconds on the clock this gives 0.5. The value is not capped
    // and passes 1 once the attack is over, so callers compare with < 1.
    float length = AtkLength();
    // The animator's rule: a state without length has ended.
    return atkClock < 0 ? 1.0f : length > 0 ? atkClock / length : 1.0f;
}

void UnitController::PlaySound(const std::string& clip)
{
    if (AudioManager* audio = AudioManager::Instance())
        audio->PlayOneShot(clip);
}

void UnitController::SendActive(const std::string& eventName)
{
    StateMachineTool::SendEventAsyn(FSMActive(), eventName);
}

void UnitController::FaceTarget()
{
    UnitController* t = target.Get();
    if (!t)
        return;
    engine::Vector3 d = t->GetNode()->GetPosition() - GetNode()->GetPosition();
    // Only the heading counts: a target higher or lower must not tilt the soldier.
    d.y = 0;
    // Closer than 0.0001 units there is no usable direction to normalize, so the present facing
    // stays.
    if (d.SqrLength() < 1e-8f)
        return;
    engine::Quaternion facing = engine::Quaternion::LookRotation(engine::Normalize(d));
    // Facing a target that stands still is asked for every frame of an
    // attack: leave the node (and its model's transforms) alone then.
    engine::Quaternion now = GetNode()->GetRotation();
    // The dot product of two unit quaternions is the cosine of half the angle between them, so the
    // limit below skips turns under about 0.16 degrees. The absolute value is needed because q and
    // -q are the same rotation.
    float dot = facing.x * now.x + facing.y * now.y + facing.z * now.z + facing.w * now.w;
    if (std::fabs(dot) > 0.999999f)
        return;
    GetNode()->SetRotation(facing);
}

// ---- creation and placement -------------------------------------------------

void UnitController::Create(engine::Vector3 pos, UnitManager* team, UnitCamp unitCamp, const ArmsConfig& cfg) const
{
    // The parent node decides the team: UnitManager collects its units from the tree below its own
    // node. The template itself stays unchanged.
    engine::Node* copy = engine::Instantiate(*GetNode(), team->GetNode());
    copy->SetPosition(pos);
    // The armies face each other from the start: the player's toward +z,
    // the enemy's toward -z.
    copy->SetRotation(engine::Quaternion::Euler({ 0, unitCamp == UnitCamp::Enemy ? 180.0f : 0.0f, 0 }));
    // A coloured disc under each unit tells the teams apart at a glance
    // (both armies wear the same uniforms grade for grade).
    engine::Node* mark = copy->Find(unitCamp == UnitCamp::Enemy ? "TeamMarkEnemy" : "TeamMarkPlayer");
    if (mark)
        mark->SetActive(true);
    auto* unit = copy->GetComponent<UnitController>();
    unit->config = cfg;
    unit->SetHp(cfg.Hp);
    // Replaces the template's maximum, since HPNormal and the camera shake divide by it.
    unit->maxHP = static_cast<float>(cfg.Hp);
    unit->atk = cfg.Atk;
    ABManager& assets = ABManager::I();
    unit->model = assets.CreateModel(cfg.Prefab, copy);
    if (!unit->model)
        unit->model = assets.CreatePlaceholderModel(copy); // the fight does not need the look
    // The soldier wears its side's colour too (tabard, shield, plume): the
    // model's "team" material takes the colour of the mark under its feet,
    // which a melee clump or a hit flash would otherwise hide.
    if (engine::MeshRenderer* markRenderer = mark ? mark->GetComponent<engine::MeshRenderer>() : nullptr) {
        // Needs the model created above; before that its renderers would not be in the subtree.
        // Alpha is forced to 1 so the cloth stays opaque whatever the disc uses.
        engine::Color team = markRenderer->color;
        team.a = 1;
        for (engine::MeshRenderer* r : copy->GetComponentsInChildren<engine::MeshRenderer>(true))
            if (engine::Material* m = r->GetMaterial(0); m && m->name == "team")
                m->color = team;
    }
    // The bar and the number are feedback only: a unit fights without them.
    if (HPBarController* bar = assets.TryHPBarControllerPrefab())
        unit->hpBar = bar->Create(unit, unitCamp);
    if (unitCamp == UnitCamp::Enemy)
        if (HurtNumberController* number = assets.TryHurtNumCtrlPrefab())
            unit->hurtNumber = number->Create(unit);
    unit->uiHeight = cfg.UIHeight;
    if (engine::NavMeshAgent* agent = unit->GetNavMeshAgent()) {
        agent->SetSpeed(cfg.MoveSpeed);
        // A record without a positive radius gets 0.3. GetRadius reads the value back, so it also
        // counts in the range tests.
        agent->SetRadius(cfg.ObsRadius > 0 ? cfg.ObsRadius : 0.3f);
    }
    unit->atkRange = cfg.AtkRange;
    // The bar starts hidden and is shown by the first hit, through OnDamage.
    unit->HideBlood();
    auto shared = assets.DamageMat();
    // A copy of its own, so changing this unit's flash leaves the shared material alone. If the
    // shared one is not available, a default material stands in.
    unit->damageMat = shared ? std::make_shared<engine::Material>(*shared) : std::make_shared<engine::Material>();
}

void UnitController::Remove()
{
    if (HurtNumberController* n = hurtNumber.Get())
        engine::DestroyImmediate(n->GetNode());
    if (HPBarController* b = hpBar.Get())
        engine::DestroyImmediate(b->GetNode());
    // Must come last: it destroys this component with its node, so no member may be touched
    // afterwards.
    engine::DestroyImmediate(GetNode());
}

void UnitController::Raise(float height)
{
    CrossFade("Raise");
    // Lifts the animator's node, not the unit's, so the unit's own position stays on the ground.
    // Put sets the offset back to zero.
    if (engine::Animator* a = GetAnimator())
        a->GetNode()->SetLocalPosition({ 0, height, 0 });
}

void UnitController::Put()
{
    CrossFade("Idle");
    if (engine::Animator* a = GetAnimator())
        a->GetNode()->SetLocalPosition({});
}

void UnitController::Idle()
{
    engine::NavMeshAgent* agent = GetNavMeshAgent();
    if (agent && agent->IsEnabled())
        agent->SetStopped(true);
    CrossFade("Idle");
}

void UnitController::HideBlood()
{
    if (HPBarController* b = hpBar.Get())
        b->Hide();
}

void UnitController::Battle(UnitManager* opponents)
{
    // FindTarget reads this when the machine reacts to "Battle", so it is set before the event is
    // sent.
    targets = opponents;
    if (engine::NavMeshAgent* agent = GetNavMeshAgent())
        agent->SetEnabled(true);
    SendActive("Battle");
}

// ---- target search and range tests ------------------------------------------

void UnitController::FindTarget()
{
    // One pass over the opposing team, in team order; ties keep the earlier unit.
    bool anyUnit = false;
    UnitController* best = nullptr;
    float bestDistance = 0;
    const engine::Vector3 me = GetNode()->GetPosition();
    if (UnitManager* team = targets.Get()) {
        // The team's kept places: no tree walk or matrix per candidate.
        const std::vector<UnitManager::UnitPlace>& places = team->Places();
        // Counts the dead too, which separates a team without units from one whose units have all
        // fallen.
        anyUnit = !places.empty();
        for (const UnitManager::UnitPlace& place : places) {
            if (place.unit->hp() <= 0)
                continue;
            float d = engine::Distance(place.position, me);
            // The test for no best yet keeps the starting 0 from counting as a distance. At
            // distances 5, 3 and 3 the second unit wins.
            if (!best || d < bestDistance) {
                best = place.unit;
                bestDistance = d;
            }
        }
    }
    if (!anyUnit) {
        SendActive("NotFoundTarget"); // the old target stays
        return;
    }
    // When all opponents are dead, best is null and the old target is dropped, unlike the case of
    // an empty team above.
    target = best;
    SendActive(best ? "FoundTarget" : "NotFoundTarget");
}

void UnitController::CheckAtkRange()
{
    // Ranged units report being in range whatever the distance, even without a target.
    if (config.Type == remoteType) {
        SendActive("InAtkRange");
        return;
    }
    UnitController* t = target.Get();
    bool inRange = false;
    if (t) {
        float d = engine::Distance(t->GetNode()->GetPosition(), GetNode()->GetPosition());
        // Two units of radius 0.3 are in range below 1.6 units between their centres; exactly 1.6
        // is still out.
        inRange = d < GetRadius() + t->GetRadius() + fixedReachMargin;
    }
    SendActive(inRange ? "InAtkRange" : "OutAtkRange");
}

bool UnitController::IsEnterAtkRange(UnitController* other)
{
    if (config.Type == remoteType)
        return true;
    if (!other)
        return false;
    // Compares squares to spare the root. Radii of 0.3 each and an atkRange of 1 give a reach of
    // 1.6, so a distance of 1.5 passes as 2.25 <= 2.56. The limit itself counts as in range.
    float reach = GetRadius() + other->GetRadius() + atkRange;
    return (other->GetNode()->GetPosition() - GetNode()->GetPosition()).SqrLength() <= reach * reach;
}

// ---- stepwise movement -----------------------------------------------------

void UnitController::MoveToTarget()
{
    CrossFade("Walk");
    if (engine::NavMeshAgent* agent = GetNavMeshAgent())
        agent->SetEnabled(true);
    SendActive("MoveToTarget");
}

void UnitController::MovingToTarget()
{
    engine::NavMeshAgent* agent = GetNavMeshAgent();
    UnitController* t = target.Get();
    if (agent) {
        if (agent->RemainingDistance() > 0 && agent->IsStopped()) {
            agent->SetEnabled(false); // re-enabling clears the stop
            agent->SetEnabled(true);
        }
        if (t) {
            engine::Vector3 goal = t->GetNode()->GetPosition();
            // A new path is computed only when the target's position differs from the current
            // destination, so a target standing still costs no path search. If the calculation
            // fails, the agent keeps the path it has.
            if (!(agent->GetDestination() == goal)) {
                if (!navMeshPath)
                    navMeshPath = std::make_unique<engine::NavPath>();
                if (agent->CalculatePath(goal, *navMeshPath))
                    agent->SetPath(*navMeshPath);
            }
        }
    }
    // Sent on every call, even without an agent or target, so the machine gets its answer and can
    // go on.
    SendActive("MovingToTarget");
}

void UnitController::StopMoving()
{
    if (engine::NavMeshAgent* agent = GetNavMeshAgent())
        agent->SetStopped(true);
    SendActive("StopMoving");
}

// ---- stepwise attack --------------------------------------------------------

void UnitController::AtkTarget()
{
    // Blows in a row find "Atk" still current and replay it from the start; from any other state
    // it blends in. CrossFade resets atkClock, which does no harm because the animator does the
    // timing in that branch.
    if (!AnimatorTimesAttack())
        RestartAtk();
    else if (AnimatorTool::IsName(GetAnimator(), "Atk"))
        Restart("Atk");
    else
        CrossFade("Atk");
    PlaySound(config.AtkSound);
    SendActive("AtkTarget");
}

void UnitController::AtkingTarget()
{
    FaceTarget();
    // During the blend the animator may still report the previous state, whose time could already
    // be past 1. Answering "AnimatorPlaying" until "Atk" is current keeps the blow from landing
    // early.
    if (AtkIsCurrent())
        SendActive(AtkNormalizedTime() < 1.0f ? "AnimatorPlaying" : "AnimatorPlayed");
    else
        SendActive("AnimatorPlaying");
}

void UnitController::AtkedTarget()
{
    if (UnitController* t = target.Get()) {
        // The subtraction is done in 64 bits so extreme values cannot overflow. With 10 hit points
        // and an attack of 25 the result is -15, stored as 0.
        t->SetHp(static_cast<int32_t>(std::max<int64_t>(0, int64_t(t->hp()) - int64_t(atk))));
        t->OnDamage();
        HitEffects::Hit(t, this);
    }
    SendActive("AtkedTarget");
}

void UnitController::CheckTargetIsAlive()
{
    UnitController* t = target.Get();
    // A target whose unit no longer exists counts as dead.
    SendActive(!t || t->hp() <= 0 ? "TargetDead" : "TargetAlive");
}

// ---- pursuit and the attack routine -----------------------------------------

void UnitController::PursuitTarget()
{
    Restart("Walk");
    // Clears the stop that Atk put on the agent.
    if (engine::NavMeshAgent* agent = GetNavMeshAgent())
        agent->SetStopped(false);
    // The check runs later, when the unit may already be destroyed. The reference then yields null
    // and the check returns false instead of touching a dead object.
    engine::Ref<UnitController> self(this);
    std::vector<FsmAction> checks;
    checks.emplace_back([self](std::string& eventName) {
        UnitController* u = self.Get();
        return u && u->CheckAtkRange(eventName);
    });
    StateMachineTool::SendEventAsyn(FSMActive(), std::move(checks));
}

bool UnitController::CheckAtkRange(std::string& eventName)
{
    UnitController* t = target.Get();
    if (!t || t->hp() <= 0) {
        eventName = "LoseTarget";
        return true;
    }
    // Each poll steers to where the target is now, since it may be walking too. A unit without hit
    // points gets no new destination.
    if (hp() > 0)
        if (engine::NavMeshAgent* agent = GetNavMeshAgent())
            agent->SetDestination(t->GetNode()->GetPosition());
    // The name is filled in before the test; when false is returned it is not to be sent and the
    // pursuit goes on.
    eventName = "EnterAtkRange";
    return IsEnterAtkRange(t);
}

void UnitController::Atk()
{
    // Restarted before the routine begins, because CauseDamage takes its waiting time from the
    // length of the state being played.
    RestartAtk();
    if (engine::NavMeshAgent* agent = GetNavMeshAgent())
        agent->SetStopped(true);
    PlaySound(config.AtkSound);
    StartCoroutine(CauseDamage());
}

engine::Routine UnitController::CauseDamage()
{
    FaceTarget();
    float length = AtkLength();
    float share = config.Type == meleeType ? meleeHitShare : remoteReleaseShare;
    co_await engine::WaitForSeconds { share * length };
    // The unit may have lost its last hit points during the wait without Dead having run yet,
    // since events arrive a frame late. The target is also read only now, because it can vanish in
    // the meantime.
    if (!IsDead()) {
        UnitController* t = target.Get();
        if (config.Type == meleeType) {
            if (t)
                t->OnDamage(this);
        } else if (config.Type == remoteType && t) {
            // No shot at a target that is gone: no body leaves the pool.
            if (SkillManager* skills = SkillManager::Instance())
                skills->CreateSkill(this, t);
            else
                engine::LogError("没有技能管理器: " + config.ProjectilePrefab);
        }
    }
    // Keeps the unit facing its target until the attack ends. If a CrossFade interrupts an attack
    // timed by atkClock, the clock drops to -1, which reads as ended, so the loop cannot hang.
    while (AtkNormalizedTime() < 1.0f) {
        FaceTarget();
        co_await engine::NextFrame {};
    }
    // Looked up again because frames have passed since the blow and the target may be gone.
    UnitController* t = target.Get();
    if (!t || t->IsDead())
        SendActive("LoseTarget");
    else
        SendActive(IsEnterAtkRange(t) ? "EnterAtkRange" : "OutAtkRange");
}

// ---- damage, flash, life and death ------------------------------------------

void UnitController::OnDamage(UnitController* atker)
{
    // A unit already at 0 ignores further blows, so several hits in one frame cannot count its
    // death twice.
    if (hp() < 1 || !atker)
        return;
    const int32_t before = hp();
    SetHp(static_cast<int32_t>(std::max<int64_t>(0, int64_t(hp()) - int64_t(atker->atk))));
    // The shake follows the hit points really lost: with 30 of 100 left, an attack of 50 gives
    // 0.3, not 0.5.
    if (CameraManager* cam = CameraManager::I(); cam && maxHP > 0)
        cam->ShakeForHit(static_cast<float>(before - hp()) / maxHP);
    HitEffects::Hit(this, atker);
    StartFlash();
    if (HPBarController* b = hpBar.Get())
        b->Display();
    // The battle page's shares are the controller's (none in the sandbox).
    if (GameControllerApi* game = GameControllerApi::I())
        game->RefreshBattleReward();
}

void UnitController::OnDamage()
{
    // AtkedTarget lowers the hit points before calling this, so a killing blow ends here without
    // bar or flash. The overload with an attacker checks before subtracting and shows both.
    if (hp() < 1)
        return;
    if (HPBarController* b = hpBar.Get())
        b->Display();
    StartFlash();
}

void UnitController::StartFlash()
{
    if (!damageMat)
        damageMat = std::make_shared<engine::Material>();
    // A new two-entry list each time: a hit during a flash does not stack.
    for (engine::MeshRenderer* r : SkinnedMeshRenderers()) {
        const std::vector<engine::Material>& current = r->GetMaterials();
        std::vector<engine::Material> list;
        list.reserve(2);
        if (!current.empty())
            list.push_back(current.front());
        // The list holds a copy, so FadeFlash can lower the alpha there while damageMat keeps the
        // full value for the next hit.
        list.push_back(*damageMat);
        r->SetMaterials(std::move(list));
    }
    damgaeTime = flashSeconds;
}

void UnitController::MergePop()
{
    StartFlash();
    popLeft = popSeconds;
    // Applied at once, so a pop that starts during an earlier one begins again from scale 1.
    StepPop();
}

void UnitController::StepPop()
{
    engine::Node* m = model.Get();
    if (!m)
        return;
    // Up to about 1.3 in the first third, then an eased settle to 1.
    float t = 1.0f - std::max(0.0f, popLeft) / popSeconds;
    // Halfway, with 0.15 seconds left, t is 0.5 and the scale 1.225. The last step may take
    // popLeft below 0; the clamp then makes t exactly 1, and the factor (1 - t) brings the scale
    // back to 1.
    float s = 1.0f + 0.45f * std::sin(3.14159265f * t) * (1.0f - t);
    m->SetLocalScale({ s, s, s });
}

void UnitController::FadeFlash()
{
    // The overlay stays in the list for the whole flash time, but it shows
    // only as a short white blink: a long full-body tint hides the soldier.
    float shown = flashSeconds - damgaeTime;
    // Going on for 0.1 seconds past the fade lets a frame write an alpha of 0 before the updates
    // stop, as long as frames are shorter than that.
    if (!damageMat || shown > flashFadeSeconds + 0.1f)
        return;
    // Computed from the unfaded alpha in damageMat, not from the last frame's result, so the fade
    // is linear: after 0.075 seconds half is left.
    float alpha = damageMat->color.a * std::max(0.0f, 1.0f - shown / flashFadeSeconds);
    for (engine::MeshRenderer* r : SkinnedMeshRenderers())
        if (engine::Material* overlay = r->MaterialCount() > 1 ? r->GetMaterial(1) : nullptr)
            overlay->color.a = alpha;
}

void UnitController::EndFlash()
{
    for (engine::MeshRenderer* r : SkinnedMeshRenderers()) {
        const std::vector<engine::Material>& current = r->GetMaterials();
        // StartFlash puts the overlay behind the first material, so keeping the front entry
        // restores the plain look.
        if (current.size() > 1)
            r->SetMaterials({ current.front() });
    }
}

void UnitController::Update()
{
    if (popLeft > 0) {
        popLeft -= engine::Time::deltaTime;
        StepPop();
    }
    // The clock runs on past the attack's length and reads as ended until CrossFade or Restart
    // resets it.
    if (atkClock >= 0)
        atkClock += engine::Time::deltaTime;
    if (damgaeTime > 0) {
        damgaeTime -= engine::Time::deltaTime;
        if (damgaeTime <= 0)
            EndFlash();
        else
            FadeFlash();
    }
}

void UnitController::CheckIsAlive()
{
    StateMachineTool::SendEventAsyn(FSMPassive(), hp() <= 0 ? "Die" : "Alive");
}

void UnitController::Dead()
{
    // With the machines off, no further battle step or life check is started. The node stays where
    // it is, which is why FindTarget has to skip units without hit points.
    for (engine::StateMachine* m : FSMs())
        m->SetEnabled(false);
    HideBlood();
    if (engine::NavMeshAgent* agent = GetNavMeshAgent())
        agent->SetEnabled(false);
    CrossFade("Dead");
    PlaySound(config.DeathSound);
    if (CameraManager* cam = CameraManager::I())
        cam->Shake(cam->killShake, cam->shakeSeconds);
    HitEffects::Died(this);
    // Ends a CauseDamage still waiting, so the dead unit neither strikes nor reports to its
    // machine.
    StopAllCoroutines();
}

void UnitController::OnDestroy()
{
    // These are plain pointers into the subtree being destroyed. renderersFound stays true, so a
    // late call gets an empty list instead of searching again.
    skinnedMeshRenderers.clear();
}

void UnitController::Register()
{
    using U = UnitController;
    // The machines find the operations by these strings, so renaming one breaks the machines that
    // use it. CheckAtkRange and OnDamage go through lambdas because each has two overloads and a
    // bare member pointer would be ambiguous.
    engine::RegisterType<U>("UnitController")
        .Field("type", &U::type)
        .Field("level", &U::level)
        .Field("maxHP", &U::maxHP)
        .Field("atk", &U::atk)
        .Field("atkRange", &U::atkRange)
        .Field("isProject", &U::isProject)
        .Field("projectTime", &U::projectTime)
        .Field("uiHeight", &U::uiHeight)
        .Field("meleeAtkLength", &U::meleeAtkLength)
        .Field("remoteAtkLength", &U::remoteAtkLength)
        .Method("Remove", &U::Remove)
        .Method("Put", &U::Put)
        .Method("Idle", &U::Idle)
        .Method("HideBlood", &U::HideBlood)
        .Method("FindTarget", &U::FindTarget)
        .Method("CheckAtkRange", std::function<void(U&)>([](U& u) { u.CheckAtkRange(); }))
        .Method("MoveToTarget", &U::MoveToTarget)
        .Method("MovingToTarget", &U::MovingToTarget)
        .Method("StopMoving", &U::StopMoving)
        .Method("AtkTarget", &U::AtkTarget)
        .Method("AtkingTarget", &U::AtkingTarget)
        .Method("AtkedTarget", &U::AtkedTarget)
        .Method("CheckTargetIsAlive", &U::CheckTargetIsAlive)
        .Method("PursuitTarget", &U::PursuitTarget)
        .Method("Atk", &U::Atk)
        .Method("CheckIsAlive", &U::CheckIsAlive)
        .Method("Dead", &U::Dead)
        .Method("OnDamage", std::function<void(U&)>([](U& u) { u.OnDamage(); }));
}
