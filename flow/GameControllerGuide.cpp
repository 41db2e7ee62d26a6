// GameController: the level guides of the tutorial (tutorial/LevelGuide) and
// the guided drag. Levels 1 and 2 are guided; Init runs the level's guide
// once per prepare phase, and while it runs the Drag machine is off and
// GuideDragUnit below moves the unit instead.
#include "battle/GridManager.h"
#include "battle/Sides.h"
#include "battle/UnitController.h"
#include "battle/UnitManager.h"
#include "economy/ConfigManager.h"
#include "engine/core/InputState.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "flow/GameController.h"
#include "flow/InputExtend.h"
#include "tutorial/GuideData.h"
#include "tutorial/LevelGuide.h"

using engine::Vector3;

void GameController::RegistLevelGuide()
{
    guides[1] = LevelGuide::GetGuide1();
    guides[2] = LevelGuide::GetGuide2();
}

void GameController::ExecuteGuide(int level)
{
    auto it = guides.find(level);
    if (it != guides.end() && it->second)
        it->second->Execute();
}

int GameController::StartGuideRoutine(engine::Routine routine)
{
    return StartCoroutine(std::move(routine));
}

// One guided drag (DragUnit: accepted only when dropped in the goal cell) or
// merge (MergeUnit: accepted when dropped within sqrt(10) world units of the
// unit in the goal cell). Only the unit of the step can be picked; any other
// drop returns it to its cell and the step waits for another try. Ends when
// the step is done. A step whose start cell is empty is logged and skipped.
engine::Routine GameController::GuideDragUnit(const GuideData& step)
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
    UnitController* partner = nullptr;
    if (FindUnit(item.dragGridIndex, partner) && partner != start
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
        if (InputExtend::GetMouseButtonDown(0)) {
            engine::RaycastHit hit;
            UnitController* picked = nullptr;
            if (RayToSelect(hit) && FindUnit(hit.point, picked) && picked == unit) {
                if (engine::Node* area = SelectArea())
                    area->SetActive(true);
                grid->SetBlock(origin, false);
                dragging = true;
                unit->Raise(dragRaiseHeight);
            }
        }
        // 2. Hold: the marker shows the cell under the unit, the unit follows the pointer.
        if (dragging) {
            const engine::Vector2Int c = grid->GetIdxs(unit->GetNode()->GetPosition());
            const Vector3 p = grid->GetPos(c.x, c.y);
            if (engine::Node* area = SelectArea())
                area->SetPosition(Vector3 { p.x, 0.2f, p.z });
            engine::RaycastHit hit;
            if (RayToSelect(hit))
                OnDragTarget(unit, hit);
        }
        // 3. Release: anywhere, over a widget too, ends the drag (a release
        // the user interface swallowed would leave the unit on the pointer).
        if (dragging && engine::Input::GetMouseButtonUp(0)) {
            if (engine::Node* area = SelectArea())
                area->SetActive(false);
            const Vector3 at = unit->GetNode()->GetPosition();
            const int cell = grid->GetIdx(at);
            bool goBack = true;
            if (merge) {
                // The partner is the other unit in the goal cell: the dragged
                // unit itself may stand there now and must never merge with itself.
                UnitController* partner = nullptr;
                const engine::Vector2Int goal = grid->GetIdxs(item.dragGridIndex);
                PlayerTeam()->ForEachUnit([&](UnitController* u) {
                    if (u != unit && grid->GetIdxs(u->GetNode()->GetPosition()) == goal) {
                        partner = u;
                        return false;
                    }
                    return true;
                });
                if (!partner) {
                    engine::LogError("引导配置错误");
                    goBack = false; // still dragging; the next release tries again
                } else {
                    const Vector3 d = at - partner->GetNode()->GetPosition();
                    if (d.x * d.x + d.y * d.y + d.z * d.z <= 10.0f) {
                        MergetUnit(unit, partner);
                        engine::Log("完成拖拽");
                        co_return;
                    }
                }
            } else if (cell == item.dragGridIndex) {
                UnitController* other = nullptr;
                if (FindUnit(unit, other)) {
                    MergetUnit(unit, other);
                } else {
                    const Vector3 centre = grid->GetPos(cell);
                    unit->GetNode()->SetPosition(centre);
                    unit->Put();
                    grid->SetBlock(centre, true);
                    UpdatePlayerTeamData();
                }
                engine::Log("完成拖拽");
                co_return;
            }
            if (goBack) {
                unit->GetNode()->SetPosition(origin);
                unit->Put();
                grid->SetBlock(origin, true);
                dragging = false;
            }
        }
        co_await engine::NextFrame {};
    }
}
