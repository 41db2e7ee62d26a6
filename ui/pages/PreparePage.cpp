/*
 * Draws the prepare screen from PlayerData and passes its taps on to the game controller or to
 * other pages. OnOpen finds the nodes, wires the buttons and ends with the first Refresh; later
 * calls to Refresh redraw everything from the current values. The guide hooks work outside that
 * flow by switching nodes on and off directly. A Refresh after a hook therefore picks the buy
 * buttons by price again, but leaves mask and the active flag of btnBattle as the hook set them.
 */
#include "ui/pages/PreparePage.h"

#include "base/GuideState.h"
#include "economy/ConfigManager.h"
#include "economy/PlayerData.h"
#include "engine/core/Log.h"
#include "ui/framework/PageManager.h"
#include "ui/framework/PageParts.h"
#include "ui/pages/AtlasPage.h"
#include "ui/pages/SettingPage.h"
#include "ui/widgets/ItemList.h"
#include "ui/widgets/UITools.h"

namespace {

engine::Node* PrepareChild(engine::Node* root, const std::string& path)
{
    return PageParts::Need(root, path, "PreparePage");
}

// Runs a controller operation at the tap, if a controller is installed.
template <class Op> std::function<void()> ControllerAction(const char* name, Op op)
{
    // The name is captured as a bare pointer, so it has to outlive the button; the string literals
    // passed in OnOpen do.
    return [name, op] {
        if (GameControllerApi* api = PageParts::Controller(name))
            (api->*op)();
    };
}

} // namespace

// Level 23 gives 3 and level 20 gives 10, so the strip is full on the last level of each ten
// instead of empty.
int PreparePage::ProgressCount(int level)
{
    int n = level % 10;
    return n == 0 ? 10 : n;
}

void PreparePage::OnOpen(const std::any&)
{
    engine::Node* root = GetNode();
    mask = PrepareChild(root, "mask");
    txtPass = PrepareChild(root, "txtPass");
    txtGold = PrepareChild(root, "gold/txtGold");
    progress = PrepareChild(root, "progress");
    btnRemote = PrepareChild(root, "btns/btnRemote");
    btnRemoteFree = PrepareChild(root, "btns/btnRemoteFree");
    btnMelee = PrepareChild(root, "btns/btnMelee");
    btnMeleeFree = PrepareChild(root, "btns/btnMeleeFree");
    btnBattle = PrepareChild(root, "btnBattle");
    btnSet = PrepareChild(root, "btnSet");
    btnAtlas = PrepareChild(root, "btnAtlas");
    // These labels are searched below nodes bound above, so the parents' lookups must stay first.
    txtRemote = PrepareChild(btnRemote.Get(), "txtPrice");
    txtMelee = PrepareChild(btnMelee.Get(), "txtPrice");
    icon1 = PrepareChild(progress.Get(), "icon1");
    icon2 = PrepareChild(progress.Get(), "icon2");
    txtRemoteCount = PrepareChild(btnRemoteFree.Get(), "txtCount");
    txtMeleeCount = PrepareChild(btnMeleeFree.Get(), "txtCount");
    mask->SetActive(false);

    UITools::SetButtonEvent(
        btnRemote.Get(), ControllerAction("CreateRemoteUnit", &GameControllerApi::CreateRemoteUnit));
    UITools::SetButtonEvent(
        btnRemoteFree.Get(), ControllerAction("CreateFreeRemoteUnit", &GameControllerApi::CreateFreeRemoteUnit));
    UITools::SetButtonEvent(btnMelee.Get(), ControllerAction("CreateMeleeUnit", &GameControllerApi::CreateMeleeUnit));
    UITools::SetButtonEvent(
        btnMeleeFree.Get(), ControllerAction("CreateFreeMeleeUnit", &GameControllerApi::CreateFreeMeleeUnit));
    UITools::SetButtonEvent(btnBattle.Get(), ControllerAction("StartBattle", &GameControllerApi::StartBattle));
    UITools::SetButtonEvent(btnSet.Get(), [this] { OnClickSet(); });
    UITools::SetButtonEvent(btnAtlas.Get(), [this] { OnClickAtlas(); });
    // Refresh dereferences the nodes bound above, so it has to come after the lookups.
    Refresh();
}

