/*
 * Shows the battle's result and pays its reward once, either plain or times the dial sector the
 * arrow points at. Start works out the sector width and wires the multiplier button, and a
 * coroutine brings in the plain button after delayTime. Update turns the arrow and rewrites the
 * amount when the multiple changes. Both buttons go through an ad call on the controller, whose
 * callback sets paid, books the battle with PlayerData and hands the amount to OnReceiveReward.
 */
#include "ui/pages/RewardPage.h"

#include "base/ExceptionTool.h"
#include "economy/PlayerData.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "ui/framework/PageManager.h"
#include "ui/framework/PageParts.h"
#include "ui/framework/PopupPage.h"
#include "ui/widgets/CoinFlight.h"
#include "ui/widgets/UITools.h"

#include <cmath>

RewardPage* RewardPage::Create()
{
    if (!PageManager::I())
        ExceptionTool::ThrowException("Cannot found component 'PageManager' in the scene");
    engine::Node* clone = engine::Instantiate(*GetNode(), PageManager::I()->GetNode());
    return clone->GetComponent<RewardPage>();
}

// Both labels start at the plain amount; the one on the multiplier button is overwritten once the
// dial reports a multiple.
void RewardPage::SetReward(bool isWin, const BigDecimal& value)
{
    UITools::PlaySound(isWin ? winSound : failSound);
    reward = value;
    if (winImg)
        winImg->SetActive(isWin);
    if (failedImg)
        failedImg->SetActive(!isWin);
    UITools::SetGoldText(txtReward.Get(), reward);
    UITools::SetGoldText(txtBtnReward.Get(), reward);
}

// The plain collect button starts hidden: the page is drawn once before its
// first frame runs Start.
void RewardPage::Awake()
{
    if (rewardBtn)
        rewardBtn->GetNode()->SetActive(false);
}

void RewardPage::Start()
{
    if (multiples.empty())
        ExceptionTool::ThrowException("RewardPage: the dial has no multiples");
    // Width of one sector in degrees, by integer division: 8 multiples give 45. An empty list must
    // be caught first, or this divides by zero.
    range = float(360 / int(multiples.size()));
    if (doubleRewardBtn)
        UITools::SetButtonEvent(doubleRewardBtn.Get(), [this] { ClickRewardBtn0(); });
    StartCoroutine(ShowRewardButtonLater());
}

engine::Routine RewardPage::ShowRewardButtonLater()
{
    if (rewardBtn)
        rewardBtn->GetNode()->SetActive(false);
    co_await engine::WaitForSeconds { delayTime };
    if (rewardBtn) {
        rewardBtn->GetNode()->SetActive(true);
        // The click is wired only now, so the plain reward cannot be collected during the delay.
        UITools::SetButtonEvent(rewardBtn.Get(), [this] { ClickRewardBtn1(); });
    }
}

// Sectors are centred on multiples of sectorRange, so sector 0 lies on both sides of zero. With 6
// sectors of 60 degrees, 29 gives 0, 30 and 89 give 1, and 330 computes 6, which wraps to 0.
int RewardPage::SectorOf(float angle, float sectorRange, int count)
{
    int s = (int(angle / (sectorRange / 2)) + 1) / 2;
    return s < count ? s : 0;
}

void RewardPage::Update()
{
    if (isStop || !arrow || multiples.empty())
        return;
    engine::Node* a = arrow.Get();
    // Scaling by deltaTime makes speed degrees per second, whatever the frame rate.
    a->SetLocalRotation(a->GetLocalRotation() * engine::Quaternion::Euler({ 0, 0, speed * engine::Time::deltaTime }));
    ShowPointedMultiple();
}

void RewardPage::ShowPointedMultiple()
{
    if (!arrow || multiples.empty())
        return;
    engine::Node* a = arrow.Get();
    float angle = std::fmod(a->GetEulerAngles().z, 360.0f);
    if (angle < 0)
        angle += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360 in float, which belongs to the
    // start of the dial.
    if (angle >= 360.0f)
        angle = 0;
    float m = multiples[size_t(SectorOf(angle, range, int(multiples.size())))];
    // The label is rewritten only when the multiple changes, not on every frame.
    if (m == lastMultiple)
        return;
    UITools::SetGoldText(txtBtnReward.Get(), reward * BigDecimal(m));
    lastMultiple = m;
}

void RewardPage::ClickRewardBtn0()
{
    GameControllerApi* api = PageParts::Controller("RewardPage.ClickRewardBtn0");
    if (!api || paid || claiming)
        return;
    // The multiple and the amount on the button are fixed at the tap: the
    // pointer stops here and the video's answer pays this multiple.
    ShowPointedMultiple();
    isStop = true;
    claiming = true;
    if (doubleRewardBtn)
        claimFrom = engine::Ref<engine::Node>(doubleRewardBtn->GetNode());
    // Copied into the callback, so the payment does not depend on what the dial shows when the
    // video ends.
    const float multiple = lastMultiple;
    engine::Ref<RewardPage> self(this);
    api->ShowRewardedVideoElse(
        [self, multiple] {
            if (!PageParts::Alive(self) || self->paid)
                return;
            // The controller is looked up again because the answer may come long after the tap.
            GameControllerApi* c = PageParts::Controller("RewardPage.ClickRewardBtn0");
            if (!c)
                return;
            // Set before the payout, so any later answer from either button stops at the paid
            // check.
            self->paid = true;
            BigDecimal pay = PlayerData::OnCompleteBattle(BigDecimal(c->GetDamageProportion()), BigDecimal(multiple));
            self->OnReceiveReward(pay);
        },
        [self] {
            // Not watched: nothing paid, the pointer turns again for another try.
            if (!PageParts::Alive(self) || self->paid)
                return;
            self->claiming = false;
            self->isStop = false;
        });
}

void RewardPage::ClickRewardBtn1()
{
    GameControllerApi* api = PageParts::Controller("RewardPage.ClickRewardBtn1");
    if (!api)
        return;
    // Once paid, a late tap no longer moves the starting point of the coins.
    if (!paid && rewardBtn)
        claimFrom = engine::Ref<engine::Node>(rewardBtn->GetNode());
    engine::Ref<RewardPage> self(this);
    api->ShowInterstitial([self] {
        if (!PageParts::Alive(self) || self->paid)
            return;
        GameControllerApi* c = PageParts::Controller("RewardPage.ClickRewardBtn1");
        if (!c)
            return;
        self->paid = true;
        BigDecimal pay = PlayerData::OnCompleteBattle(BigDecimal(c->GetDamageProportion()), BigDecimal(1));
        self->OnReceiveReward(pay);
    });
}

void RewardPage::OnReceiveReward(const BigDecimal& pay)
{
    engine::Ref<RewardPage> self(this);
    // The popup's callback destroys this page first and then tells the controller, which happens
    // even if the page is already gone.
    PageManager::I()->OpenPage<PopupPage>(PopupPage::PageArg(pay, [self] {
        if (self)
            engine::Destroy(self->GetNode());
        if (GameControllerApi* api = PageParts::Controller("RewardPage popup"))
            api->OnReceiveLevelReward();
    }));
    if (coinFlight) {
        // Coins start at the "coin" node below the claimed button if there is one, else at the
        // button, or at the page root when no button was recorded.
        engine::Node* from = claimFrom ? claimFrom.Get() : GetNode();
        if (engine::Node* coin = from->Find("coin"))
            from = coin;
        // Read after the payout: with gold at 500 and pay at 120, the flight is given 380 and 500.
        const BigDecimal gold = PlayerData::gold();
        coinFlight->Fly(from, gold - pay, gold);
    }
}
