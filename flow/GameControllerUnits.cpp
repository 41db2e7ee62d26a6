// GameController: buying, dragging and merging units in the prepare phase.
#include "ads/AdsTools.h"
#include "analytics/AFRecorder.h"
#include "assets/ABManager.h"
#include "battle/AudioManager.h"
#include "battle/GridManager.h"
#include "battle/Sides.h"
#include "battle/UnitController.h"
#include "battle/UnitManager.h"
#include "economy/ConfigManager.h"
#include "economy/PlayerData.h"
#include "engine/core/Camera.h"
#include "engine/core/InputState.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "flow/GameController.h"
#include "flow/InputExtend.h"

#include <algorithm>
#include <cmath>
#include <limits>

using engine::Ref;
using engine::Vector3;

// ---------------------------------------------------------------------------
// Buying

void GameController::CreateMeleeUnit()
{
    CreateUnit(false, ArmType::MeleeArm);
}
void GameController::CreateRemoteUnit()
{
    CreateUnit(false, ArmType::RemoteArm);
}
void GameController::CreateFreeMeleeUnit()
{
    CreateUnit(true, ArmType::MeleeArm);
}
void GameController::CreateFreeRemoteUnit()
{
    CreateUnit(true, ArmType::RemoteArm);
}

void GameController::CreateUnit(bool isAd, ArmType armType)
{
    if (IsExistOperation()) {
        engine::Log("当前有拖拽单位");
        return;
    }
    std::vector<Vector3> positions = PlayerGrid()->GetEmptyPositions(armType);
    if (positions.empty()) {
        engine::Log("当前没有空余位置");
        return;
    }
    int grade = 1;
    int count = 1;
    if (isAd) {
        const LevelConfig& level = PlayerData::levelConfig();
        grade = level.UnitLevel;
        count = std::min(level.UnitCount, static_cast<int>(positions.size()));
    }
    const int configId = grade + (armType == ArmType::MeleeArm ? 1000 : 2000);
    if (isAd) {
        Ref<GameController> self(this);
        AdsTools::ShowRewardedVideo([self, armType, count, configId] {
            if (!self)
                return;
            self->GiveFreeBatch(armType, configId, count);
            AFRecorder::I().BuyUnitByReward(PlayerData::level(), configId);
        });
        return;
    }
    PlayerData::DeferredSave once; // the charge and the new unit in one write
    if (armType == ArmType::MeleeArm)
        PlayerData::OnBuyMeleeUnit();
    else
        PlayerData::OnBuyRemoteUnit();
    CreateUnitAndUpdateData(positions[0], configId);
}

void GameController::GiveFreeBatch(ArmType armType, int configId, int count)
{
    // The cells are looked up when the video has paid, not at the tap: the
    // army may have changed meanwhile. A cell must be free on the grid and in
    // the saved army: a lifted unit's cell is free on the grid only, and stays
    // its own.
    GridManager* grid = PlayerGrid();
    const std::vector<std::optional<PlayerData::BattleUnit>> saved = PlayerData::units();
    std::vector<Vector3> cells;
    for (const Vector3& p : grid->GetEmptyPositions(armType)) {
        const int i = grid->GetIdx(p);
        const bool savedTaken = i >= 0 && i < static_cast<int>(saved.size()) && saved[static_cast<size_t>(i)];
        if (!savedTaken && static_cast<int>(cells.size()) < count)
            cells.push_back(p);
    }
    if (cells.empty())
        engine::Log("当前没有空余位置");
    PlayerData::DeferredSave once; // the whole batch in one write
    if (preparePage) {
        for (const Vector3& p : cells)
            CreateUnitAndUpdateData(p, configId);
        return;
    }
    // The video answered after the prepare phase ended: the units on the grid
    // are fighting (or gone), so the batch goes straight into the saved army
    // and stands at the next set-up.
    std::map<int32_t, PlayerData::BattleUnit> army;
    for (size_t i = 0; i < saved.size(); ++i)
        if (saved[i])
            army[static_cast<int32_t>(i)] = *saved[i];
    for (const Vector3& p : cells) {
        army[grid->GetIdx(p)] = PlayerData::BattleUnit { configId };
        grid->SetBlock(p, true);
    }
    PlayerData::OnChangeUnits(army);
}

