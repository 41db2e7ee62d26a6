#pragma once
// RewardPage: the settlement screen. Victory or defeat header, the base
// reward, a pointer turning over a dial of `multiples` (sector 0 centred on
// the pointer's rest angle, sectors following counter-clockwise, `range`
// degrees each), the multiplier button (the pointed multiple after a rewarded
// video) and the plain collect button (shown after `delayTime` seconds, pays
// the base reward after an interstitial). A claim pays through
// PlayerData::OnCompleteBattle and opens the gold popup; when it closes the
// page is destroyed and the controller is told (OnReceiveLevelReward).
//
// Not a BasePage: the controller calls Create() on the template
// (ABManager::I().RewardPagePrefab()) and then SetReward before the page's
// first frame. The clone is RewardPage::I(). Only the first claim that
// reaches its payment pays; later answers are dropped. A multiplier tap fixes
// the pointed multiple and stops the pointer until its video answers (a video
// not watched lets it turn again); taps meanwhile ask for no second video.
#include "base/BigDecimal.h"
#include "base/MonoSingleton.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"

#include <string>
#include <vector>

class CoinFlight;

class RewardPage : public MonoSingleton<RewardPage> {
public:
    engine::Ref<engine::Button> doubleRewardBtn;
    engine::Ref<engine::Button> rewardBtn;
    engine::Ref<engine::Node> winImg;
    engine::Ref<engine::Node> failedImg;
    engine::Ref<engine::Node> txtReward; // text label
    engine::Ref<engine::Node> txtBtnReward; // text label
    engine::Ref<engine::Node> arrow;
    float speed = -1; // degrees per second about the pointer's z axis
    std::vector<float> multiples = std::vector<float>(8, 0.0f);
    float lastMultiple = 0;
    float range = 0; // degrees per sector
    BigDecimal reward;
    std::string winSound = "victory";
    std::string failSound = "fail";
    bool isStop = false;
    float delayTime = 2;
    engine::Ref<CoinFlight> coinFlight;

    // Clones this template under the PageManager node; returns the clone.
    RewardPage* Create();
    void SetReward(bool isWin, const BigDecimal& reward);
    void Stop() { isStop = true; }
    void ClickRewardBtn0(); // multiplier, after a rewarded video
    void ClickRewardBtn1(); // plain collect, after an interstitial
    void OnReceiveReward(const BigDecimal& pay);

    // The sector a pointer angle (degrees, 0 to below 360) falls in: sector k
    // covers (k - 0.5) * range to (k + 0.5) * range, sector 0 also the angles
    // just below 360.
    static int SectorOf(float angle, float range, int count);

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine ShowRewardButtonLater();
    // Reads the pointer's sector and shows its multiple (lastMultiple, txtBtnReward).
    void ShowPointedMultiple();
    // The button of the claim under way: the coins fly from it.
    engine::Ref<engine::Node> claimFrom;
    bool paid = false;
    bool claiming = false; // a multiplier video is under way
};
