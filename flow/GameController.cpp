/*
 * Runs the level cycle as steps that a state machine calls and that mostly answer it with a named
 * event. Init chooses a guided or plain set-up, InitGame builds both armies and opens the prepare
 * page, StartBattle sets the teams fighting, CheckBattle waits for a dead team, SettlementReward
 * measures the damage and opens the reward page, and ChangeLevel swaps the scene when needed.
 * guideFlag, damageShare and isLoadNewScene carry results from one step to a later one, so the
 * order of the steps matters. Callbacks that may run later hold a Ref to the controller and test
 * it first.
 */
#include "flow/GameController.h"

#include "ads/AdsTools.h"
#include "analytics/AFRecorder.h"
#include "assets/ABManager.h"
#include "audio/AudioManager.h"
#include "base/GameEvent.h"
#include "base/GuideState.h"
#include "base/StateMachineTool.h"
#include "battle/Sides.h"
#include "battle/UnitController.h"
#include "battle/UnitManager.h"
#include "economy/ConfigManager.h"
#include "economy/PlayerData.h"
#include "engine/assets/Bundle.h"
#include "engine/core/Camera.h"
#include "engine/core/Display.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Paths.h"
#include "engine/core/Reflection.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "field/CameraManager.h"
#include "field/ConfettiManager.h"
#include "field/GridManager.h"
#include "flow/BattleReplay.h"
#include "flow/EventSystemTool.h"
#include "flow/InputExtend.h"
#include "tutorial/LevelGuide.h"
#include "ui/framework/BasePage.h"
#include "ui/widgets/UITools.h"

#include <algorithm>

using engine::Ref;
using engine::Vector3;

GameController::GameController()
{
    dragRaiseHeight = 1;
    // From here on, pages and the debug panel can reach this controller through the two
    // interfaces; OnDestroy and the destructor both withdraw it.
    GameControllerApi::Install(this);
    GameDebugApi::Install(this);
}

// OnDestroy already lowers guideFlag, so the published flag is reset here only when the controller
// goes away with a guide still marked as running.
GameController::~GameController()
{
    if (guideFlag)
        GuideState::SetRunning(false);
    GameControllerApi::Clear(this);
    GameDebugApi::Clear(this);
}

// ---------------------------------------------------------------------------
// Machines

const std::vector<engine::StateMachine*>& GameController::FSMs()
{
    // The components are collected once, even if the result is empty; a machine added to the node
    // afterwards does not appear in the list.
    if (!fsmsFound) {
        fsms = GetNode()->GetComponents<engine::StateMachine>();
        fsmsFound = true;
    }
    return fsms;
}

// Finds the machine named "Main" on first use and keeps it. A search without a result is not
// remembered, so the next call searches again. FSMCreate and FSMDrag work the same way.
engine::StateMachine* GameController::FSMMain()
{
    if (!fsmMain)
        fsmMain = StateMachineTool::Find(FSMs(), "Main");
    return fsmMain.Get();
}

engine::StateMachine* GameController::FSMCreate()
{
    if (!fsmCreate)
        fsmCreate = StateMachineTool::Find(FSMs(), "Create");
    return fsmCreate.Get();
}

engine::StateMachine* GameController::FSMDrag()
{
    if (!fsmDrag)
        fsmDrag = StateMachineTool::Find(FSMs(), "Drag");
    return fsmDrag.Get();
}

// Posts through SendEventAsyn, unlike the steps that call SendEvent on the machine directly; keep
// the two apart when changing a step.
void GameController::SendMain(const std::string& eventName)
{
    StateMachineTool::SendEventAsyn(FSMMain(), eventName);
}
void GameController::SendDrag(const std::string& eventName)
{
    StateMachineTool::SendEventAsyn(FSMDrag(), eventName);
}

// ---------------------------------------------------------------------------
// Wake-up and first activation

