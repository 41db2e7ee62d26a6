#pragma once
// Skill bodies: the effect objects a ranged unit launches at the release
// point of its attack. SkillManager hands them out from pools kept per
// template name (first in, first out) and takes them back; SkillMono flies
// one body along a quadratic arc from the shooter to the (moving) target and
// takes the shooter's atk from the target on arrival; while something draws
// (engine::Display::drawing) the body also points along its flight.
//
// Ownership: bodies live under the manager's node, cycling between in use
// (active) and idle (inactive, queued) within a fight; the pools destroy
// their idle bodies only when a fight starts (ClearPools). Templates come
// from the projectile bundle (ABManager::LoadProjectile, named by
// ArmsConfig::ProjectilePrefab).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <deque>
#include <map>
#include <string>
#include <unordered_map>

class UnitController;

// Told when its pooled object is handed out and given back. A hook for
// components on effect templates.
class ICollect {
public:
    virtual ~ICollect() = default;
    virtual void OnGet() = 0;
    virtual void OnCollect() = 0;
};

class SkillManager : public engine::Component {
public:
    // The manager of the loaded battle scene; null when there is none.
    static SkillManager* Instance() { return instance.Get(); }

    // Launches one body from `atker` at `target`. A template the projectile
    // bundle cannot give (missing or damaged) logs "不存在技能体:" + name once
    // and the shot flies as an invisible stand-in body (pool "<name>
    // (placeholder)") with the same flight and damage. No name: no shot.
    void CreateSkill(UnitController* atker, UnitController* target);
    // A pooled (or new) body for a template name, active; null when the
    // template does not exist (no pool is made then).
    engine::Node* GetObj(const std::string& name);
    // Gives a body back; one the pools did not hand out logs
    // "对象池中没有该物体:" + its name and is left as it is.
    void Collect(engine::Node* go);
    // Destroys every idle body, so the next fight starts with empty pools as
    // a fight in a fresh scene does. Bodies fly in their wake order, which
    // decides a frame where two bodies meet their shooters (a shooter killed
    // by the first body loses the second one's hit); a body kept from an
    // earlier fight would carry that fight's order into this one. Bodies in
    // use are left alone.
    void ClearPools();

    // Inspection (tests, benchmarks).
    int InUseCount() const { return static_cast<int>(useDict.size()); }
    int IdleCount(const std::string& name) const;
    bool HasPool(const std::string& name) const { return objPools.count(name) != 0; }

    void Awake() override;
    static void Register();

private:
    engine::Node* HandOut(engine::Node* obj, const std::string& pool);
    engine::Node* GetPlaceholder(const std::string& name);
    struct InUse {
        engine::Ref<engine::Node> object;
        std::string pool;
    };
    std::unordered_map<const engine::Node*, InUse> useDict;
    std::map<std::string, std::deque<engine::Ref<engine::Node>>> objPools;
    static inline engine::Ref<SkillManager> instance;
};

class SkillMono : public engine::Component {
public:
    engine::Ref<UnitController> target;
    engine::Ref<UnitController> self;
    float curTime = 0;
    engine::Vector3 initPosition;
    engine::Vector3 tmpPosition;

    // Progress per second of straight-line distance along the arc.
    static constexpr float speed = 5.0f;
    static constexpr float minArcHeight = 2.0f;
    static constexpr float maxArcHeight = 8.0f;

    void Init(UnitController* shooter, UnitController* targetUnit);
    // Hits a living target and gives the body back.
    void DamageTarget();
    static engine::Vector3 Bezier_2(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, float t);
    // Straight step towards `targetPosition`; true within 1.0 of it.
    bool MoveTo(engine::Vector3 targetPosition, float speed);

    void Update() override;
    static void Register();

private:
    bool flying = false;
};
