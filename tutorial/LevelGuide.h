#pragma once
// LevelGuide: the scripted tutorial of one level, a first-in first-out queue
// of steps (GuideData). Execute starts the next step; a step marked
// isStraightNext runs the following one as soon as it is done, a step not so
// marked leaves the rest of the queue for the next Execute (the game
// controller calls Execute once per prepare phase of the level). Steps are
// removed as they start, and a guide lives for the whole run, so an
// interrupted guide continues where it stopped; an empty guide does nothing.
//
// Steps reach the scene by registered type names and operation names, and
// the controller through GameControllerApi; the guided drag itself is the
// controller's GuideDragUnit routine. A step that cannot run (no such
// component, button or operation, no controller) logs an error naming the
// step and counts as done, so a broken script never locks the level.
//
// The guides are owned by the controller (shared pointers in its `guides`);
// what a step leaves behind (the cloned button's click, the drag routine)
// holds the guide weakly or is owned by the controller.
#include "engine/core/Routine.h"
#include "tutorial/GuideData.h"

#include <deque>
#include <memory>
#include <string>

namespace engine {
class Component;
}

class LevelGuide : public std::enable_shared_from_this<LevelGuide> {
public:
    std::deque<GuideData> guideDatas;

    static std::shared_ptr<LevelGuide> GetGuide1();
    static std::shared_ptr<LevelGuide> GetGuide2();

    // Hides the finger and the tip, then starts the next step if there is one.
    void Execute();

    void ExecuteSendMessage(const GuideData& item);
    void ExecuteButton(const GuideData& item);
    void ExecuteDragUnit(const GuideData& item);
    // Runs the controller's GuideDragUnit(item) to its end, then hides the
    // finger and the tip and, if the step says so, runs the next step.
    engine::Routine executeDragUnit(GuideData item);

    // The first active, enabled component registered as `typeName` in the
    // loaded scenes (depth first, scene order), skipping anything being
    // destroyed; null when none.
    static engine::Component* FindActiveComponent(const std::string& typeName);

private:
    // A step that cannot run: logged, then treated as done.
    void Skip(const GuideData& item, const std::string& reason);
    void StepDone(const GuideData& item);
};