void GameController::FramePacing(int refreshRate, int& vSyncCount, int& targetFrameRate)
{
    // Integer division: 144 Hz gives a divisor of 2 and a target of 72, 60 Hz gives 1 and 60, and
    // 50 Hz gives 0.
    vSyncCount = refreshRate / 60;
    // A rate below 60 makes the divisor 0, so the test avoids a division by zero and yields a
    // target of 0.
    targetFrameRate = vSyncCount > 0 ? refreshRate / vSyncCount : 0;
}

void GameController::Awake()
{
    // A new session: no battle to replay yet.
    BattleReplay::Reset();

    // 1. The scene bundle: opened and checked once; the scenes themselves are
    // read through the host's scene source.
    auto opened = engine::BundleFile::Open(engine::DataDir() + "/scene");
    // A bundle that fails to open is logged and the wake-up goes on.
    if (!opened)
        engine::LogError(opened.error);
    // 2. Frame pacing.
    FramePacing(engine::Display::refreshRate, engine::Display::vSyncCount, engine::Display::targetFrameRate);
    // 3. The machines of the level cycle and of dragging.
    FSMMain()->SetEnabled(true);
    FSMDrag()->SetEnabled(true);
    // 4. The battle scene of the current level (first use of the player data).
    scenes.Load(PlayerData::levelConfig().Scene);
    // 5. Guides.
    RegistLevelGuide();
}

void GameController::Start()
{
    AFRecorder::I().Login();
    // The flag keeps the callbacks from being added twice and tells OnDestroy whether there are
    // tokens to remove.
    if (!registered) {
        registered = true;
        Ref<GameController> self(this);
        // The token is kept because the bus needs it to remove this very callback in OnDestroy.
        enterPrepareToken = GameEvent::RegistEvent(GameEventCode::OnEnterPrepare, [self](const std::any& arg) {
            if (self)
                self->OnEnterPrepare(arg);
        });
        exitPrepareToken = GameEvent::RegistEvent(GameEventCode::OnExitPrepare, [self](const std::any& arg) {
            if (self)
                self->OnExitPrepare(arg);
        });
    }
}

void GameController::OnDestroy()
{
    // Without its controller no guide runs: the layers below read the flag.
    if (guideFlag)
        SetGuideFlag(false);
    // The bus outlives scenes: a later controller must not find us there.
    if (registered) {
        GameEvent::RemoveEvent(GameEventCode::OnEnterPrepare, enterPrepareToken);
        GameEvent::RemoveEvent(GameEventCode::OnExitPrepare, exitPrepareToken);
        registered = false;
    }
    GameControllerApi::Clear(this);
    GameDebugApi::Clear(this);
}

// The one place that sets the member and the published flag together. Setting guideFlag alone
// would let isGuide() disagree with what the other layers read.
void GameController::SetGuideFlag(bool running)
{
    // The player data (no saving, fixed prices) and the ad service (no
    // banner) read the published flag while a guide runs.
    guideFlag = running;
    GuideState::SetRunning(running);
}

// ---------------------------------------------------------------------------
// Battle scenes

void GameController::OnEnterPrepare(const std::any&)
{
    scenes.ShowLitCells(true);
}

void GameController::OnExitPrepare(const std::any&)
{
    scenes.ShowLitCells(false);
}

// ---------------------------------------------------------------------------
// Level set-up

UnitManager* GameController::PlayerTeam() const
{
    // Null while no PlayerManager instance exists; the three getters below follow the same rule
    // for their own manager.
    return PlayerManager::I() ? PlayerManager::I()->GetUnitManager() : nullptr;
}
UnitManager* GameController::EnemyTeam() const
{
    return EnemyManager::I() ? EnemyManager::I()->GetUnitManager() : nullptr;
}
GridManager* GameController::PlayerGrid() const
{
    return PlayerManager::I() ? PlayerManager::I()->Grid() : nullptr;
}
GridManager* GameController::EnemyGrid() const
{
    return EnemyManager::I() ? EnemyManager::I()->Grid() : nullptr;
}

