#pragma once
// GameDebugApi: the debug panel's operations on the running game (DebugUI).
// Apart from GameControllerApi so that the pages' interface holds only what
// play needs; the game controller implements both.
//
// The game controller installs itself when it is constructed and clears
// itself in its destructor:
//   GameDebugApi::Install(this);   ...   GameDebugApi::Clear(this);
// I() is null while no controller exists; DebugUI then logs and skips.
//
// Each operation changes the player data, then refreshes the prepare page if
// it is open. A level change takes effect at the next set-up.
#include "base/BigDecimal.h"
#include "economy/ArmsConfig.h"

class GameDebugApi {
public:
    virtual ~GameDebugApi() = default;

    // The installed implementation, or null.
    static GameDebugApi* I();
    // Makes `api` the one DebugUI reaches (the last installed wins).
    static void Install(GameDebugApi* api);
    // Forgets `api` if it is the installed one (a later one stays).
    static void Clear(GameDebugApi* api);

    virtual void AddGold_Debug(const BigDecimal& value) = 0;
    virtual void ClearGold_Debug() = 0;
    virtual void ChangeLevel_Debug(int value) = 0;
    // Places `config` on a free cell of its kind, if any.
    virtual void CreateUnit_Debug(const ArmsConfig& config) = 0;
    // Empties the saved army and the player team.
    virtual void ClearUnit_Debug() = 0;
};
