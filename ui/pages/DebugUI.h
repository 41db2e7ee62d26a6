#pragma once
// DebugUI: the tester's panel of the prepare phase. Its buttons add
// 10000000000 gold, clear the gold, jump to the level typed in inputLevel
// (2 or less, empty or not a number: level 3), place a unit of the
// configuration typed in inputUnit and clear the player's units, all through
// the game controller's debug operations (GameControllerApi). btnDebug folds
// and unfolds `content`; the fold survives the phases.
//
// `panel` is shown at each entry into the prepare phase unless a guide runs,
// and hidden at each exit; before the first entry it stays as the scene holds
// it. Only when the host was started with --debug (enabledByHost): otherwise
// Awake hides `panel` and the component does nothing more, as if the scene
// had no panel.
//
// Listeners and bus callbacks are added in Awake (before the first prepare
// phase can begin) and the bus callbacks removed in OnDestroy.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <any>
#include <cstdint>
#include <string>

namespace engine {
class Button;
class InputField;
class Node;
}

class DebugUI : public engine::Component {
public:
    engine::Ref<engine::Button> btnAddGold;
    engine::Ref<engine::Button> btnClearGold;
    engine::Ref<engine::Button> btnDebug;
    engine::Ref<engine::Button> btnChangeLevel;
    engine::Ref<engine::Button> btnCreateUnit;
    engine::Ref<engine::Button> btnClearUnit;
    engine::Ref<engine::InputField> inputLevel;
    engine::Ref<engine::InputField> inputUnit;
    engine::Ref<engine::Node> content;
    engine::Ref<engine::Node> panel;

    void OnEnterPrepare(const std::any& arg);
    void OnExitPrepare(const std::any& arg);
    void Debug();
    void AddGold();
    void ClearGold();
    void ChangeLevel();
    void CreateUnit();
    void ClearUnit();

    // A typed whole number: surrounding blanks and a sign allowed; anything
    // else, or a value outside 32 bits, reads as 0.
    static int32_t ParseWholeNumber(const std::string& text);

    // Set by the host's --debug flag before the main scene loads.
    static inline bool enabledByHost = false;

    void Awake() override;
    void OnDestroy() override;
    static void Register();

private:
    int enterToken = 0;
    int exitToken = 0;
    bool registered = false;
};
