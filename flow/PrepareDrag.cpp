#include "flow/PrepareDrag.h"

#include "analytics/AFRecorder.h"
#include "assets/ABManager.h"
#include "audio/AudioManager.h"
#include "battle/Sides.h"
#include "battle/UnitController.h"
#include "battle/UnitManager.h"
#include "economy/ConfigManager.h"
#include "economy/PlayerData.h"
#include "engine/core/Camera.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "field/GridManager.h"
#include "flow/GameController.h"
#include "flow/InputExtend.h"
#include "tutorial/GuideData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using engine::Vector3;

namespace {
GridManager* PlayerGrid()
{
    return PlayerManager::I() ? PlayerManager::I()->Grid() : nullptr;
}
UnitManager* PlayerTeam()
{
    return PlayerManager::I() ? PlayerManager::I()->GetUnitManager() : nullptr;
}

// Distance along `ray` to an upright cylinder (axis through `base`, from
// its height 0 to `height`), entering through the side or the top; < 0 if
// the ray misses it.
float RayToBody(const engine::Ray& ray, Vector3 base, float radius, float height)
{
    float best = -1;
    auto consider = [&](float t) {
        if (t > 0 && (best < 0 || t < best))
            best = t;
    };
    const Vector3 o = ray.origin - base, d = ray.direction;
    const float a = d.x * d.x + d.z * d.z, b = 2 * (o.x * d.x + o.z * d.z), c = o.x * o.x + o.z * o.z - radius * radius;
    if (a > 1e-8f && b * b - 4 * a * c >= 0) {
        const float root = std::sqrt(b * b - 4 * a * c);
        for (float t : { (-b - root) / (2 * a), (-b + root) / (2 * a) }) {
            const float y = o.y + t * d.y;
            if (y >= 0 && y <= height)
                consider(t);
        }
    }
    if (std::fabs(d.y) > 1e-8f) {
        const float t = (height - o.y) / d.y;
        const float x = o.x + t * d.x, z = o.z + t * d.z;
        if (x * x + z * z <= radius * radius)
            consider(t);
    }
    return best;
}
} // namespace

PrepareDrag::PrepareDrag(GameController& owner)
    : game(owner)
{
}

bool PrepareDrag::IsDragging() const
{
    return selectedUnit.Get() != nullptr;
}

void PrepareDrag::SendDrag(const std::string& eventName)
{
    game.SendDrag(eventName);
}

// ---------------------------------------------------------------------------
// Shared pieces

UnitController* PrepareDrag::FindUnit(engine::Vector2Int cell, const UnitController* except)
{
    GridManager* grid = PlayerGrid();
    UnitController* found = nullptr;
    PlayerTeam()->ForEachUnit([&](UnitController* u) {
        if (u != except && grid->GetIdxs(u->GetNode()->GetPosition()) == cell) {
            found = u;
            return false;
        }
        return true;
    });
    return found;
}

bool PrepareDrag::RayToSelect(engine::RaycastHit& hit)
{
    engine::Camera* cam = engine::Camera::main();
    if (!cam)
        return false;
    engine::Ray ray = cam->ScreenPointToRay(engine::Input::mousePosition());
    return engine::Physics::Raycast(
        ray, hit, std::numeric_limits<float>::infinity(), engine::Physics::GetMask({ "Select" }));
}

UnitController* PrepareDrag::UnitInPointedCell()
{
    engine::RaycastHit hit;
    if (!RayToSelect(hit))
        return nullptr;
    return FindUnit(PlayerGrid()->GetIdxs(hit.point));
}

UnitController* PrepareDrag::UnitUnderPointer()
{
    engine::Camera* cam = engine::Camera::main();
    if (!cam)
        return nullptr;
    const engine::Ray ray = cam->ScreenPointToRay(engine::Input::mousePosition());
    UnitController* nearest = nullptr;
    float nearestDistance = 0;
    for (UnitController* u : PlayerTeam()->UnitControllers()) {
        float t = RayToBody(ray, u->GetNode()->GetPosition(), bodyRadius, std::max(1.0f, u->UIHeight()));
        if (t > 0 && (!nearest || t < nearestDistance)) {
            nearest = u;
            nearestDistance = t;
        }
    }
    return nearest;
}

