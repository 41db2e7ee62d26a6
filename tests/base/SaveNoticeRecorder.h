#pragma once
// Collects the save notices shown while it lives: subscribes to the game
// event OnSaveNotice (as the user interface does), shows the notice that
// waited for a subscriber, and unsubscribes when it goes.
#include "base/GameEvent.h"
#include "base/SaveNotice.h"

#include <any>
#include <string>
#include <vector>

struct SaveNoticeRecorder {
    std::vector<std::string> shown;
    int token = 0;

    SaveNoticeRecorder()
    {
        token = GameEvent::RegistEvent(GameEventCode::OnSaveNotice,
            [this](const std::any& text) { shown.push_back(std::any_cast<const std::string&>(text)); });
        SaveNotice::ShowWaiting();
    }
    ~SaveNoticeRecorder() { GameEvent::RemoveEvent(GameEventCode::OnSaveNotice, token); }
    SaveNoticeRecorder(const SaveNoticeRecorder&) = delete;
    SaveNoticeRecorder& operator=(const SaveNoticeRecorder&) = delete;
};
