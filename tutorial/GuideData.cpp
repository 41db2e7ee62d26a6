/*
 * Builds the steps of a level guide and names them for log lines. Each factory sets the kind and
 * the straight-next flag through the constructor, then fills the fields its kind uses; the others
 * keep their defaults, so a cell index of 0 in a Button step carries no meaning. LevelGuide queues
 * the results and picks a handler by Type.
 */
#include "tutorial/GuideData.h"

GuideData GuideData::Button(
    const std::string& type, const std::string& btnPath, const std::string& tipName, bool straightNext)
{
    GuideData d(GuideType::Button, straightNext);
    d.pageType = type;
    d.btnPath = btnPath;
    d.tipName = tipName;
    return d;
}

GuideData GuideData::SendMessage(const std::string& messageType, const std::string& messageFuncName, bool straightNext)
{
    GuideData d(GuideType::SendMessage, straightNext);
    d.messageType = messageType;
    d.messageFuncName = messageFuncName;
    return d;
}

GuideData GuideData::DragUnit(int dragUnitIndex, int dragGridIndex, const std::string& tipName, bool straightNext)
{
    GuideData d(GuideType::DragUnit, straightNext);
    d.dragUnitIndex = dragUnitIndex;
    d.dragGridIndex = dragGridIndex;
    d.tipName = tipName;
    return d;
}

GuideData GuideData::MergeUnit(int dragUnitIndex, int dragGridIndex, const std::string& tipName, bool straightNext)
{
    GuideData d(GuideType::MergeUnit, straightNext);
    d.dragUnitIndex = dragUnitIndex;
    d.dragGridIndex = dragGridIndex;
    d.tipName = tipName;
    return d;
}

std::string GuideData::Describe() const
{
    switch (Type) {
    case GuideType::SendMessage:
        return "step SendMessage " + messageType + "." + messageFuncName;
    case GuideType::Button:
        return "step Button " + pageType + "/" + btnPath;
    case GuideType::DragUnit:
        return "step DragUnit cell " + std::to_string(dragUnitIndex) + " to cell " + std::to_string(dragGridIndex);
    case GuideType::MergeUnit:
        return "step MergeUnit cell " + std::to_string(dragUnitIndex) + " onto cell " + std::to_string(dragGridIndex);
    }
    // Reached when Type holds a value outside the four enumerators: 7 gives "step of unknown kind
    // 7". LevelGuide::Execute skips such a step and logs this text.
    return "step of unknown kind " + std::to_string(static_cast<int>(Type));
}
