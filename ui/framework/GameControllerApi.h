#pragma once
// GameControllerApi: what the pages (the reward page's replay controls too),
// popups, guides, the flying dragon and the battle's units may ask of the game controller. The controller lives in
// flow/, above every one of them, so they reach it through this interface
// instead of its class.
//
// The game controller installs itself when it is constructed and clears
// itself in its destructor:
//   GameControllerApi::Install(this);   ...   GameControllerApi::Clear(this);
// I() is null while no controller exists (page tests without one); callers
// then log and skip the call.
//
// Operations take no arguments and return nothing unless noted; their outcome
// reaches the designer machines as events, as for the controller itself. The
// debug panel's operations are in GameDebugApi.
#include "base/BigDecimal.h"
#include "economy/ArmsConfig.h"
#include "engine/core/Routine.h"

#include <functional>
#include <string>
#include <utility>

namespace engine {
class Node;
}

struct GuideData; // tutorial/GuideData.h (the guides sit above the pages)

class GameControllerApi {
public:
    virtual ~GameControllerApi() = default;

    // The installed controller, or null.
    static GameControllerApi* I();
    // Makes `api` the controller the pages reach (the last installed wins).
    static void Install(GameControllerApi* api);
    // Forgets `api` if it is the installed one (a later controller stays).
    static void Clear(GameControllerApi* api);

    // Prepare page buttons (buying for gold, free units for a video, battle).
    virtual void CreateMeleeUnit() = 0;
    virtual void CreateRemoteUnit() = 0;
    virtual void CreateFreeMeleeUnit() = 0;
    virtual void CreateFreeRemoteUnit() = 0;
    virtual void StartBattle() = 0;

    // Settlement: the enemy team's damage share measured when the battle was
    // decided (0 untouched .. 1 destroyed), and the reward page's report that
    // its gold popup closed.
    virtual float GetDamageProportion() const = 0;
    virtual void OnReceiveLevelReward() = 0;

    // Popups reporting back: offline reward collected or declined, dragon
    // reward collected (refresh the prepare page), gift units taken.
    virtual void OnReceiveOfflineReward() = 0;
    virtual void OnReceiveFlyDragonReward() = 0;
    virtual void ReceiveGiveUnit() = 0;

    // The ad gate (AdsTools sits above the pages): a rewarded video whose
    // `action` runs only when it was watched, and an interstitial whose
    // `action` runs whatever the answer. The controller forwards both to
    // AdsTools::ShowRewardedVideo / ShowInterstitial.
    virtual void ShowRewardedVideo(std::function<void()> action) = 0;
    virtual void ShowInterstitial(std::function<void()> action) = 0;
    // The same rewarded video, with `failed` run when it was not watched
    // (after the failed-video notice). The default never reports a failure.
    virtual void ShowRewardedVideoElse(std::function<void()> action, const std::function<void()>& /*failed*/)
    {
        ShowRewardedVideo(std::move(action));
    }

    // The flying dragon was tapped: open its reward popup on the reward layer.
    virtual void GetFlyDragonReward() = 0;

    // The reward page's replay controls (ReplayControls): the code of the
    // battle just fought, empty when there is none or it cannot be watched
    // now (a replay runs, a guide leads); and watching it again with `page`
    // hidden, shown again at the end, false when it cannot start. The
    // defaults offer no replay (the controls stay hidden).
    virtual std::string LastBattleCode() { return {}; }
    virtual bool ReplayBattle(engine::Node* /*page*/) { return false; }

    // Battle: a unit took a hit (UnitController.OnDamage); both teams'
    // damage shares go to the battle page. The default does nothing.
    virtual void RefreshBattleReward() { }

    // Tutorial (tutorial/LevelGuide). The guides' routines run on the
    // controller and end with it; GuideDragUnit is the routine that performs
    // one guided drag or merge step (it ends when the step is done; `item`
    // must outlive it). The defaults log and do nothing.
    virtual int StartGuideRoutine(engine::Routine routine);
    virtual engine::Routine GuideDragUnit(const GuideData& item);
};
