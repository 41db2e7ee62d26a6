#pragma once
// ReplayControls: the reward page's "Replay" and "Share" controls, a
// component beside RewardPage on the page's root (layout in the page
// template). Both are shown once the plain collect button is, while a battle
// code is known and no claim has been made:
//   Replay plays the battle just fought again (GameControllerApi::
//          ReplayBattle); the page is hidden meanwhile and comes back as it
//          was.
//   Share  copies the battle's code to the clipboard (engine::Clipboard) and
//          shows it in `codePanel`/`codeText`.
// Neither pays, saves or records anything.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"

#include <functional>
#include <string>

namespace engine {
class Node;
}

// The code and the replay come from the controller (GameControllerApi:
// LastBattleCode, ReplayBattle); without one the controls stay hidden.

class ReplayControls : public engine::Component {
public:
    engine::Ref<engine::Button> replayBtn;
    engine::Ref<engine::Button> shareBtn;
    engine::Ref<engine::Node> codePanel; // shown by Share
    engine::Ref<engine::Node> codeText; // text label: the code, in two lines

    void ClickReplay();
    void ClickShare();
    // The code as shown: split after its first half.
    static std::string ShownCode(const std::string& code);

    void Start() override;
    void Update() override;
    static void Register();

private:
    bool claimed = false;
    bool watchingClaims = false;
};