// Shared by both armies: the config's prefab is loaded through ABManager, and the prefab creates
// the unit at the position for the given team and camp.
void GameController::CreateUnitIn(UnitManager* team, UnitCamp camp, Vector3 pos, const ArmsConfig& config)
{
    ABManager::I().LoadUnitPrefab(config.Prefab)->Create(pos, team, camp, config);
}

void GameController::Init()
{
    const int level = PlayerData::level();
    // A guided level played again after its guide ran out of steps (lost
    // once more) plays like any other level: with the Drag machine off and
    // nothing left to guide, the grid could not be used at all.
    auto guide = guides.find(level);
    // Three conditions make a level guided: an entry in the map, a non-null guide and at least one
    // step left in it.
    if (guide != guides.end() && guide->second && !guide->second->guideDatas.empty()) {
        FSMDrag()->SetEnabled(false);
        // Raised before InitGame so that everything opened during the set-up already sees a guided
        // level. ExecuteGuide comes last because it needs the armies and the prepare page in
        // place.
        SetGuideFlag(true);
        isReceiveOfflineReward = true; // no offline popup in a guided level
        InitGame();
        ExecuteGuide(level);
    } else {
        // Remembered before the flag is lowered. The save has to follow SetGuideFlag(false), since
        // the player data does not save while a guide is running.
        const bool leavesGuide = guideFlag;
        SetGuideFlag(false);
        // What the guided levels left (level, gold, army, purchases) is on
        // disk before the first unguided phase; the winning claim wrote it
        // already, this covers any change made after it.
        if (leavesGuide)
            PlayerData::Save();
        // StartBattle and guided set-ups switch the Drag machine off, so each plain set-up has to
        // switch it on again.
        FSMDrag()->SetEnabled(true);
        InitGame();
    }
}

void GameController::InitGame()
{
    if (CameraManager* cam = CameraManager::I())
        cam->Reset();
    const LevelConfig& levelConfig = PlayerData::levelConfig();
    // Enemy army, in formation order.
    UnitManager* enemies = EnemyTeam();
    GridManager* enemyGrid = EnemyGrid();
    // A unit id without a config is logged and skipped, and the rest of the formation is still
    // built.
    for (const LevelConfig::UnitConfig& u : levelConfig.GetUnitConfigs()) {
        const ArmsConfig* config = ConfigManager::GetArmsConfig(u.Id);
        if (!config) {
            engine::LogError(
                "level " + std::to_string(levelConfig.Id) + ": no unit " + std::to_string(u.Id) + " in arms.json");
            continue;
        }
        CreateUnitIn(enemies, UnitCamp::Enemy, enemyGrid->GetPos(u.Index), *config);
    }
    enemies->HideBlood();
    // The saved army, cell by cell.
    UnitManager* players = PlayerTeam();
    GridManager* grid = PlayerGrid();
    auto units = PlayerData::units();
    // The index is both the place in the saved list and the grid cell: entry 7 is put in cell 7.
    // The loop ends at MaxCount or at the end of the list, whichever comes first.
    for (int i = 0; i < PlayerData::MaxCount && i < static_cast<int>(units.size()); ++i) {
        // An empty entry is a free cell, which gets no unit and is not blocked.
        if (!units[static_cast<size_t>(i)])
            continue;
        const ArmsConfig* config = ConfigManager::GetArmsConfig(units[static_cast<size_t>(i)]->id);
        // The cell of an unknown id stays unblocked, and the saved entry itself is not changed
        // here.
        if (!config) {
            engine::LogError("save file: cell " + std::to_string(i) + ": no unit "
                + std::to_string(units[static_cast<size_t>(i)]->id) + " in arms.json");
            continue;
        }
        Vector3 pos = grid->GetPos(i);
        CreateUnitIn(players, UnitCamp::Player, pos, *config);
        // Marks the cell as taken, in step with the unit just placed on it.
        grid->SetBlock(pos, true);
    }
    players->HideBlood();

    preparePage = OpenPreparePage();
    // Comes back to this controller as OnEnterPrepare, which shows the lit cells of the battle
    // scene.
    GameEvent::CallEvent(GameEventCode::OnEnterPrepare);
    // The flag is set as soon as the page is offered, so later set-ups in the same run do not
    // offer it again. Init sets it beforehand in a guided level, which suppresses the page.
    if (PlayerData::IsExistOfflineReward() && !isReceiveOfflineReward) {
        isReceiveOfflineReward = true;
        OpenOfflinePage();
    }
    // Raised by ChangeLevel when it swaps the scene and consumed here, so one swap is announced
    // once, at the next set-up.
    if (isLoadNewScene) {
        isLoadNewScene = false;
        OpenSceneUnlockPage();
    }
    AFRecorder::I().EnterPrepare(
        PlayerData::level(), PlayerData::GetFormationString(), "0", levelConfig.Formation, "0");
    // Only opens the gift page, and only if the gift is still open and the level gives at least
    // one unit. The handing over goes through ReceiveGiveUnit.
    if (!PlayerData::IsReceiveGiveUnit() && levelConfig.FreeUnitCount > 0) {
        engine::Log("赠送id:" + std::to_string(levelConfig.FreeWarrior)
            + " 赠送数量:" + std::to_string(levelConfig.FreeUnitCount));
        if (const ArmsConfig* gift = ConfigManager::GetArmsConfig(levelConfig.FreeWarrior))
            OpenGiveUnitPage(*gift);
        else
            engine::LogError("level " + std::to_string(levelConfig.Id) + ": FreeWarrior "
                + std::to_string(levelConfig.FreeWarrior) + " is not in arms.json");
    }
    // The level is set up: what the last one used and this one does not
    // (models of grades no longer on the field, icons of closed pages, the
    // battle music) goes, so a long run holds what its current level shows.
    ABManager::I().ReleaseUnused();
}

