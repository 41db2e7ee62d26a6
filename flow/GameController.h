#pragma once
// GameController: the hub of play, one component of the main scene
// (GameController::I()). It builds both armies at the start of every level,
// opens the prepare page, starts the battle, detects its end, settles the
// reward and moves on to the next level. The rest is done by parts it owns
// by value and forwards to under the same operation names: the battle scene
// (BattleSceneLoader), dragging and merging in the prepare phase, guided or
// not (PrepareDrag), and buying, free batches, gifts and debug units
// (UnitShop).
//
// The order of the steps is carried by the designer machines on the
// controller's own node: "Main" (the level cycle), "Drag" (picking, moving and
// dropping a unit) and "Create" (enabled and disabled only). The operations
// without arguments are what those machines call; each step that ends a phase
// answers with a named event (content/scene/Game/MACHINES.md lists them).
// Pages reach the controller through GameControllerApi, the debug panel
// through GameDebugApi (ui/ sits below).
//
// Call order: construction (becomes I(), the installed GameControllerApi
// and GameDebugApi),
// Awake (scene bundle, frame pacing, Main and Drag enabled, battle scene load
// started, guides registered), Start (login event, bus callbacks). Each
// set-up publishes the guide flag in GuideState (base/), where the player
// data, the ad service, the pages and the bot read it; OnDestroy clears it. Main thread only.
#include "base/BigDecimal.h"
#include "base/MonoSingleton.h"
#include "battle/UnitCamp.h"
#include "economy/ArmType.h"
#include "economy/ArmsConfig.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/StateMachine.h"
#include "flow/BattleSceneLoader.h"
#include "flow/PrepareDrag.h"
#include "flow/UnitShop.h"
#include "ui/framework/GameControllerApi.h"
#include "ui/framework/GameDebugApi.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Node;
}
class BasePage;
class LevelGuide;
class UnitController;
class UnitManager;
class GridManager;

class GameController : public MonoSingleton<GameController>, public GameControllerApi, public GameDebugApi {
public:
    GameController();
    ~GameController() override;
    static GameController* I() { return MonoSingleton<GameController>::I(); }

    // --- fields (declared order) ---
    std::map<int, std::shared_ptr<LevelGuide>> guides; // the tutorial of each guided level
    engine::Ref<engine::Node> DragArrow; // scene: arrow of the level-1 guide
    engine::Ref<engine::Node> MergeArrow; // scene: arrow of the level-2 guide
    engine::Ref<BasePage> preparePage; // the page of the last set-up
    bool isReceiveOfflineReward = false; // offered (or suppressed) in this run
    engine::Ref<engine::Node> MergeFX; // scene: effect cloned where two units merge
    float dragRaiseHeight = 1; // world units a dragged unit is lifted by
    bool isLoadNewScene = false; // the next set-up announces a new scene
    BattleSceneLoader scenes { *this }; // the level's battle scene and its lit cells
    PrepareDrag drag { *this }; // the prepare-phase drag and its marker
    UnitShop shop { *this }; // buying, free batches, gifts, debug units

    bool isGuide() const { return guideFlag; }
    float damageProportion() const { return damageShare; }
    bool isWin() const { return damageShare >= 1; }

    // Machines on the controller's own node, found on first use.
    const std::vector<engine::StateMachine*>& FSMs();
    engine::StateMachine* FSMMain();
    engine::StateMachine* FSMCreate();
    engine::StateMachine* FSMDrag();

    // --- engine calls ---
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // --- main loop steps (the Main machine) ---
    void Init();
    void CheckBattle();
    void SettlementReward();
    void ChangeLevel();
    void Battle();
    void Finish();
    void CreateBattlePage();
    void CloseBattlePage();
    void CreateRewardPage();
    void SaveData();
    void CreateEnemyUnit();
    void CreatePreparePage();
    void EnablePrepareFSM();
    void DisablePrepareFSM();
    void RemovePreparePage();
    void CheckBattleBtn();
    void OnStartBattle();

    // --- pages and other components ---
    void StartBattle() override;
    void OnReceiveLevelReward() override;
    void OnReceiveOfflineReward() override;
    void GetFlyDragonReward() override;
    void OnReceiveFlyDragonReward() override;
    void ReceiveGiveUnit() override;
    void RefreshBattleReward() override;
    void OnEnterPrepare(const std::any& arg);
    void OnExitPrepare(const std::any& arg);
    float GetDamageProportion() const override { return damageShare; }
    void ShowRewardedVideo(std::function<void()> action) override;
    void ShowRewardedVideoElse(std::function<void()> action, const std::function<void()>& failed) override;
    void ShowInterstitial(std::function<void()> action) override;
    // The reward page's replay controls (BattleReplay).
    std::string LastBattleCode() override;
    bool ReplayBattle(engine::Node* page) override;

