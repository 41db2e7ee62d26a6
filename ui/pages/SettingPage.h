#pragma once
// SettingPage: the settings panel with the sound volume and vibration
// sliders (0..1). It is not a BasePage: the prepare page calls Create() on
// the "SetPage" template of the "ui" bundle (ABManager::SettingPagePrefab),
// which clones it under the PageManager node; the clone becomes
// SettingPage::I(). A slider change is applied at once (the volume reaches
// the sound output through AudioManager::UpdateVolume) and is written to the
// preference store only by Save(), which the template's close control calls
// and which destroys the page. Vibration is stored and shown only: the game
// has no haptic output.
#include "base/MonoSingleton.h"
#include "engine/core/Object.h"

namespace engine {
class Slider;
}

class SettingPage : public MonoSingleton<SettingPage> {
public:
    engine::Ref<engine::Slider> VolumeSlider;
    engine::Ref<engine::Slider> VibrateSlider;

    // Call on the template: the opened page (also SettingPage::I()), or null
    // when there is no PageManager.
    SettingPage* Create();
    void Save();

    void Start() override;
    static void Register();
};
