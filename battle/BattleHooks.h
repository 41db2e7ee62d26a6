#pragma once
// Calls from battle code up to the game controller, which lives in a library
// above this one. The controller installs the hooks when it wakes; while a
// hook is empty the call is skipped (tests and the battle sandbox run
// without a controller).
#include <functional>

struct BattleHooks {
    // GameController.RefreshBattleReward: after a unit took a hit through
    // OnDamage(atker), both teams' damage shares go to the battle page.
    static inline std::function<void()> refreshBattleReward;
    // GameController.dragRaiseHeight (world units); 1 without a controller.
    static inline std::function<float()> dragRaiseHeight;

    static void RefreshBattleReward()
    {
        if (refreshBattleReward)
            refreshBattleReward();
    }
    static float DragRaiseHeight() { return dragRaiseHeight ? dragRaiseHeight() : 1.0f; }
};