    // --- guide hooks (by method name) ---
    void ShowDragArrow();
    void HideDragArrow();
    void ShowMergeArrow();
    void HideMergeArrow();
    // Fills `guides` (levels 1 and 2 once the tutorial exists), and runs the
    // guide of `level` (GameControllerGuide.cpp).
    void RegistLevelGuide();
    void ExecuteGuide(int level);
    // The guides' routines run on the controller; GuideDragUnit is the
    // prepare drag's guided step (PrepareDrag::GuidedDrag), ending when done.
    int StartGuideRoutine(engine::Routine routine) override;
    engine::Routine GuideDragUnit(const GuideData& item) override;

    // --- the debug panel (GameDebugApi) ---
    void AddGold_Debug(const BigDecimal& value) override;
    void ClearGold_Debug() override;
    void ChangeLevel_Debug(int value) override;
    void CreateUnit_Debug(const ArmsConfig& config) override;
    void ClearUnit_Debug() override;

    // --- buying (UnitShop) ---
    void CreateMeleeUnit() override;
    void CreateRemoteUnit() override;
    void CreateFreeMeleeUnit() override;
    void CreateFreeRemoteUnit() override;
    void CreateUnit(bool isAd, ArmType armType);
    void CreateUnitAndUpdateData(engine::Vector3 pos, int configId);
    void GiveFreeBatch(ArmType armType, int configId, int count);
    bool IsExistOperation() const;
    void UpdatePlayerTeamData();

    // --- dragging: the Drag machine's steps (PrepareDrag) ---
    void FindSelectedUnit();
    void RaiseSelectedUnit();
    void ShowSelectArea();
    void MoveSelectedUnit();
    void SetSelectAreaPos();
    void HideSelectArea();
    void CheckPutArea();
    void CheckCollidedUnit();
    void CheckUnitLevel();
    void PutSelectedUnit();
    void BackSelectedUnit();
    void UpgradeUnit();

    // The player unit in grid cell `index` (true when there is one).
    bool FindUnit(int index, UnitController*& other);

    // Vertical-sync divisor and target frame rate for a display of
    // `refreshRate` Hz: divisor = rate div 60, target = rate div divisor
    // (0 when the divisor is 0).
    static void FramePacing(int refreshRate, int& vSyncCount, int& targetFrameRate);

    static void Register();

private:
    friend class PrepareDrag;
    friend class UnitShop;

    void InitGame();
    // guideFlag := running, published in GuideState.
    void SetGuideFlag(bool running);
    engine::Routine CheckIsFinsh();
    void SettlementStep();
    void FinishingStep();
    void CreateUnitIn(UnitManager* team, UnitCamp camp, engine::Vector3 pos, const ArmsConfig& config);
    void RefreshPreparePage();
    UnitManager* PlayerTeam() const;
    UnitManager* EnemyTeam() const;
    GridManager* PlayerGrid() const;
    GridManager* EnemyGrid() const;
    void SendMain(const std::string& eventName);
    void SendDrag(const std::string& eventName);

    // Page plumbing (GameControllerPages.cpp): the pages live in ui/.
    BasePage* OpenPreparePage();
    void DestroyPreparePage();
    void CreateBattlePageObject();
    void DestroyBattlePage();
    void OpenAnimationPage(std::function<void()> action, const std::string& state);
    void CreateRewardPageFor(float share);
    void RefreshBattlePage(float enemyShare, float playerShare);
    void OpenOfflinePage();
    void OpenSceneUnlockPage();
    void OpenGiveUnitPage(const ArmsConfig& config);
    void OpenUnitUnlockPage(const ArmsConfig& config);
    void OpenFlyDragonPage();

    bool guideFlag = false;
    float damageShare = 0;
    std::vector<engine::StateMachine*> fsms;
    bool fsmsFound = false;
    engine::Ref<engine::StateMachine> fsmMain, fsmCreate, fsmDrag;
    int enterPrepareToken = 0;
    int exitPrepareToken = 0;
    bool registered = false;
};
