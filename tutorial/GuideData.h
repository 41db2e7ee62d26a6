#pragma once
// GuideData: one step of a level guide (LevelGuide). A step calls an
// operation of a scene component by name (SendMessage), makes the player
// press one button of a page (Button), or makes the player drag one unit of
// the player grid to one cell (DragUnit) or onto another unit (MergeUnit).
//
// Component classes are named by their registered type name (the name the
// reflection registry and the scene data use, e.g. "PreparePage",
// "GameController"): the guides sit below the controller and cannot name its
// C++ type, and the lookup and the call by name go through the registry anyway.
#include <cstdint>
#include <string>

struct GuideData {
    enum class GuideType : int32_t { SendMessage = 0, Button = 1, DragUnit = 2, MergeUnit = 3 };

    // --- fields (declared order) ---
    std::string pageType; // Button: type name of the page component holding the button
    std::string btnPath; // Button: path of the button below the page's node ("btns/btnRemote")
    GuideType Type = GuideType::SendMessage;
    std::string messageType; // SendMessage: type name of the component to call
    std::string messageFuncName; // SendMessage: registered no-argument operation to call
    bool isStraightNext = false; // when the step is done, run the next one at once
    int dragUnitIndex = 0; // DragUnit, MergeUnit: player grid cell of the unit to drag
    int dragGridIndex = 0; // DragUnit, MergeUnit: player grid cell to drag it to
    std::string tipName; // Button, DragUnit, MergeUnit: tip to show; empty for none

    GuideData() = default;
    GuideData(GuideType type, bool straightNext)
        : Type(type)
        , isStraightNext(straightNext)
    {
    }

    static GuideData Button(
        const std::string& type, const std::string& btnPath, const std::string& tipName, bool straightNext);
    static GuideData SendMessage(const std::string& messageType, const std::string& messageFuncName, bool straightNext);
    static GuideData DragUnit(int dragUnitIndex, int dragGridIndex, const std::string& tipName, bool straightNext);
    static GuideData MergeUnit(int dragUnitIndex, int dragGridIndex, const std::string& tipName, bool straightNext);

    // "step Button PreparePage/btnBattle": names the step in log lines.
    std::string Describe() const;
};
