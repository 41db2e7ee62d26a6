/*
 * Matches a pool of badge nodes to the player's units anew in each LateUpdate while showing is
 * set. Two bus events switch that flag; clearing it hides the badges at once and forgets their
 * owners. Units take badges from the front of the pool, and owners records under the same index
 * which unit a badge stands for, which is what BadgeOf searches. The pool grows on demand and
 * keeps its nodes for later frames and phases.
 */
#include "flow/GradeBadges.h"

#include "base/GameEvent.h"
#include "battle/Sides.h"
#include "battle/UnitController.h"
#include "battle/UnitManager.h"
#include "economy/ArmType.h"
#include "engine/core/Camera.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

void GradeBadges::Awake()
{
    // The handlers hold a reference that tests false once the component is gone, so a late event
    // does nothing.
    engine::Ref<GradeBadges> self(this);
    enterToken = GameEvent::RegistEvent(GameEventCode::OnEnterPrepare, [self](const std::any&) {
        if (self)
            self->SetShowing(true);
    });
    exitToken = GameEvent::RegistEvent(GameEventCode::OnExitPrepare, [self](const std::any&) {
        if (self)
            self->SetShowing(false);
    });
}

namespace {
void ShowMark(engine::Node* badge, const char* name, bool on)
{
    // Touches the node only when its state differs, as this runs for each badge in each frame; a
    // badge without such a child is accepted.
    if (engine::Node* mark = badge->Find(name); mark && mark->ActiveSelf() != on)
        mark->SetActive(on);
}
} // namespace

engine::Node* GradeBadges::BadgeOf(const UnitController* unit) const
{
    // Both bounds are tested because owners covers only the badges in use and can be shorter than
    // the pool.
    for (size_t i = 0; i < owners.size() && i < pool.size(); ++i)
        if (owners[i].Get() == unit)
            return pool[i].Get();
    return nullptr;
}

void GradeBadges::OnDestroy()
{
    GameEvent::RemoveEvent(GameEventCode::OnEnterPrepare, enterToken);
    GameEvent::RemoveEvent(GameEventCode::OnExitPrepare, exitToken);
}

void GradeBadges::SetShowing(bool value)
{
    showing = value;
    // Hiding happens here because LateUpdate returns early from now on. Switching on needs no more
    // than the flag.
    if (!showing) {
        for (auto& b : pool)
            if (b)
                b->SetActive(false);
        shown = 0;
        owners.clear();
    }
}

engine::Node* GradeBadges::Badge(size_t index)
{
    // Fills the pool up to the index: with one badge present, index 2 clones two more.
    while (pool.size() <= index) {
        if (!badgeTemplate)
            return nullptr;
        engine::Node* b = engine::Instantiate(*badgeTemplate, GetNode());
        pool.emplace_back(b);
    }
    return pool[index].Get();
}

void GradeBadges::LateUpdate()
{
    if (!showing)
        return;
    PlayerManager* side = PlayerManager::I();
    UnitManager* team = side ? side->GetUnitManager() : nullptr;
    engine::Camera* cam = engine::Camera::main();
    auto* rect = GetNode()->GetComponent<engine::RectTransform>();
    auto* canvas = GetNode()->GetComponent<engine::Canvas>();
    // Without a team, camera or rect this stays 0, and the code after the loop hides the whole
    // pool.
    size_t used = 0;
    if (team && cam && rect) {
        for (UnitController* u : team->UnitControllers()) {
            engine::Node* badge = Badge(used);
            if (!badge)
                break;
            engine::Vector3 world = u->GetNode()->GetPosition() + engine::Vector3::Up() * (u->UIHeight() + height);
            // The height comes from the model when there is one, so the badge rises with a model
            // lifted off its node. With the model at 1, a UIHeight of 1.5 and height 0.35, the
            // badge sits at 2.85.
            if (u->model)
                world.y = u->model->GetPosition().y + u->UIHeight() + height;
            engine::Vector3 screen = cam->WorldToScreenPoint(world);
            engine::Vector2 local;
            engine::Camera* uiCam = canvas ? canvas->worldCamera.Get() : nullptr;
            // A depth of 0 or less means the point is not in front of the camera. Skipping leaves
            // used unchanged, so the next unit gets this same badge.
            if (screen.z <= 0
                || !engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                    rect, { screen.x, screen.y }, uiCam, local))
                continue;
            badge->SetActive(true);
            // Units stand still most frames: a badge in place is not laid out again.
            if (auto* r = badge->GetComponent<engine::RectTransform>(); r && r->GetAnchoredPosition() != local)
                r->SetAnchoredPosition(local);
            const int grade = UnitGradeOf(u->config.Id);
            if (engine::Node* label = badge->Find("txtGrade"))
                if (auto* text = label->GetComponent<engine::Text>())
                    text->SetText(std::to_string(grade));
            const bool ranged = u->config.Type == int32_t(ArmType::RemoteArm);
            ShowMark(badge, "kindMelee", !ranged);
            ShowMark(badge, "kindRanged", ranged);
            // Badge may just have enlarged the pool, so owners must grow with it before the write
            // below.
            owners.resize(pool.size());
            owners[used] = engine::Ref<UnitController>(u);
            ++used;
        }
    }
    // Hides the surplus, including a badge left active from the last frame whose unit was skipped:
    // with 5 pooled and 3 used, indexes 3 and 4 go dark.
    for (size_t i = used; i < pool.size(); ++i)
        if (pool[i])
            pool[i]->SetActive(false);
    // Cut to the badges in use, so that BadgeOf cannot return a hidden one.
    owners.resize(used);
    shown = static_cast<int>(used);
}

void GradeBadges::Register()
{
    engine::RegisterType<GradeBadges>("GradeBadges")
        .Field("badgeTemplate", &GradeBadges::badgeTemplate)
        .Field("height", &GradeBadges::height);
}
