// GameController: the level guides of the tutorial (tutorial/LevelGuide) and
// the guided drag. Levels 1 and 2 are guided; Init runs the level's guide
// once per prepare phase, and while it runs the Drag machine is off and
// the prepare-phase drag's guided routine moves the unit instead.
#include "flow/GameController.h"
#include "tutorial/GuideData.h"
#include "tutorial/LevelGuide.h"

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

engine::Routine GameController::GuideDragUnit(const GuideData& step)
{
    return drag.GuidedDrag(step);
}
