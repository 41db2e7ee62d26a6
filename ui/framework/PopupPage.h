#pragma once
// PopupPage: the gold popup. Shows an amount that was just paid, plays `clip`
// and closes itself after `lifeTime` seconds or on a tap on "mask" or
// "content/btnClose", whichever comes first. Closing destroys the page's node
// and then runs the argument's callback, exactly once.
//   PageManager::I()->OpenPage<PopupPage>(PopupPage::PageArg(pay, [] { ... }));
// Opened without a PageArg it raises GameException in OnOpen (the node exists
// by then and stays).
#include "base/BigDecimal.h"
#include "ui/framework/BasePage.h"

#include <functional>
#include <string>

class PopupPage : public BasePage {
public:
    struct PageArg {
        PageArg(BigDecimal gold, std::function<void()> action)
            : gold(std::move(gold))
            , action(std::move(action))
        {
        }
        BigDecimal gold;
        std::function<void()> action; // may be empty
    };

    PageArg pageArg { BigDecimal("0"), nullptr };
    float lifeTime = 2; // template value
    std::string clip = "gold";

    void OnOpen(const std::any& arg) override;
    void Close();

private:
    engine::Routine CloseLater();
    bool closed = false;
};
