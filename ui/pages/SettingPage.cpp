/*
 * Opens the settings panel, ties its two sliders to the stored settings and closes it again.
 * Create runs on the template, while Start and Save run on the clone it made. The slider listeners
 * write straight into the references GameSetting hands out, so the page keeps no copy of the
 * values, and Save only asks GameSetting to persist what is already there.
 */
#include "ui/pages/SettingPage.h"

#include "analytics/AFRecorder.h"
#include "audio/AudioManager.h"
#include "base/ExceptionTool.h"
#include "base/GameSetting.h"
#include "economy/PlayerData.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/ui/Selectable.h"
#include "ui/framework/PageManager.h"

SettingPage* SettingPage::Create()
{
    PageManager* pages = PageManager::I();
    if (!pages) {
        engine::LogError("SettingPage.Create: there is no PageManager to open the page under");
        return nullptr;
    }
    engine::Node* clone = engine::Instantiate(*GetNode(), pages->GetNode());
    return clone->GetComponent<SettingPage>();
}

void SettingPage::Start()
{
    // Sent before the slider check, so the opening is recorded even when the page then throws.
    AFRecorder::I().OpenSetting(PlayerData::level());
    if (!VolumeSlider || !VibrateSlider)
        ExceptionTool::ThrowException("SettingPage on '" + GetNode()->GetPath() + "': a slider is not set");
    // Values first, listeners after: showing the settings writes nothing back.
    VolumeSlider->SetValueWithoutNotify(GameSetting::Volume());
    VibrateSlider->SetValueWithoutNotify(GameSetting::Vibrate());
    VolumeSlider->onValueChanged.AddListener([](float v) {
        GameSetting::Volume() = v;
        if (AudioManager* audio = AudioManager::Instance())
            audio->UpdateVolume();
        else
            engine::Log("SettingPage: no sound output installed; the volume applies when there is one");
    });
    VibrateSlider->onValueChanged.AddListener([](float v) { GameSetting::Vibrate() = v; });
}

void SettingPage::Save()
{
    AFRecorder::I().CloseSetting(PlayerData::level());
    GameSetting::Save();
    engine::Destroy(GetNode());
}

void SettingPage::Register()
{
    // The close control reaches Save through the name registered here, so renaming the string
    // breaks that link.
    engine::RegisterType<SettingPage>("SettingPage")
        .Field("VolumeSlider", &SettingPage::VolumeSlider)
        .Field("VibrateSlider", &SettingPage::VibrateSlider)
        .Method("Save", &SettingPage::Save);
}
