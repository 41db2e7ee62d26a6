#include "battle/SkillManager.h"

#include "assets/ABManager.h"
#include "battle/UnitController.h"
#include "engine/core/Display.h"
#include "engine/core/LoadReport.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

#include <algorithm>

namespace {
void NotifyGet(engine::Node& n)
{
    // Only components on the node itself are asked, not those on its children.
    for (auto& c : n.Components())
        if (auto* hook = dynamic_cast<ICollect*>(c.get()))
            hook->OnGet();
}
void NotifyCollect(engine::Node& n)
{
    for (auto& c : n.Components())
        if (auto* hook = dynamic_cast<ICollect*>(c.get()))
            hook->OnCollect();
}
} // namespace

void SkillManager::Awake()
{
    instance = this;
}

int SkillManager::IdleCount(const std::string& name) const
{
    auto it = objPools.find(name);
    return it == objPools.end() ? 0 : static_cast<int>(it->second.size());
}

engine::Node* SkillManager::GetObj(const std::string& name)
{
    engine::Node* obj = nullptr;
    auto pool = objPools.find(name);
    if (pool != objPools.end()) {
        auto& queue = pool->second;
        while (!obj && !queue.empty()) { // an idle body destroyed by someone else is skipped
            obj = queue.front().Get();
            queue.pop_front();
        }
    }
    if (!obj) {
        const engine::Node* templ = name.empty() ? nullptr : ABManager::I().LoadProjectile(name);
        if (!templ)
            return nullptr;
        // Made only after the load succeeded, so HasPool stays false for a name without a
        // template.
        objPools[name]; // the pool exists from the first successful load
        obj = engine::Instantiate(*templ, GetNode());
    }
    return HandOut(obj, name);
}

engine::Node* SkillManager::HandOut(engine::Node* obj, const std::string& name)
{
    useDict[obj] = InUse { engine::Ref<engine::Node>(obj), name };
    obj->SetActive(true);
    NotifyGet(*obj);
    return obj;
}

void SkillManager::Collect(engine::Node* go)
{
    if (!go)
        return;
    auto it = useDict.find(go);
    // The map is keyed by address, and a new node may reuse that of a destroyed one. Comparing the
    // stored Ref as well rejects such a stale entry.
    if (it == useDict.end() || it->second.object.Get() != go) {
        engine::LogError("对象池中没有该物体:" + go->GetName());
        return;
    }
    // Hooks run while the body is still active, mirroring HandOut, which activates first. The
    // entry is erased last because its pool name is still needed for the queue.
    NotifyCollect(*go);
    go->SetActive(false);
    objPools[it->second.pool].emplace_back(go);
    useDict.erase(it);
}

void SkillManager::ClearPools()
{
    for (auto& [name, queue] : objPools) {
        for (engine::Ref<engine::Node>& body : queue)
            if (engine::Node* n = body.Get())
                engine::DestroyImmediate(n);
        // Only the queues are emptied; the pool entries stay, so HasPool still answers true, and a
        // body in flight can return to its pool later.
        queue.clear();
    }
}

void SkillManager::CreateSkill(UnitController* atker, UnitController* target)
{
    if (!atker || !target)
        return; // nothing to fly to: the pool keeps its body
    const std::string& name = atker->config.ProjectilePrefab;
    engine::Node* obj = GetObj(name);
    if (!obj && !name.empty()) {
        // The body's look is missing (damaged or absent template): an
        // invisible stand-in flies the same arc and does the same damage.
        if (engine::LoadReport::Add("bundle 'projectile': skill body '" + name + "'"))
            engine::LogError("不存在技能体:" + name);
        obj = GetPlaceholder(name);
    }
    if (!obj) {
        engine::LogError("不存在技能体:" + name);
        return;
    }
    auto* mono = obj->GetComponent<SkillMono>();
    if (!mono)
        mono = obj->AddComponent<SkillMono>();
    if (obj->GetParent() != GetNode())
        obj->SetParent(GetNode(), true);
    // HandOut has already activated the body and called its OnGet hooks, so those run before the
    // body has its new start position and target.
    mono->Init(atker, target);
    obj->SetActive(true);
}

engine::Node* SkillManager::GetPlaceholder(const std::string& name)
{
    const std::string pool = name + " (placeholder)";
    engine::Node* obj = nullptr;
    auto& queue = objPools[pool];
    while (!obj && !queue.empty()) {
        obj = queue.front().Get();
        queue.pop_front();
    }
    if (!obj) {
        obj = engine::TheWorld().CreateNode(pool, GetNode());
        obj->AddComponent<SkillMono>();
    }
    return HandOut(obj, pool);
}