void GameController::ReceiveGiveUnit()
{
    shop.ReceiveGiveUnit();
}

// ---------------------------------------------------------------------------
// Battle

void GameController::StartBattle()
{
    // Both early returns come before any change, so a refused start leaves the prepare phase as it
    // was and sends no event to Main.
    if (IsExistOperation()) {
        engine::Log("当前有拖拽单位");
        return;
    }
    if (PlayerTeam()->UnitControllers().empty()) {
        engine::Log("StartBattle: no unit on the player grid; the battle does not start");
        return;
    }
    if (CameraManager* cam = CameraManager::I())
        cam->Play();
    // Ends the prepare phase on the bus; OnExitPrepare hides the lit cells in answer.
    GameEvent::CallEvent(GameEventCode::OnExitPrepare);
    AFRecorder::I().StartBattle(
        PlayerData::level(), PlayerData::GetFormationString(), "0", PlayerData::levelConfig().Formation, "0");
    // OnEnterBattle is not raised: nothing listens to it, and the bus would
    // log every battle start as an unknown event.
    FSMDrag()->SetEnabled(false);
    // The battle page replaces the prepare page before the teams start to fight.
    DestroyPreparePage();
    CreateBattlePageObject();
    UnitManager* players = PlayerTeam();
    UnitManager* enemies = EnemyTeam();
    // Gets both teams and grids before SetTeamsFighting, so the replay side starts from the
    // line-up as it was placed.
    BattleReplay::BeginLive(players, enemies, PlayerGrid(), EnemyGrid(), PlayerData::level());
    SetTeamsFighting(players, enemies);
    // Sent last, when pages, replay and teams are ready for whatever Main does next.
    SendMain("StartBattle");
}

