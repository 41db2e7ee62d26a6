// The audio manager as the game uses it: a unit's attack sound and a missing
// clip (in a battle of the built bundles), and the settings page's volume
// slider reaching the sound output (in the page world of the UI tests).
#include "audio/AudioManager.h"

#include "base/GameSetting.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selectable.h"
#include "tests/battle/BattleTestSupport.h"
#include "tests/ui/PageFixture.h"
#include "ui/pages/SettingPage.h"

namespace {

TEST_F(BattleFixture, SoundsPlayThroughTheBackendAndMissingOnesAreOnlyPrinted)
{
    Prepare("0|0|1001", "");
    AudioManager::Silent().Clear();
    UnitController* u = Player(0);
    u->Atk();
    ASSERT_EQ(AudioManager::Silent().PlayedClips().size(), 1u);
    EXPECT_EQ(AudioManager::Silent().PlayedClips()[0].name, u->config.AtkSound);
    engine::LogCapture logs;
    AudioManager::Instance()->PlayOneShot("NoSuchSound");
    EXPECT_EQ(AudioManager::Silent().PlayedClips().size(), 1u);
    EXPECT_TRUE(logs.Contains("NoSuchSound"));
}

using pagetest::PageFixture;

TEST_F(PageFixture, VolumeSliderSetsTheSoundOutputAtOnce)
{
    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    EXPECT_FLOAT_EQ(soundOutput.GetVolume(), 1.0f);

    SettingPage* page = ABManager::I().SettingPagePrefab()->Create();
    ASSERT_NE(page, nullptr);
    Frame();
    engine::Canvas::ForceUpdateCanvases();
    engine::Rect bar = engine::RectTransformUtility::ScreenRect(
        page->VolumeSlider->GetNode()->GetComponent<engine::RectTransform>());
    TapAt({ bar.x + bar.width * 0.3f, bar.y + bar.height * 0.5f });
    Frame();
    float volume = GameSetting::Volume();
    EXPECT_LT(volume, 0.6f);
    EXPECT_FLOAT_EQ(audio->volume, volume);
    EXPECT_FLOAT_EQ(soundOutput.GetVolume(), volume) << "the backend's volume changed at once";
    soundOutput.Clear();
    audio->PlayOneShot("click");
    ASSERT_EQ(soundOutput.PlayedClips().size(), 1u);
    EXPECT_FLOAT_EQ(soundOutput.PlayedClips()[0].masterVolume, volume) << "the next sound plays at it";
}

} // namespace