void GameController::CreateUnitAndUpdateData(Vector3 pos, int configId)
{
    const ArmsConfig* config = ConfigManager::GetArmsConfig(configId);
    if (!config) {
        engine::LogError("no unit " + std::to_string(configId) + " in arms.json");
        return;
    }
    CreateUnitIn(PlayerTeam(), UnitCamp::Player, pos, *config);
    PlayerGrid()->SetBlock(pos, true);
    UpdatePlayerTeamData();
    RefreshPreparePage();
}

void GameController::UpdatePlayerTeamData()
{
    // The units on the grid are the army only in the prepare phase; in a
    // battle they move and fall, after it they are gone.
    if (!preparePage) {
        engine::LogError("UpdatePlayerTeamData outside the prepare phase: the saved army is kept as it is");
        return;
    }
    std::map<int32_t, PlayerData::BattleUnit> units;
    GridManager* grid = PlayerGrid();
    for (UnitController* u : PlayerTeam()->UnitControllers()) {
        int idx = grid->GetIdx(u->GetNode()->GetPosition());
        if (idx < 0 || idx >= PlayerData::MaxCount) {
            engine::LogError("player unit " + std::to_string(u->config.Id) + " stands off the grid; not saved");
            continue;
        }
        units[idx] = u->BattleUnit();
    }
    PlayerData::OnChangeUnits(units);
    RefreshPreparePage();
}

// ---------------------------------------------------------------------------
// Finding units by cell

bool GameController::IsExistOperation() const
{
    return selectedUnit.Get() != nullptr;
}

bool GameController::FindUnit(Vector3 pos, UnitController*& other)
{
    other = nullptr;
    GridManager* grid = PlayerGrid();
    const engine::Vector2Int cell = grid->GetIdxs(pos);
    PlayerTeam()->ForEachUnit([&](UnitController* u) {
        if (grid->GetIdxs(u->GetNode()->GetPosition()) == cell) {
            other = u;
            return false;
        }
        return true;
    });
    return other != nullptr;
}

bool GameController::FindUnit(int index, UnitController*& other)
{
    return FindUnit(PlayerGrid()->GetPos(index), other);
}

bool GameController::FindUnit(UnitController* unit, UnitController*& other)
{
    other = nullptr;
    GridManager* grid = PlayerGrid();
    const engine::Vector2Int cell = grid->GetIdxs(unit->GetNode()->GetPosition());
    PlayerTeam()->ForEachUnit([&](UnitController* u) {
        if (u != unit && grid->GetIdxs(u->GetNode()->GetPosition()) == cell) {
            other = u;
            return false;
        }
        return true;
    });
    return other != nullptr;
}

engine::Node* GameController::SelectArea()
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

// ---------------------------------------------------------------------------
// Dragging, one step per machine state

bool GameController::RayToSelect(engine::RaycastHit& hit) const
{
    engine::Camera* cam = engine::Camera::main();
    if (!cam)
        return false;
    engine::Ray ray = cam->ScreenPointToRay(engine::Input::mousePosition());
    return engine::Physics::Raycast(
        ray, hit, std::numeric_limits<float>::infinity(), engine::Physics::GetMask({ "Select" }));
}

namespace {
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

// A soldier's body is about this wide around its position.
constexpr float bodyRadius = 0.42f;
} // namespace

UnitController* GameController::UnitUnderPointer() const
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

void GameController::FindSelectedUnit()
{
    std::string eventName = "FindingSelectedUnit";
    if (InputExtend::GetMouseButtonDown(0)) {
        engine::RaycastHit hit;
        UnitController* found = UnitUnderPointer();
        // A press on a soldier's body picks it up; else the cell under the
        // pointer on the selection surface decides.
        if (found || (RayToSelect(hit) && FindUnit(hit.point, found))) {
            selectedUnit = found;
            AFRecorder::I().DragUnit(PlayerData::level(), found->config.Type, found->config.Id);
            orginalPos = found->GetNode()->GetPosition();
            eventName = "FoundSelectedUnit";
        }
    }
    SendDrag(eventName);
}

void GameController::RaiseSelectedUnit()
{
    if (selectedUnit)
        selectedUnit->Raise(dragRaiseHeight);
    PlayerGrid()->SetBlock(orginalPos, false);
    SendDrag("RaiseSelectedUnit");
}

void GameController::ShowSelectArea()
{
    if (engine::Node* area = SelectArea())
        area->SetActive(true);
    FSMDrag()->SendEvent("ShowSelectArea");
}

