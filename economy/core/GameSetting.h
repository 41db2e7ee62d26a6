#pragma once
// The two player settings, kept in the engine's float preference store under
// "Vibrate" and "Volume" (default 1.0 each). Read once on first use; changes
// stay in memory until Save().
class GameSetting {
public:
    static float& Vibrate();
    static float& Volume();
    static void Save();
    // Forgets the loaded values so the next use reads the store again (tests).
    static void Reload();
};