// Looks at both teams once per frame and ends two seconds after one of them is dead. It returns no
// winner; SettlementStep and FinishingStep derive the outcome from the damage share.
engine::Routine GameController::CheckIsFinsh()
{
    for (;;) {
        // The enemy is tested first, so if both teams die in the same frame, the confetti still
        // plays.
        if (EnemyTeam()->IsAllDead()) {
            if (ConfettiManager* c = ConfettiManager::Instance())
                c->Play();
            co_await engine::WaitForSeconds { 2.0f };
            co_return;
        }
        if (PlayerTeam()->IsAllDead()) {
            co_await engine::WaitForSeconds { 2.0f };
            co_return;
        }
        co_await engine::NextFrame {};
    }
}

// Hands "Finish" to Main together with the routine that watches for the end of the battle.
void GameController::CheckBattle()
{
    StateMachineTool::SendEventAsyn(FSMMain(), "Finish", CheckIsFinsh());
}

// Closes the battle page and leaves the settlement to the animation page's callback, so the field
// is not cleared in this call.
void GameController::SettlementReward()
{
    DestroyBattlePage();
    Ref<GameController> self(this);
    OpenAnimationPage(
        [self] {
            if (self)
                self->SettlementStep();
        },
        "State2");
}

void GameController::SettlementStep()
{
    // Read before the teams are cleared, because the share is measured on the enemy team. It stays
    // in damageShare for isWin() and the reward page.
    damageShare = EnemyTeam()->GetDamageProportion();
    // A share of 1 or more counts as a win, as in isWin(): 0.75 is recorded as a loss, 1 as a win.
    AFRecorder::I().FinishBattle(PlayerData::level(), damageShare >= 1);
    engine::Log("造成伤害占比:" + UITools::ToText(damageShare));
    PlayerTeam()->Clear();
    EnemyTeam()->Clear();
    CreateRewardPageFor(damageShare);
}

void GameController::OnReceiveLevelReward()
{
    FSMMain()->SendEvent("ReceiveReward");
}

void GameController::ChangeLevel()
{
    // Uses the level that PlayerData holds at this moment, so the level has to be moved on before
    // this step runs.
    const std::string next = PlayerData::levelConfig().Scene;
    // When the next level uses the scene already loaded, it is kept and no unlock page is asked
    // for. Otherwise the old scene is unloaded before the new one is loaded.
    if (scenes.NeedsLoad(next)) {
        isLoadNewScene = true;
        scenes.Unload();
        scenes.Load(next);
    }
    FSMMain()->SendEvent("Reset");
    OpenAnimationPage({}, "State1");
}

void GameController::RefreshBattleReward()
{
    // The enemy's share goes first and the player's second; both are floats, so a swap would
    // compile unnoticed.
    RefreshBattlePage(EnemyTeam()->GetDamageProportion(), PlayerTeam()->GetDamageProportion());
}

// Further steps a machine may use.

void GameController::Battle()
{
    SetTeamsFighting(PlayerTeam(), EnemyTeam());
    StateMachineTool::SendEventAsyn(FSMMain(), "Battle", CheckIsFinsh());
}

void GameController::Finish()
{
    Ref<GameController> self(this);
    OpenAnimationPage(
        [self] {
            if (self)
                self->FinishingStep();
        },
        "State2");
}

// Like SettlementStep, but it records no analytics and opens no reward page; it answers "Finish"
// and leaves the share for CreateRewardPage.
void GameController::FinishingStep()
{
    damageShare = EnemyTeam()->GetDamageProportion();
    engine::Log("造成伤害占比:" + UITools::ToText(damageShare));
    PlayerTeam()->Clear();
    EnemyTeam()->Clear();
    SendMain("Finish");
}

void GameController::CreateBattlePage()
{
    CreateBattlePageObject();
}
void GameController::CloseBattlePage()
{
    DestroyBattlePage();
}

void GameController::CreateRewardPage()
{
    // Uses the share stored by an earlier step, since the teams may be cleared by now.
    CreateRewardPageFor(damageShare);
    SendMain("CreateRewardPage");
}

