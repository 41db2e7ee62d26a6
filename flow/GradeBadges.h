#pragma once
// The kind and grade of every player unit in a small badge above it while
// the prepare phase runs (between the bus events OnEnterPrepare and
// OnExitPrepare), so equal units are found at a glance. Lives on a
// screen-space canvas; one badge per unit is cloned from `badgeTemplate` (a
// node with a child "txtGrade" holding a Text, the grade number as the unit
// icons show it, and the kind marks "kindMelee" and "kindRanged", of which
// the one of the unit's kind is shown) and kept in a pool. Each LateUpdate the badges
// follow their units through the main camera, `height` world units above
// the unit's UIHeight; a lifted (dragged) unit's badge follows it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <vector>

class UnitController;
namespace engine {
class Node;
}

class GradeBadges : public engine::Component {
public:
    engine::Ref<engine::Node> badgeTemplate;
    float height = 0.35f;

    bool IsShowing() const { return showing; }
    // Badges shown now (one per player unit while showing).
    int ShownCount() const { return shown; }
    // The badge shown over `unit` by the last LateUpdate; null when none.
    engine::Node* BadgeOf(const UnitController* unit) const;

    // Registers on the bus in Awake: the first prepare phase begins in a Start.
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;
    static void Register();

private:
    void SetShowing(bool value);
    engine::Node* Badge(size_t index);
    std::vector<engine::Ref<engine::Node>> pool;
    std::vector<engine::Ref<UnitController>> owners; // unit per pool badge shown

    bool showing = false;
    int shown = 0;
    int enterToken = 0;
    int exitToken = 0;
};
