#include "base/SaveNotice.h"

#include <set>

namespace {
struct NoticeState {
    SaveNotice::Presenter presenter;
    std::set<std::string> failing; // stores whose last write failed
    std::string waiting; // notice raised before a presenter existed
    int shown = 0;
};
NoticeState& Notices()
{
    static NoticeState state;
    return state;
}

std::string ShortReason(const std::string& reason)
{
    auto colon = reason.rfind(": ");
    std::string s = colon == std::string::npos ? reason : reason.substr(colon + 2);
    return s.empty() ? std::string("unknown error") : s;
}
} // namespace

void SaveNotice::Failed(const std::string& store, const std::string& reason)
{
    NoticeState& s = Notices();
    if (!s.failing.insert(store).second)
        return;
    std::string text = std::string(Text) + ShortReason(reason);
    if (!s.presenter) {
        s.waiting = text;
        return;
    }
    ++s.shown;
    s.presenter(text);
}

void SaveNotice::Succeeded(const std::string& store)
{
    NoticeState& s = Notices();
    if (s.failing.erase(store) == 0 || !s.failing.empty())
        return;
    if (!s.presenter) {
        // Healed before the player could be told: nothing to tell.
        s.waiting.clear();
        return;
    }
    ++s.shown;
    s.presenter(SavedText);
}

void SaveNotice::SetPresenter(Presenter presenter)
{
    NoticeState& s = Notices();
    s.presenter = std::move(presenter);
    if (s.presenter && !s.waiting.empty()) {
        std::string text = std::move(s.waiting);
        s.waiting.clear();
        ++s.shown;
        s.presenter(text);
    }
}

int SaveNotice::ShownCount()
{
    return Notices().shown;
}

void SaveNotice::ResetForTests()
{
    Notices() = NoticeState {};
}
