/*
 * Dispatches events through one table of callback lists keyed by code, built on first use. Entries
 * are shared pointers, so a CallEvent that walks its own copy of a list still sees the removed
 * flag that RemoveEvent or ClearForTests sets meanwhile. Nothing here locks the table or the token
 * counter.
 */
#include "base/GameEvent.h"

#include "engine/core/GameCall.h"
#include "engine/core/Log.h"

#include <algorithm>

const char* GameEventCodeName(GameEventCode code)
{
    switch (code) {
    case GameEventCode::OnEnterPrepare:
        return "OnEnterPrepare";
    case GameEventCode::OnExitPrepare:
        return "OnExitPrepare";
    case GameEventCode::OnEnterBattle:
        return "OnEnterBattle";
    case GameEventCode::OnExitBattle:
        return "OnExitBattle";
    case GameEventCode::OnSaveNotice:
        return "OnSaveNotice";
    }
    return "Unknown";
}

std::map<GameEventCode, std::vector<std::shared_ptr<GameEvent::Entry>>>& GameEvent::Events()
{
    static std::map<GameEventCode, std::vector<std::shared_ptr<Entry>>> events;
    return events;
}

int GameEvent::RegistEvent(GameEventCode code, Action action)
{
    static int nextToken = 1;
    // Tokens count up across all codes, but RemoveEvent searches only the given code's list, so a
    // token paired with another code removes nothing.
    int token = nextToken++;
    Events()[code].push_back(std::make_shared<Entry>(Entry { token, std::move(action) }));
    return token;
}

void GameEvent::CallEvent(GameEventCode code, const std::any& arg)
{
    auto it = Events().find(code);
    if (it == Events().end()) {
        engine::Log(std::string("不存在该事件:") + GameEventCodeName(code));
        return;
    }
    // Objects a callback destroys stay readable until the whole call is over.
    engine::GameCall::Scope scope;
    // Copy: a callback may register or remove callbacks.
    auto entries = it->second;
    for (auto& e : entries)
        if (!e->removed)
            e->action(arg);
}

bool GameEvent::HasCallbacks(GameEventCode code)
{
    auto it = Events().find(code);
    if (it == Events().end())
        return false;
    return std::any_of(it->second.begin(), it->second.end(), [](const auto& e) { return !e->removed; });
}

void GameEvent::RemoveEvent(GameEventCode code, int token)
{
    auto it = Events().find(code);
    if (it == Events().end())
        return;
    auto& list = it->second;
    for (auto e = list.rbegin(); e != list.rend(); ++e)
        if ((*e)->token == token) {
            (*e)->removed = true;
            // A reverse iterator's base() lies one past its element, so step first: for the entry
            // at index 2, e.base() is index 3 and std::next(e).base() is index 2.
            list.erase(std::next(e).base());
            return;
        }
}

void GameEvent::ClearForTests()
{
    for (auto& [code, list] : Events())
        for (auto& e : list)
            e->removed = true;
    Events().clear();
}
