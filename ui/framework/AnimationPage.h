#pragma once
// AnimationPage: a full-screen transition. Plays the animator state named by
// its argument ("State1" or "State2") from the start, waits the length the
// animator reports for it, destroys its node and then runs the argument's
// callback.
//   PageManager::I()->OpenPage<AnimationPage>(AnimationPage::PageArg(next, "State2"));
// Opened without a PageArg (or without an animator) it raises GameException
// in OnOpen; the node exists by then and stays.
#include "engine/render/Animator.h"
#include "ui/framework/BasePage.h"

#include <functional>
#include <string>

class AnimationPage : public BasePage {
public:
    struct PageArg {
        PageArg(std::function<void()> action, std::string state)
            : action(std::move(action))
            , state(std::move(state))
        {
        }
        std::function<void()> action; // may be empty; runs once the page is gone
        std::string state;
    };

    engine::Animator* animator = nullptr;
    PageArg pageArg { nullptr, "" };

    void OnOpen(const std::any& arg) override;

private:
    engine::Routine Play();
};
