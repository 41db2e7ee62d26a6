/*
 * Lets a tester change gold, level and units through the game controller. Awake decides once, from
 * enabledByHost, whether the buttons and phase events are hooked up at all; the two event handlers
 * then show and hide the panel. Handlers that change the game fetch the controller through
 * DebugController, which logs and yields null when there is none, so such a tap changes nothing.
 * Typed input goes through ParseWholeNumber, where unreadable text becomes 0.
 */
#include "ui/pages/DebugUI.h"

#include "base/GameEvent.h"
#include "base/GuideState.h"
#include "economy/ConfigManager.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Selectable.h"
#include "ui/framework/GameDebugApi.h"

#include <charconv>

namespace {

GameDebugApi* DebugController(const char* operation)
{
    GameDebugApi* api = GameDebugApi::I();
    if (!api)
        engine::Log(std::string("DebugUI.") + operation + ": there is no game controller; nothing done");
    return api;
}

void DebugListen(engine::Button* button, std::function<void()> action)
{
    if (button)
        button->onClick.AddListener(std::move(action));
}

} // namespace

// Trims blanks, skips a leading plus, which from_chars does not accept, and then requires the
// number to reach the end of the trimmed text. " +42 " gives 42, "12a" stops early and gives 0,
// and "3000000000" overflows and gives 0.
int32_t DebugUI::ParseWholeNumber(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return 0;
    size_t end = text.find_last_not_of(" \t\r\n") + 1;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    if (*first == '+')
        ++first;
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last)
        return 0;
    return value;
}

void DebugUI::Awake()
{
    // Returning here leaves registered false, so OnDestroy does not try to remove tokens that were
    // never issued.
    if (!enabledByHost) {
        // A normal run: the panel is not part of the game.
        if (panel)
            panel->SetActive(false);
        return;
    }
    DebugListen(btnDebug.Get(), [this] { Debug(); });
    DebugListen(btnAddGold.Get(), [this] { AddGold(); });
    DebugListen(btnClearGold.Get(), [this] { ClearGold(); });
    DebugListen(btnChangeLevel.Get(), [this] { ChangeLevel(); });
    DebugListen(btnCreateUnit.Get(), [this] { CreateUnit(); });
    DebugListen(btnClearUnit.Get(), [this] { ClearUnit(); });
    // The callbacks capture this, so both tokens are kept for OnDestroy to take them off the bus.
    enterToken
        = GameEvent::RegistEvent(GameEventCode::OnEnterPrepare, [this](const std::any& a) { OnEnterPrepare(a); });
    exitToken = GameEvent::RegistEvent(GameEventCode::OnExitPrepare, [this](const std::any& a) { OnExitPrepare(a); });
    registered = true;
}

void DebugUI::OnDestroy()
{
    // The bus is class-wide: a destroyed panel must not be called again.
    if (!registered)
        return;
    GameEvent::RemoveEvent(GameEventCode::OnEnterPrepare, enterToken);
    GameEvent::RemoveEvent(GameEventCode::OnExitPrepare, exitToken);
    registered = false;
}

void DebugUI::OnEnterPrepare(const std::any&)
{
    if (panel)
        panel->SetActive(!GuideState::Running());
}

void DebugUI::OnExitPrepare(const std::any&)
{
    if (panel)
        panel->SetActive(false);
}

void DebugUI::Debug()
{
    // Flips content and not panel, so the phase handlers, which set only panel, leave the fold
    // alone.
    if (content)
        content->SetActive(!content->ActiveSelf());
}

void DebugUI::AddGold()
{
    if (GameDebugApi* api = DebugController("AddGold"))
        api->AddGold_Debug(BigDecimal("10000000000"));
}

void DebugUI::ClearGold()
{
    if (GameDebugApi* api = DebugController("ClearGold"))
        api->ClearGold_Debug();
}

void DebugUI::ChangeLevel()
{
    int32_t level = ParseWholeNumber(inputLevel ? inputLevel->GetText() : std::string());
    // Unreadable input arrives as 0 and takes the same path as a low level: 0, 1 and 2 all become
    // 3, while 7 stays 7.
    if (level <= 2)
        level = 3;
    if (GameDebugApi* api = DebugController("ChangeLevel"))
        api->ChangeLevel_Debug(level);
}

void DebugUI::CreateUnit()
{
    int32_t id = ParseWholeNumber(inputUnit ? inputUnit->GetText() : std::string());
    // An id the lookup does not find ends the tap silently, before the controller is asked for.
    const ArmsConfig* config = ConfigManager::GetArmsConfig(id);
    if (!config)
        return;
    if (GameDebugApi* api = DebugController("CreateUnit"))
        api->CreateUnit_Debug(*config);
}

void DebugUI::ClearUnit()
{
    if (GameDebugApi* api = DebugController("ClearUnit"))
        api->ClearUnit_Debug();
}

void DebugUI::Register()
{
    // Strings and members are paired by hand and the compiler does not compare them, so a renamed
    // member needs its string looked at too.
    engine::RegisterType<DebugUI>("DebugUI")
        .Field("btnAddGold", &DebugUI::btnAddGold)
        .Field("btnClearGold", &DebugUI::btnClearGold)
        .Field("btnDebug", &DebugUI::btnDebug)
        .Field("btnChangeLevel", &DebugUI::btnChangeLevel)
        .Field("btnCreateUnit", &DebugUI::btnCreateUnit)
        .Field("btnClearUnit", &DebugUI::btnClearUnit)
        .Field("inputLevel", &DebugUI::inputLevel)
        .Field("inputUnit", &DebugUI::inputUnit)
        .Field("content", &DebugUI::content)
        .Field("panel", &DebugUI::panel)
        .Method("Debug", &DebugUI::Debug)
        .Method("AddGold", &DebugUI::AddGold)
        .Method("ClearGold", &DebugUI::ClearGold)
        .Method("ChangeLevel", &DebugUI::ChangeLevel)
        .Method("CreateUnit", &DebugUI::CreateUnit)
        .Method("ClearUnit", &DebugUI::ClearUnit);
}
