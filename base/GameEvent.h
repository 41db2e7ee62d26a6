#pragma once
// The game event bus: a class-wide table from a code to the callbacks
// registered for it, called in registration order.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

enum class GameEventCode : int {
    OnEnterPrepare = 0,
    OnExitPrepare = 1,
    OnEnterBattle = 2,
    OnExitBattle = 3,
    // SaveNotice's text for the player (argument: std::string); the user
    // interface shows it as a floating notice.
    OnSaveNotice = 4,
};

const char* GameEventCodeName(GameEventCode code);

class GameEvent {
public:
    using Action = std::function<void(const std::any& arg)>;

    // Appends `action` to the code's callbacks (the same function twice runs
    // twice). Returns a token for RemoveEvent: C++ functions cannot be
    // compared, so removal goes by token.
    static int RegistEvent(GameEventCode code, Action action);
    // Calls every callback of the code in order (those registered during the
    // call wait for the next one; one removed during the call is not called
    // any more, also when it has not been reached yet). An exception thrown by
    // one propagates and the later ones are not called. A code never
    // registered writes the debug line "不存在该事件:" followed by its name.
    static void CallEvent(GameEventCode code, const std::any& arg = {});
    // True while the code has a callback that was not removed.
    static bool HasCallbacks(GameEventCode code);
    // Removes the callback registered with `token` (the entry stays, maybe empty).
    static void RemoveEvent(GameEventCode code, int token);
    static void ClearForTests();

private:
    struct Entry {
        int token;
        Action action;
        bool removed = false;
    };
    static std::map<GameEventCode, std::vector<std::shared_ptr<Entry>>>& Events();
};