void PrepareDrag::OnDragTarget(UnitController* unit, const engine::RaycastHit& hit)
{
    unit->GetNode()->SetPosition(Vector3 { hit.point.x, 0, hit.point.z });
}

engine::Node* PrepareDrag::SelectArea()
{
    if (!selectArea) {
        engine::Node* templ = ABManager::I().SelectAreaPrefab();
        if (!templ) {
            engine::LogError("Cannot found asset 'SelectArea'");
            return nullptr;
        }
        engine::Node* clone = engine::Instantiate(*templ, nullptr);
        clone->SetActive(false);
        selectArea = clone;
    }
    return selectArea.Get();
}

void PrepareDrag::ShowMarker(bool shown)
{
    if (engine::Node* area = SelectArea())
        area->SetActive(shown);
}

void PrepareDrag::MarkCellOf(UnitController* unit)
{
    GridManager* grid = PlayerGrid();
    const engine::Vector2Int c = grid->GetIdxs(unit->GetNode()->GetPosition());
    const Vector3 p = grid->GetPos(c.x, c.y);
    if (engine::Node* area = SelectArea())
        area->SetPosition(Vector3 { p.x, markerHeight, p.z });
}

void PrepareDrag::Lift(UnitController* unit, Vector3 origin)
{
    if (unit)
        unit->Raise(game.dragRaiseHeight);
    PlayerGrid()->SetBlock(origin, false);
}

void PrepareDrag::FollowPointer(UnitController* unit)
{
    engine::RaycastHit hit;
    if (RayToSelect(hit))
        OnDragTarget(unit, hit);
}

void PrepareDrag::DropAt(UnitController* unit, Vector3 cellCentre)
{
    unit->GetNode()->SetPosition(cellCentre);
    unit->Put();
    PlayerGrid()->SetBlock(cellCentre, true);
    game.UpdatePlayerTeamData();
}

void PrepareDrag::PutBack(UnitController* unit, Vector3 origin)
{
    unit->GetNode()->SetPosition(origin);
    unit->Put();
    PlayerGrid()->SetBlock(origin, true);
}

void PrepareDrag::MergetUnit(UnitController* dragUnit, UnitController* targetUnit)
{
    const Vector3 p = targetUnit->GetNode()->GetPosition();
    AFRecorder::I().MergeUnit(PlayerData::level(), dragUnit->config.Type, dragUnit->config.Id);
    const ArmsConfig* config = ConfigManager::GetArmsConfig(dragUnit->config.Id + 1);
    if (!config) {
        engine::LogError("no unit " + std::to_string(dragUnit->config.Id + 1) + " in arms.json");
        return;
    }
    if (PlayerData::IsUnlockNewUnit(*config))
        game.OpenUnitUnlockPage(*config);
    game.CreateUnitIn(PlayerTeam(), UnitCamp::Player, p, *config);
    // The merged unit is the newest one standing on the target's cell.
    const std::vector<UnitController*> team = PlayerTeam()->UnitControllers();
    for (auto it = team.rbegin(); it != team.rend(); ++it)
        if (*it != dragUnit && *it != targetUnit && (*it)->config.Id == config->Id
            && (*it)->GetNode()->GetPosition() == p) {
            (*it)->MergePop();
            break;
        }
    PlayerGrid()->SetBlock(p, true);
    dragUnit->Remove();
    targetUnit->Remove();
    game.UpdatePlayerTeamData();
    if (game.MergeFX) {
        engine::Node* fx = engine::Instantiate(*game.MergeFX, game.GetNode());
        fx->SetActive(true);
        fx->SetPosition(p);
    }
    if (AudioManager* audio = AudioManager::Instance())
        audio->PlayOneShot("Merge");
}