void GameController::MoveSelectedUnit()
{
    // A release before the move began (a quick tap on a unit) ends the drag
    // too: otherwise the unit would follow a pointer that holds nothing.
    if (engine::Input::GetMouseButtonUp(0) || !engine::Input::GetMouseButton(0)) {
        SendDrag("MovedSelectedUnit");
        return;
    }
    engine::RaycastHit hit;
    if (selectedUnit && RayToSelect(hit))
        OnDragTarget(selectedUnit.Get(), hit);
    SendDrag("MovingSelectedUnit");
}

void GameController::OnDragTarget(UnitController* unit, const engine::RaycastHit& hit)
{
    unit->GetNode()->SetPosition(Vector3 { hit.point.x, 0, hit.point.z });
}

void GameController::SetSelectAreaPos()
{
    if (selectedUnit) {
        GridManager* grid = PlayerGrid();
        engine::Vector2Int c = grid->GetIdxs(selectedUnit->GetNode()->GetPosition());
        Vector3 p = grid->GetPos(c.x, c.y);
        if (engine::Node* area = SelectArea())
            area->SetPosition(Vector3 { p.x, 0.2f, p.z });
    }
    FSMDrag()->SendEvent("SetSelectAreaPos");
}

void GameController::HideSelectArea()
{
    if (engine::Node* area = SelectArea())
        area->SetActive(false);
    FSMDrag()->SendEvent("HideSelectArea");
}

void GameController::CheckPutArea()
{
    UnitController* other = nullptr;
    bool found = selectedUnit && FindUnit(selectedUnit.Get(), other);
    collidedUnit = other;
    SendDrag(found ? "AreaHasOther" : "AreaHasBlank");
}

void GameController::CheckCollidedUnit()
{
    bool equal = selectedUnit && collidedUnit && collidedUnit->config.Id == selectedUnit->config.Id;
    SendDrag(equal ? "EqualsSelectedUnit" : "NotEqualsSelectedUnit");
}

void GameController::CheckUnitLevel()
{
    bool next = collidedUnit && ConfigManager::GetArmsConfig(collidedUnit->config.Id + 1) != nullptr;
    SendDrag(next ? "LevelIsNotMax" : "LevelIsMax");
}

void GameController::PutSelectedUnit()
{
    if (UnitController* unit = selectedUnit.Get()) {
        GridManager* grid = PlayerGrid();
        engine::Vector2Int c = grid->GetIdxs(unit->GetNode()->GetPosition());
        // A drop beyond the grid's edge lands in the nearest edge cell: the
        // save has no cell for it, and two units must never share one.
        c.x = std::clamp(c.x, 0, grid->XCount() - 1);
        c.y = std::clamp(c.y, 0, grid->YCount() - 1);
        Vector3 p = grid->GetPos(c.x, c.y);
        unit->GetNode()->SetPosition(p);
        unit->Put();
        selectedUnit = nullptr;
        grid->SetBlock(p, true);
        UpdatePlayerTeamData();
    }
    SendDrag("PutSelectedUnit");
}

void GameController::BackSelectedUnit()
{
    if (UnitController* unit = selectedUnit.Get()) {
        unit->GetNode()->SetPosition(orginalPos);
        unit->Put();
        selectedUnit = nullptr;
        PlayerGrid()->SetBlock(orginalPos, true);
    }
    SendDrag("BackSelectedUnit");
}

void GameController::UpgradeUnit()
{
    if (selectedUnit && collidedUnit)
        MergetUnit(selectedUnit.Get(), collidedUnit.Get());
    selectedUnit = nullptr;
    SendDrag("UpgradeUnit");
}

void GameController::MergetUnit(UnitController* dragUnit, UnitController* targetUnit)
{
    const Vector3 p = targetUnit->GetNode()->GetPosition();
    AFRecorder::I().MergeUnit(PlayerData::level(), dragUnit->config.Type, dragUnit->config.Id);
    const ArmsConfig* config = ConfigManager::GetArmsConfig(dragUnit->config.Id + 1);
    if (!config) {
        engine::LogError("no unit " + std::to_string(dragUnit->config.Id + 1) + " in arms.json");
        return;
    }
    if (PlayerData::IsUnlockNewUnit(*config))
        OpenUnitUnlockPage(*config);
    CreateUnitIn(PlayerTeam(), UnitCamp::Player, p, *config);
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
    UpdatePlayerTeamData();
    if (MergeFX) {
        engine::Node* fx = engine::Instantiate(*MergeFX, GetNode());
        fx->SetActive(true);
        fx->SetPosition(p);
    }
    if (AudioManager* audio = AudioManager::Instance())
        audio->PlayOneShot("Merge");
}
