#pragma once
// PagePreview: a developer scene component that shows every game page in
// turn, `framesPerPage` frames each, over the battle scene `background`
// (loaded additively), so that screenshots of the pages can be taken with
// the host's --frames and --screenshot:
//   mergefront --scene PagePreview/Main --frames 100 --screenshot reward.png
// Page i (0-based, order in PagePreview.cpp) is open from frame
// i * framesPerPage + 1 on. No controller is needed; buttons that would ask
// one log and do nothing. Not used by the game.
#include "engine/core/Component.h"

#include <string>

class PagePreview : public engine::Component {
public:
    int framesPerPage = 40;
    std::string background = "Customs/Scenes/BattleScene/BattleScene1";

    void Start() override;
    void Update() override;

private:
    void Show(int index);
    int frame = 0;
};
