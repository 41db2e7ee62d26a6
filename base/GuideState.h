#pragma once
// GuideState: whether a tutorial guide runs now, as plain class-wide state.
// The game controller sets it when a guided level's set-up starts its guide
// and clears it when an unguided set-up follows or the controller goes away.
// The layers below the controller read it directly: the player data (fixed
// prices, no saving), the ad service (no banner), the prepare page and the
// debug panel; the bot above reads it too. False at start; tests
// set it themselves. Main thread only.
class GuideState {
public:
    static bool Running();
    static void SetRunning(bool running);
};
