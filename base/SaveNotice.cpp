/*
 * Turns the write results of the stores into player notices, with one shared state behind all
 * calls. Failed puts the store in a set and Succeeded takes it out, so repeats stay quiet. A
 * notice goes out as a game event, or a failure text waits in a single slot until ShowWaiting
 * finds a subscriber.
 */
#include "base/SaveNotice.h"

#include "base/GameEvent.h"

#include <set>

namespace {
struct NoticeState {
    std::set<std::string> failing; // stores whose last write failed
    std::string waiting; // notice raised while nothing subscribed
    int shown = 0;
};
NoticeState& Notices()
{
    static NoticeState state;
    return state;
}

std::string ShortReason(const std::string& reason)
{
    // "write: slot1: disk full" gives "disk full"; a text that ends in ": " leaves nothing and
    // becomes "unknown error".
    auto colon = reason.rfind(": ");
    std::string s = colon == std::string::npos ? reason : reason.substr(colon + 2);
    return s.empty() ? std::string("unknown error") : s;
}
bool HasSubscriber()
{
    return GameEvent::HasCallbacks(GameEventCode::OnSaveNotice);
}

void Show(NoticeState& s, const std::string& text)
{
    ++s.shown;
    GameEvent::CallEvent(GameEventCode::OnSaveNotice, text);
}
} // namespace

void SaveNotice::Failed(const std::string& store, const std::string& reason)
{
    NoticeState& s = Notices();
    if (!s.failing.insert(store).second)
        return;
    std::string text = std::string(Text) + ShortReason(reason);
    if (!HasSubscriber()) {
        // One slot only: a later failure of another store replaces the text that waits.
        s.waiting = text;
        return;
    }
    Show(s, text);
}

void SaveNotice::Succeeded(const std::string& store)
{
    NoticeState& s = Notices();
    // erase gives 0 for a store that was not failing, so ordinary successes end here.
    if (s.failing.erase(store) == 0 || !s.failing.empty())
        return;
    if (!HasSubscriber()) {
        // Healed before the player could be told: nothing to tell.
        s.waiting.clear();
        return;
    }
    Show(s, SavedText);
}

void SaveNotice::ShowWaiting()
{
    NoticeState& s = Notices();
    if (s.waiting.empty() || !HasSubscriber())
        return;
    // Emptied before the event is raised, so a callback that calls ShowWaiting again finds nothing
    // to repeat.
    std::string text = std::move(s.waiting);
    s.waiting.clear();
    Show(s, text);
}

int SaveNotice::ShownCount()
{
    return Notices().shown;
}

void SaveNotice::ResetForTests()
{
    Notices() = NoticeState {};
}
