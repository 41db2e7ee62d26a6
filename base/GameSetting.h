#pragma once
// The two player settings, kept in the engine's float preference store under
// "Vibrate" and "Volume" (default 1.0 each), each a share from 0 to 1. Read
// once on first use; changes stay in memory until Save(). A stored or set
// value outside 0..1 is clamped, one that is not finite takes the default,
// each with an error naming the key. A failed write is logged, noticed once
// (SaveNotice) and the values are written again by the next Save().
class GameSetting {
public:
    static float& Vibrate();
    static float& Volume();
    static void Save();
    // Forgets the loaded values so the next use reads the store again (tests).
    static void Reload();
};