void PreparePage::Refresh()
{
    const BigDecimal remotePrice = PlayerData::remotePrice();
    const BigDecimal meleePrice = PlayerData::meleePrice();
    const BigDecimal gold = PlayerData::gold();
    const LevelConfig& config = PlayerData::levelConfig();

    // With a UnitCount of 3 and the default prefix both labels read X3; with 1 the text is still
    // written but the labels are hidden.
    const bool manyFree = config.UnitCount > 1;
    txtRemoteCount->SetActive(manyFree);
    txtMeleeCount->SetActive(manyFree);
    UITools::SetText(txtRemoteCount.Get(), x + std::to_string(config.UnitCount));
    UITools::SetText(txtMeleeCount.Get(), x + std::to_string(config.UnitCount));

    UITools::SetGoldText(txtRemote.Get(), remotePrice);
    UITools::SetGoldText(txtMelee.Get(), meleePrice);
    UITools::SetGoldText(txtGold.Get(), gold);

    const int level = PlayerData::level();
    UITools::SetText(txtPass.Get(), lblLevel + "  " + std::to_string(level));

    auto* strip = progress->GetComponent<ItemList>();
    if (!strip)
        ExceptionTool::ThrowException("Cannot found component 'ItemList' on node '" + progress->GetPath() + "'");
    strip->SetContent(ProgressCount(level), [this](int index, engine::Node* node) { OnRenderProgress(index, node); });

    // Each kind shows exactly one of its two buttons. At a price of 100, gold of 100 shows the
    // buying one and gold of 99 the free one.
    btnRemote->SetActive(remotePrice <= gold);
    btnRemoteFree->SetActive(remotePrice > gold);
    btnMelee->SetActive(meleePrice <= gold);
    btnMeleeFree->SetActive(meleePrice > gold);

    // All four are set, hidden twins included, so whichever of a pair is showing carries the right
    // state.
    for (engine::Node* b : { btnRemote.Get(), btnRemoteFree.Get(), btnMelee.Get(), btnMeleeFree.Get() }) {
        if (PlayerData::IsUnitLimit())
            UITools::SetButtonInvalid(b);
        else
            UITools::SetButtonValid(b);
    }
    // No battle without an army (the next unit is free then, see PlayerData).
    bool anyUnit = false;
    // The cells are optionals, so an army exists as soon as one of them holds a value.
    for (const auto& cell : PlayerData::units())
        anyUnit = anyUnit || cell.has_value();
    if (anyUnit)
        UITools::SetButtonValid(btnBattle.Get());
    else
        UITools::SetButtonInvalid(btnBattle.Get());

    UITools::SetImage(icon1.Get(), ABManager::I().GetUnitIcon(config.SmallIcon));
    // Id 25 takes its second icon from id 35, so the level table has to answer for ids ten past
    // the current one.
    UITools::SetImage(icon2.Get(), ABManager::I().GetUnitIcon(ConfigManager::GetLevelConfig(config.Id + 10).SmallIcon));
}

// The strip has cells only for the steps reached, so its last cell is the current level: at level
// 23, index 2 shows "unComplete" while 0 and 1 show "complete".
void PreparePage::OnRenderProgress(int index, engine::Node* node)
{
    const bool current = index + 1 == ProgressCount(PlayerData::level());
    PrepareChild(node, "unComplete")->SetActive(current);
    PrepareChild(node, "complete")->SetActive(!current);
}

namespace {
// While a guide runs only the control it points at takes input: a page
// opened over the guide would hide the step the player has to finish.
bool GuideRuns()
{
    return GuideState::Running();
}
} // namespace

void PreparePage::OnClickSet()
{
    if (GuideRuns())
        return;
    ABManager::I().SettingPagePrefab()->Create();
}

void PreparePage::OnClickAtlas()
{
    if (GuideRuns())
        return;
    PageManager::I()->OpenPage<AtlasPage>();
}

// Leaves the battle button as the only one of the five action buttons on screen, with the shade
// off.
void PreparePage::ShowBattleBtn()
{
    engine::Log("EnterGuide1");
    mask->SetActive(false);
    btnBattle->SetActive(true);
    btnRemote->SetActive(false);
    btnRemoteFree->SetActive(false);
    btnMelee->SetActive(false);
    btnMeleeFree->SetActive(false);
}

// Offers the buying button whatever the price, as gold is not checked here. btnBattle is not
// touched, so it stays visible unless an earlier call hid it.
void PreparePage::ShowRemoteBtn()
{
    engine::Log("EnterGuide2");
    mask->SetActive(true);
    btnRemote->SetActive(true);
    btnRemoteFree->SetActive(false);
    btnMelee->SetActive(false);
    btnMeleeFree->SetActive(false);
}

// The settings and handbook buttons stay on screen; their handlers ignore taps while a guide runs.
void PreparePage::AllHide()
{
    engine::Log("EnterGuide3");
    mask->SetActive(false);
    btnBattle->SetActive(false);
    btnRemote->SetActive(false);
    btnRemoteFree->SetActive(false);
    btnMelee->SetActive(false);
    btnMeleeFree->SetActive(false);
}

// Melee counterpart of ShowRemoteBtn. After AllHide the battle button stays hidden through this
// step, until ShowBattleBtn brings it back.
void PreparePage::ShowMeleeBtn()
{
    engine::Log("EnterGuide4");
    mask->SetActive(true);
    btnRemote->SetActive(false);
    btnRemoteFree->SetActive(false);
    btnMelee->SetActive(true);
    btnMeleeFree->SetActive(false);
}
