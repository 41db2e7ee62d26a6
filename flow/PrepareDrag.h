#pragma once
// PrepareDrag: moving the player's units on their grid in the prepare phase.
// Pick a unit under the pointer, lift it, let it follow the pointer over the
// grid with a marker on the cell below it, and drop it: into its new cell,
// back where it was picked, or onto an equal unit to merge the two into the
// next grade.
//
// Two drivers share these steps: the designer machine "Drag" (one step per
// state, the GameController operations forward here and each step answers
// the machine with its named event) and the guided drag of the tutorial's
// level guides (GuidedDrag, a routine run on the controller).
//
// Owned by value by its GameController and never outlives it. It holds weak
// references only: the dragged unit and the unit in its drop cell (both owned
// by the player's UnitManager) and the marker node, cloned on first use from
// the "SelectArea" template and owned by the world. Main thread only.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Physics.h"
#include "engine/core/Routine.h"

#include <string>

namespace engine {
class Node;
}
class GameController;
class GridManager;
class UnitController;
class UnitManager;
struct GuideData;

class PrepareDrag {
public:
    // Height of the cell marker above the grid, world units.
    static constexpr float markerHeight = 0.2f;
    // A guided merge is accepted when the dragged unit is dropped within
    // sqrt(mergeRadiusSquared) world units of its partner.
    static constexpr float mergeRadiusSquared = 10.0f;
    // A soldier's body is about this wide around its position, world units.
    static constexpr float bodyRadius = 0.42f;

    explicit PrepareDrag(GameController& owner);

    engine::Ref<UnitController> selectedUnit; // the unit being dragged by the Drag machine
    engine::Ref<UnitController> collidedUnit; // the other unit in the drop cell
    engine::Vector3 orginalPos {}; // where the dragged unit was picked
    engine::Ref<engine::Node> selectArea; // the marker under the dragged unit's cell

    // True while the Drag machine holds a unit (not during a guided drag).
    bool IsDragging() const;

    // --- the Drag machine's steps, in machine order ---
    void FindSelectedUnit();
    void RaiseSelectedUnit();
    void ShowSelectArea();
    void MoveSelectedUnit();
    void SetSelectAreaPos();
    void HideSelectArea();
    void CheckPutArea();
    void CheckCollidedUnit();
    void CheckUnitLevel();
    void PutSelectedUnit();
    void BackSelectedUnit();
    void UpgradeUnit();

    // One guided drag or merge step of a level guide; ends when it is done.
    engine::Routine GuidedDrag(const GuideData& step);

    // --- shared pieces ---
    // The player unit standing in `cell` other than `except`, or null.
    static UnitController* FindUnit(engine::Vector2Int cell, const UnitController* except = nullptr);
    // The player unit whose body (an upright cylinder of bodyRadius from the
    // ground to its UIHeight, at least 1) the pointer's ray meets first; null
    // if none.
    static UnitController* UnitUnderPointer();
    // The player unit in the cell of the "Select" surface under the pointer,
    // or null.
    static UnitController* UnitInPointedCell();
    // Places `unit` on the grid where the pointer's ray meets the ground.
    static void OnDragTarget(UnitController* unit, const engine::RaycastHit& hit);
    // Merges `dragUnit` and `targetUnit` into one unit of the next grade in
    // the target's cell (effect, sound, unlock page, saved army).
    void MergetUnit(UnitController* dragUnit, UnitController* targetUnit);
    // The cell marker, cloned (inactive) on first use; null without its template.
    engine::Node* SelectArea();

private:
    static bool RayToSelect(engine::RaycastHit& hit);
    void ShowMarker(bool shown);
    void MarkCellOf(UnitController* unit);
    void Lift(UnitController* unit, engine::Vector3 origin);
    void FollowPointer(UnitController* unit);
    void DropAt(UnitController* unit, engine::Vector3 cellCentre);
    static void PutBack(UnitController* unit, engine::Vector3 origin);
    void SendDrag(const std::string& eventName);

    GameController& game;
};
