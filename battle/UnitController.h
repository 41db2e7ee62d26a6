#pragma once
// One soldier of either side: statistics from its ArmsConfig record, hit
// points, model, HP bar (and, for enemies, the floating reward number), a
// navigation agent and two designer machines, "Active" (the fight) and
// "Passive" (life check and death).
//
// The machines call the battle operations by name; each operation reports
// its outcome back to its machine as a named event, always deferred by one
// frame (StateMachineTool::SendEventAsyn). No code chains the battle steps.
// The unit's team is the UnitManager whose node it lives under.
//
// Ownership: the unit's node (under its team) owns the model; the HP bar and
// reward number live under their managers and are destroyed by Remove.
#include "battle/UnitCamp.h"
#include "economy/ArmsConfig.h"
#include "economy/PlayerData.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/render/Render.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Animator;
class MeshRenderer;
class NavMeshAgent;
class NavPath;
class StateMachine;
class Node;
}
class HPBarController;
class HurtNumberController;
class UnitManager;

class UnitController : public engine::Component {
public:
    UnitController();
    ~UnitController() override;

    // --- fields (declared order) ---
    std::shared_ptr<engine::Material> damageMat; // the unit's own copy of the shared flash material
    float damgaeTime = 0; // seconds of flash left
    int32_t type = 1; // template value
    int32_t level = 1; // template value
    float maxHP = 100;
    int32_t atk = 20;
    float atkRange = 1; // world units beyond both radii
    bool isProject = false; // template value
    float projectTime = 0; // template value, seconds
    float uiHeight = 0; // world units
    // Template values: seconds of the "Atk" state of melee and ranged models.
    // The attack's timing uses them when the unit has no animator that plays
    // "Atk" (its model or controller failed to load), so a battle runs the
    // same with or without its cosmetic assets.
    float meleeAtkLength = 0;
    float remoteAtkLength = 0;
    ArmsConfig config;
    engine::Ref<HPBarController> hpBar;
    engine::Ref<HurtNumberController> hurtNumber; // enemies only
    engine::Ref<UnitManager> targets;
    engine::Ref<UnitController> target;
    engine::Ref<engine::Node> model;

    // --- derived values ---
    int32_t hp() const { return _hp; }
    void SetHp(int32_t value) { _hp = value < 0 ? 0 : value; }
    bool IsDead() const { return _hp <= 0; }
    float HPNormal() const { return static_cast<float>(_hp) / maxHP; }
    float UIHeight() const { return uiHeight; }
    float ProjectTime() const { return projectTime; }
    int32_t Type() const { return type; }
    int32_t Level() const { return level; }
    PlayerData::BattleUnit BattleUnit() const { return PlayerData::BattleUnit { config.Id }; }
    float GetRadius();

    // Cached lookups (made on first use).
    // The model's skinned renderers (engine::MeshRenderer with bones).
    const std::vector<engine::MeshRenderer*>& SkinnedMeshRenderers();
    engine::Animator* GetAnimator();
    engine::NavMeshAgent* GetNavMeshAgent();
    engine::StateMachine* FSMActive();
    engine::StateMachine* FSMPassive();
    const std::vector<engine::StateMachine*>& FSMs();

    // --- creation and placement ---
    // Called on the unit template: makes a unit under `team` at `pos`.
    void Create(engine::Vector3 pos, UnitManager* team, UnitCamp unitCamp, const ArmsConfig& config) const;
    void Remove();
    void Raise(float height);
    void Put();
    void Idle();
    void HideBlood();
    void Battle(UnitManager* targets);

    // --- battle operations (called by the machines) ---
    void FindTarget();
    void CheckAtkRange();
    void MoveToTarget();
    void MovingToTarget();
    void StopMoving();
    void AtkTarget();
    void AtkingTarget();
    void AtkedTarget();
    void CheckTargetIsAlive();
    void PursuitTarget();
    void Atk();
    void CheckIsAlive();
    void Dead();
    // The pursuit poll's check: true when `eventName` is to be sent.
    bool CheckAtkRange(std::string& eventName);
    bool IsEnterAtkRange(UnitController* other);

    // --- damage ---
    void OnDamage(UnitController* atker);
    void OnDamage();
    bool IsFlashing() const { return damgaeTime > 0; }
    // The merge moment on the unit a merge made: a white blink and a scale
    // pop of its model that settles back to 1 within popSeconds.
    void MergePop();
    bool IsPopping() const { return popLeft > 0; }

    void Update() override;
    void OnDestroy() override;
    static void Register();

private:
    static constexpr float popSeconds = 0.3f;
    float popLeft = 0;
    void StepPop();
    engine::Routine CauseDamage();
    void StartFlash();
    void EndFlash();
    void FadeFlash();
    void FaceTarget();
    void CrossFade(const std::string& state);
    void Restart(const std::string& state);
    // The attack state's clock: the animator's when it plays "Atk", else the
    // unit's own clock over the template's length (advanced in Update, as
    // the animator advances in its own).
    bool AnimatorTimesAttack();
    void RestartAtk();
    bool AtkIsCurrent();
    float AtkLength();
    float AtkNormalizedTime();
    void PlaySound(const std::string& clip);
    void SendActive(const std::string& eventName);

    int32_t _hp = 0;
    float atkClock = -1; // seconds since "Atk" restarted without an animator; < 0: not attacking
    std::vector<engine::MeshRenderer*> skinnedMeshRenderers; // in the unit's own subtree
    bool renderersFound = false;
    engine::Ref<engine::Animator> animator;
    bool animatorFound = false;
    engine::Ref<engine::NavMeshAgent> navMeshAgent;
    std::unique_ptr<engine::NavPath> navMeshPath;
    engine::Ref<engine::StateMachine> fsmActive;
    engine::Ref<engine::StateMachine> fsmPassive;
    std::vector<engine::StateMachine*> fsms;
    bool fsmsFound = false;
};
