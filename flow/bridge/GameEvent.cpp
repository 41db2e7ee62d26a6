/*
 * Keeps callbacks per event code in one shared map: registering returns a token, calling runs that
 * code's callbacks in registration order, and removal needs the same code and token.
 */
#include "flow/bridge/GameEvent.h"

#include "engine/core/Log.h"

const char* GameEventCodeName(GameEventCode code)
{
    switch (code) {
    case GameEventCode::OnEnterPrepare: return "OnEnterPrepare";
    case GameEventCode::OnExitPrepare: return "OnExitPrepare";
    case GameEventCode::OnEnterBattle: return "OnEnterBattle";
    case GameEventCode::OnExitBattle: return "OnExitBattle";
    }
    return "Unknown";
}

std::map<GameEventCode, std::vector<GameEvent::Entry>>& GameEvent::Events()
{
    // Built on first use, so registering during another file's static initialisation works.
    static std::map<GameEventCode, std::vector<Entry>> events;
    return events;
}

int GameEvent::RegistEvent(GameEventCode code, Action action)
{
    static int nextToken = 1;
    int token = nextToken++;
    Events()[code].push_back({token, std::move(action)});
    return token;
}

void GameEvent::CallEvent(GameEventCode code, const std::any& arg)
{
    auto it = Events().find(code);
    // Removing a code's last callback leaves an empty list, so this logs only for codes not
    // registered since the last clear.
    if (it == Events().end()) {
        engine::Log(std::string("不存在该事件:") + GameEventCodeName(code));
        return;
    }
    // Copy: a callback may register more.
    auto entries = it->second;
    for (auto& e : entries)
        e.action(arg);
}

void GameEvent::RemoveEvent(GameEventCode code, int token)
{
    auto it = Events().find(code);
    if (it == Events().end())
        return;
    auto& list = it->second;
    for (auto e = list.rbegin(); e != list.rend(); ++e)
        if (e->token == token) {
            // For a match at index 2, e.base() points at index 3, so std::next(e).base() gives the
            // forward iterator to index 2.
            list.erase(std::next(e).base());
            return;
        }
}

void GameEvent::ClearForTests() { Events().clear(); }
