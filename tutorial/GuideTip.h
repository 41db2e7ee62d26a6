#pragma once
// GuideTip: the tutorial's panel of prepared tips. Its direct children are
// the tips, each named by its tip name ("StartBattle", "DragTowardsHere",
// "DragToMerge"); Tip shows the one asked for and hides the others. One
// panel is used (GuideTip::I()). The tips must not take touches
// (raycastTarget off): the guided drag ignores presses over the interface.
#include "base/MonoSingleton.h"

#include <string>

class GuideTip : public MonoSingleton<GuideTip> {
public:
    // Shows the panel and, of its direct children, only the one named
    // `tipName` exactly; a name no child has shows an empty panel.
    void Tip(const std::string& tipName);
    void Hide();

    static void Register();
};