// ---------------------------------------------------------------------------
// The Drag machine, one step per state

void PrepareDrag::FindSelectedUnit()
{
    std::string eventName = "FindingSelectedUnit";
    if (InputExtend::GetMouseButtonDown(0)) {
        // A press on a soldier's body picks it up; else the cell under the
        // pointer on the selection surface decides.
        UnitController* found = UnitUnderPointer();
        if (!found)
            found = UnitInPointedCell();
        if (found) {
            selectedUnit = found;
            AFRecorder::I().DragUnit(PlayerData::level(), found->config.Type, found->config.Id);
            orginalPos = found->GetNode()->GetPosition();
            eventName = "FoundSelectedUnit";
        }
    }
    SendDrag(eventName);
}

void PrepareDrag::RaiseSelectedUnit()
{
    Lift(selectedUnit.Get(), orginalPos);
    SendDrag("RaiseSelectedUnit");
}

void PrepareDrag::ShowSelectArea()
{
    ShowMarker(true);
    game.FSMDrag()->SendEvent("ShowSelectArea");
}

void PrepareDrag::MoveSelectedUnit()
{
    // A release before the move began (a quick tap on a unit) ends the drag
    // too: otherwise the unit would follow a pointer that holds nothing.
    if (engine::Input::GetMouseButtonUp(0) || !engine::Input::GetMouseButton(0)) {
        SendDrag("MovedSelectedUnit");
        return;
    }
    if (selectedUnit)
        FollowPointer(selectedUnit.Get());
    SendDrag("MovingSelectedUnit");
}

void PrepareDrag::SetSelectAreaPos()
{
    if (selectedUnit)
        MarkCellOf(selectedUnit.Get());
    game.FSMDrag()->SendEvent("SetSelectAreaPos");
}

void PrepareDrag::HideSelectArea()
{
    ShowMarker(false);
    game.FSMDrag()->SendEvent("HideSelectArea");
}

void PrepareDrag::CheckPutArea()
{
    UnitController* other = nullptr;
    if (selectedUnit)
        other = FindUnit(PlayerGrid()->GetIdxs(selectedUnit->GetNode()->GetPosition()), selectedUnit.Get());
    collidedUnit = other;
    SendDrag(other ? "AreaHasOther" : "AreaHasBlank");
}

void PrepareDrag::CheckCollidedUnit()
{
    bool equal = selectedUnit && collidedUnit && collidedUnit->config.Id == selectedUnit->config.Id;
    SendDrag(equal ? "EqualsSelectedUnit" : "NotEqualsSelectedUnit");
}

void PrepareDrag::CheckUnitLevel()
{
    bool next = collidedUnit && ConfigManager::GetArmsConfig(collidedUnit->config.Id + 1) != nullptr;
    SendDrag(next ? "LevelIsNotMax" : "LevelIsMax");
}

void PrepareDrag::PutSelectedUnit()
{
    if (UnitController* unit = selectedUnit.Get()) {
        GridManager* grid = PlayerGrid();
        engine::Vector2Int c = grid->GetIdxs(unit->GetNode()->GetPosition());
        // A drop beyond the grid's edge lands in the nearest edge cell: the
        // save has no cell for it, and two units must never share one.
        c.x = std::clamp(c.x, 0, grid->XCount() - 1);
        c.y = std::clamp(c.y, 0, grid->YCount() - 1);
        selectedUnit = nullptr;
        DropAt(unit, grid->GetPos(c.x, c.y));
    }
    SendDrag("PutSelectedUnit");
}

void PrepareDrag::BackSelectedUnit()
{
    if (UnitController* unit = selectedUnit.Get()) {
        selectedUnit = nullptr;
        PutBack(unit, orginalPos);
    }
    SendDrag("BackSelectedUnit");
}

void PrepareDrag::UpgradeUnit()
{
    if (selectedUnit && collidedUnit)
        MergetUnit(selectedUnit.Get(), collidedUnit.Get());
    selectedUnit = nullptr;
    SendDrag("UpgradeUnit");
}