void SkillManager::Register()
{
    engine::RegisterType<SkillManager>("SkillManager");
}

// ---- SkillMono --------------------------------------------------------------

void SkillMono::Init(UnitController* shooter, UnitController* targetUnit)
{
    self = shooter;
    target = targetUnit;
    const engine::Vector3 from = shooter->GetNode()->GetPosition();
    GetNode()->SetPosition(from);
    initPosition = from;
    if (targetUnit) {
        const engine::Vector3 to = targetUnit->GetNode()->GetPosition();
        // This is the curve's control point, not its peak. Distances 1, 5 and 20 give heights 2, 5
        // and 8; with both units at height 0, a control height of 8 lifts the body to 4 at
        // mid-flight.
        tmpPosition = (from + to) * 0.5f;
        // An absolute height: the farther the target, the higher the arc.
        tmpPosition.y = std::clamp(engine::Distance(from, to), minArcHeight, maxArcHeight);
    } else {
        tmpPosition = from;
    }
    curTime = 0;
    flying = targetUnit != nullptr;
    if (auto* particles = GetNode()->GetComponentInChildren<engine::ParticleSystem>(true)) {
        particles->Clear();
        particles->Play();
    }
    // Cleared after the move to the shooter, so a reused trail draws no streak from where the body
    // last landed.
    if (auto* trail = GetNode()->GetComponentInChildren<engine::TrailRenderer>(true))
        trail->Clear();
}

engine::Vector3 SkillMono::Bezier_2(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, float t)
{
    return (p0 * (1 - t) + p1 * t) * (1 - t) + (p1 * (1 - t) + p2 * t) * t;
}

bool SkillMono::MoveTo(engine::Vector3 targetPosition, float moveSpeed)
{
    engine::Vector3 p = GetNode()->GetPosition();
    engine::Vector3 dir = engine::Normalize(targetPosition - p);
    p = p + dir * (moveSpeed * engine::Time::deltaTime);
    GetNode()->SetPosition(p);
    return engine::Distance(p, targetPosition) <= 1.0f;
}

void SkillMono::Update()
{
    if (!flying)
        return;
    UnitController* t = target.Get();
    if (!t)
        return; // the target object is gone: the body stays where it is
    UnitController* shooter = self.Get();
    // A shot dies with its shooter: the body goes back to its pool without dealing damage.
    if (!shooter || shooter->IsDead()) {
        flying = false;
        if (SkillManager* m = SkillManager::Instance())
            m->Collect(GetNode());
        return;
    }
    const engine::Vector3 goal = t->GetNode()->GetPosition();
    float d = engine::Distance(initPosition, goal);
    // Dividing by the distance keeps the pace even: at d = 10 progress grows by 0.5 per second, a
    // flight of at most 2 seconds. The distance is measured from the launch point to the target's
    // present place, so a target moving away slows the progress. At zero distance the shot lands
    // at once.
    curTime = d > 0 ? curTime + engine::Time::deltaTime / d * speed : 1.0f;
    engine::Vector3 p = Bezier_2(initPosition, tmpPosition, goal, curTime);
    // The body points along its flight (an arrow nose first); only drawn
    // frames need it, and nothing in the fight reads a body's rotation.
    if (engine::Display::drawing)
        if (engine::Vector3 along = p - GetNode()->GetPosition(); along.SqrLength() > 1e-10f)
            GetNode()->SetRotation(engine::Quaternion::LookRotation(engine::Normalize(along)));
    GetNode()->SetPosition(p);
    // Progress can step past 1 in a long frame, and the curve then runs beyond the goal; the
    // second test still counts that as an arrival.
    if (engine::Distance(p, goal) <= t->GetRadius() || curTime >= 1)
        DamageTarget();
}

void SkillMono::DamageTarget()
{
    flying = false;
    UnitController* t = target.Get();
    // A target that died during the flight takes no further damage, but the body is returned all
    // the same.
    if (t && !t->IsDead())
        t->OnDamage(self.Get());
    if (SkillManager* m = SkillManager::Instance())
        m->Collect(GetNode());
}

void SkillMono::Register()
{
    engine::RegisterType<SkillMono>("SkillMono").Method("DamageTarget", &SkillMono::DamageTarget);
}