// Writes nothing itself; it only answers Main with "Reset".
void GameController::SaveData()
{
    SendMain("Reset");
}
void GameController::CreateEnemyUnit()
{
    FSMMain()->SendEvent("CreatedEnemyUnit");
}
void GameController::CreatePreparePage()
{
    FSMMain()->SendEvent("CreatedPreparePage");
}

// Switches Create and Drag on together before telling Main; DisablePrepareFSM is its exact
// counterpart.
void GameController::EnablePrepareFSM()
{
    FSMCreate()->SetEnabled(true);
    FSMDrag()->SetEnabled(true);
    SendMain("EnablePrepareFSM");
}

void GameController::DisablePrepareFSM()
{
    FSMCreate()->SetEnabled(false);
    FSMDrag()->SetEnabled(false);
    SendMain("DisablePrepareFSM");
}

void GameController::RemovePreparePage()
{
    DestroyPreparePage();
    SendMain("RemovePreparePage");
}

void GameController::CheckBattleBtn()
{
    // Answers in both cases, so Main gets an event whether or not the button was clicked in this
    // frame.
    SendMain(EventSystemTool::IsClicked("BattleBtn", "click") ? "BattleBtnClicked" : "BattleBtnNotClicked");
}

// Sends the same event as a click found by CheckBattleBtn; the battle itself is started by
// StartBattle.
void GameController::OnStartBattle()
{
    SendMain("BattleBtnClicked");
}

// ---------------------------------------------------------------------------
// Popups, guides, debug

void GameController::OnReceiveOfflineReward()
{
    RefreshPreparePage();
}
void GameController::OnReceiveFlyDragonReward()
{
    RefreshPreparePage();
}
void GameController::GetFlyDragonReward()
{
    OpenFlyDragonPage();
}

void GameController::ShowRewardedVideo(std::function<void()> action)
{
    AdsTools::ShowRewardedVideo(std::move(action));
}
void GameController::ShowRewardedVideoElse(std::function<void()> action, const std::function<void()>& failed)
{
    AdsTools::ShowRewardedVideo(std::move(action), failed);
}
void GameController::ShowInterstitial(std::function<void()> action)
{
    AdsTools::ShowInterstitial(std::move(action));
}

std::string GameController::LastBattleCode()
{
    // None while a replay runs, and none in a guided level: the guide leads
    // the player through the reward page itself.
    return BattleReplay::IsReplaying() || isGuide() ? std::string() : BattleReplay::LastCode();
}

bool GameController::ReplayBattle(engine::Node* page)
{
    return BattleReplay::Play(*this, page);
}

// The arrows are scene references, and the four arrow methods do nothing when theirs is not set.
void GameController::ShowDragArrow()
{
    if (DragArrow)
        DragArrow->SetActive(true);
}
void GameController::HideDragArrow()
{
    if (DragArrow)
        DragArrow->SetActive(false);
}
void GameController::ShowMergeArrow()
{
    if (MergeArrow)
        MergeArrow->SetActive(true);
}
void GameController::HideMergeArrow()
{
    if (MergeArrow)
        MergeArrow->SetActive(false);
}

// The debug changes to gold and level go to the player data first, then the prepare page is
// refreshed to show them.
void GameController::AddGold_Debug(const BigDecimal& value)
{
    PlayerData::AddGold_Debug(value);
    RefreshPreparePage();
}

void GameController::ClearGold_Debug()
{
    PlayerData::ClearGold_Debug();
    RefreshPreparePage();
}

// Changes the stored level and the page only; the armies on the field are not rebuilt here.
void GameController::ChangeLevel_Debug(int value)
{
    PlayerData::ChangeLevel_Debug(value);
    RefreshPreparePage();
}

void GameController::CreateUnit_Debug(const ArmsConfig& config)
{
    shop.CreateUnit_Debug(config);
}

void GameController::ClearUnit_Debug()
{
    shop.ClearUnit_Debug();
}

// ---------------------------------------------------------------------------
// Registration