// ---------------------------------------------------------------------------
// The guided drag

// One guided drag (DragUnit: accepted only when dropped in the goal cell) or
// merge (MergeUnit: accepted when dropped within sqrt(mergeRadiusSquared)
// world units of the unit in the goal cell). Only the unit of the step can be
// picked; any other drop returns it to its cell and the step waits for
// another try. Ends when the step is done. A step whose start cell is empty
// is logged and skipped. The Drag machine is off meanwhile, so selectedUnit
// stays empty: the guided unit is held here only.
engine::Routine PrepareDrag::GuidedDrag(const GuideData& step)
{
    const GuideData item = step;
    const bool merge = item.Type == GuideData::GuideType::MergeUnit;
    UnitController* start = PlayerManager::I() ? PlayerManager::I()->GetUnitController(item.dragUnitIndex) : nullptr;
    if (!start || !PlayerGrid()) {
        engine::LogError(
            "Guide " + item.Describe() + " skipped: no player unit in cell " + std::to_string(item.dragUnitIndex));
        co_return;
    }
    // A drop on the goal merges with the unit standing there without asking
    // whether the two can merge: on a board the script was not written for
    // (a restart after an unguided repeat was saved) two units would become
    // one of another grade or kind. Such a step is skipped instead.
    UnitController* partner = FindUnit(PlayerGrid()->GetIdxs(item.dragGridIndex));
    if (partner && partner != start
        && (partner->config.Id != start->config.Id || !ConfigManager::GetArmsConfig(start->config.Id + 1))) {
        engine::LogError("Guide " + item.Describe() + " skipped: unit " + std::to_string(start->config.Id)
            + " cannot merge with unit " + std::to_string(partner->config.Id));
        co_return;
    }
    engine::Ref<UnitController> target(start);
    const Vector3 origin = start->GetNode()->GetPosition();
    bool dragging = false;

    while (true) {
        UnitController* unit = target.Get();
        GridManager* grid = PlayerGrid();
        if (!unit || !grid) {
            engine::LogError("Guide " + item.Describe() + " ended: its unit or the player grid went away");
            co_return;
        }
        // 1. Press: only the step's own unit can be picked.
        if (InputExtend::GetMouseButtonDown(0) && UnitInPointedCell() == unit) {
            ShowMarker(true);
            Lift(unit, origin);
            dragging = true;
        }
        // 2. Hold: the marker shows the cell under the unit, the unit follows the pointer.
        if (dragging) {
            MarkCellOf(unit);
            FollowPointer(unit);
        }
        // 3. Release: anywhere, over a widget too, ends the drag (a release
        // the user interface swallowed would leave the unit on the pointer).
        if (dragging && engine::Input::GetMouseButtonUp(0)) {
            ShowMarker(false);
            const Vector3 at = unit->GetNode()->GetPosition();
            const int cell = grid->GetIdx(at);
            bool goBack = true;
            if (merge) {
                // The partner is the other unit in the goal cell: the dragged
                // unit itself may stand there now and must never merge with itself.
                UnitController* partner = FindUnit(grid->GetIdxs(item.dragGridIndex), unit);
                if (!partner) {
                    engine::LogError("引导配置错误");
                    goBack = false; // still dragging; the next release tries again
                } else {
                    const Vector3 d = at - partner->GetNode()->GetPosition();
                    if (d.x * d.x + d.y * d.y + d.z * d.z <= mergeRadiusSquared) {
                        MergetUnit(unit, partner);
                        engine::Log("完成拖拽");
                        co_return;
                    }
                }
            } else if (cell == item.dragGridIndex) {
                if (UnitController* other = FindUnit(grid->GetIdxs(at), unit))
                    MergetUnit(unit, other);
                else
                    DropAt(unit, grid->GetPos(cell));
                engine::Log("完成拖拽");
                co_return;
            }
            if (goBack) {
                PutBack(unit, origin);
                dragging = false;
            }
        }
        co_await engine::NextFrame {};
    }
}