void GameController::Register()
{
    using G = GameController;
    // These names tie the scene's stored values to the members, so renaming one here breaks the
    // link to the scene.
    auto t = engine::RegisterType<G>("GameController");
    t.Field("DragArrow", &G::DragArrow)
        .Field("MergeArrow", &G::MergeArrow)
        .Field("MergeFX", &G::MergeFX)
        .Field("dragRaiseHeight", &G::dragRaiseHeight);
    // Machines and guides call these methods by name, so each string has to stay as their data
    // spells it. The table takes only methods without arguments that return nothing, which is why
    // AddGold_Debug and ChangeLevel_Debug are not in it.
    const std::pair<const char*, void (G::*)()> methods[] = {
        { "Init", &G::Init },
        { "CheckBattle", &G::CheckBattle },
        { "SettlementReward", &G::SettlementReward },
        { "ChangeLevel", &G::ChangeLevel },
        { "Battle", &G::Battle },
        { "Finish", &G::Finish },
        { "CreateBattlePage", &G::CreateBattlePage },
        { "CloseBattlePage", &G::CloseBattlePage },
        { "CreateRewardPage", &G::CreateRewardPage },
        { "SaveData", &G::SaveData },
        { "CreateEnemyUnit", &G::CreateEnemyUnit },
        { "CreatePreparePage", &G::CreatePreparePage },
        { "EnablePrepareFSM", &G::EnablePrepareFSM },
        { "DisablePrepareFSM", &G::DisablePrepareFSM },
        { "RemovePreparePage", &G::RemovePreparePage },
        { "CheckBattleBtn", &G::CheckBattleBtn },
        { "OnStartBattle", &G::OnStartBattle },
        { "StartBattle", &G::StartBattle },
        { "OnReceiveLevelReward", &G::OnReceiveLevelReward },
        { "OnReceiveOfflineReward", &G::OnReceiveOfflineReward },
        { "GetFlyDragonReward", &G::GetFlyDragonReward },
        { "OnReceiveFlyDragonReward", &G::OnReceiveFlyDragonReward },
        { "ReceiveGiveUnit", &G::ReceiveGiveUnit },
        { "RefreshBattleReward", &G::RefreshBattleReward },
        { "ShowDragArrow", &G::ShowDragArrow },
        { "HideDragArrow", &G::HideDragArrow },
        { "ShowMergeArrow", &G::ShowMergeArrow },
        { "HideMergeArrow", &G::HideMergeArrow },
        { "ClearGold_Debug", &G::ClearGold_Debug },
        { "ClearUnit_Debug", &G::ClearUnit_Debug },
        { "CreateMeleeUnit", &G::CreateMeleeUnit },
        { "CreateRemoteUnit", &G::CreateRemoteUnit },
        { "CreateFreeMeleeUnit", &G::CreateFreeMeleeUnit },
        { "CreateFreeRemoteUnit", &G::CreateFreeRemoteUnit },
        { "UpdatePlayerTeamData", &G::UpdatePlayerTeamData },
        { "FindSelectedUnit", &G::FindSelectedUnit },
        { "RaiseSelectedUnit", &G::RaiseSelectedUnit },
        { "ShowSelectArea", &G::ShowSelectArea },
        { "MoveSelectedUnit", &G::MoveSelectedUnit },
        { "SetSelectAreaPos", &G::SetSelectAreaPos },
        { "HideSelectArea", &G::HideSelectArea },
        { "CheckPutArea", &G::CheckPutArea },
        { "CheckCollidedUnit", &G::CheckCollidedUnit },
        { "CheckUnitLevel", &G::CheckUnitLevel },
        { "PutSelectedUnit", &G::PutSelectedUnit },
        { "BackSelectedUnit", &G::BackSelectedUnit },
        { "UpgradeUnit", &G::UpgradeUnit },
    };
    for (const auto& [name, fn] : methods)
        t.Method(name, fn);
}
