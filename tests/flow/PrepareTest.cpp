// The prepare phase played through the pointer: the first screen, buying,
// dragging and merging, and what the save file says after every step.
#include "GameFixture.h"
#include "base/MathTool.h"
#include "economy/ConfigManager.h"
#include "engine/ui/Selectable.h"
#include "ui/pages/PreparePage.h"
#include "ui/popups/UnitUnlockPage.h"

namespace {

using gamefixture::Save;

std::vector<int> Cells(std::initializer_list<std::pair<int, int>> units)
{
    std::vector<int> c(15, 0);
    for (auto [cell, id] : units)
        c[static_cast<size_t>(cell)] = id;
    return c;
}

class Prepare : public GameFixture {
protected:
    PreparePage* PrepPage() { return GameFixture::Page<PreparePage>(); }
    engine::Node* Button(const char* path) { return PrepPage() ? PrepPage()->GetChild(path) : nullptr; }
};

TEST_F(Prepare, AFreshSaveOpensLevelOne)
{
    Start();
    ASSERT_NE(Controller(), nullptr);
    PreparePage* page = PrepPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TextOf(page->GetChild("txtPass")), "Level  1");
    EXPECT_EQ(TextOf(page->GetChild("gold/txtGold")), MathTool::GetGameGoldText(PlayerData::gold()));
    EXPECT_EQ(MainState(), "Prepare");
    // Level 1's formation: one 1002 in enemy cell 2; the new army: one 1001 in cell 2.
    ASSERT_EQ(Enemies()->UnitControllers().size(), 1u);
    EXPECT_EQ(Enemies()->UnitControllers()[0]->config.Id, 1002);
    EXPECT_EQ(Army(), Cells({ { 2, 1001 } }));
    // The player's camera sees the cells in the order the data means: +x to the right.
    EXPECT_LT(CellOnScreen(1).x, CellOnScreen(2).x);
    EXPECT_LT(CellOnScreen(10).x, CellOnScreen(14).x);
    EXPECT_EQ(log.Count("error"), 0);
}

TEST_F(Prepare, FramePacingFollowsTheDisplay)
{
    struct Case {
        int hz, vsync, target;
    } cases[] = { { 120, 2, 60 }, { 60, 1, 60 }, { 50, 0, 0 }, { 144, 2, 72 } };
    for (auto c : cases) {
        Start(c.hz); // the controller sets the pacing when it wakes
        EXPECT_EQ(engine::Display::vSyncCount, c.vsync) << c.hz;
        EXPECT_EQ(engine::Display::targetFrameRate, c.target) << c.hz;
    }
}

TEST_F(Prepare, BuyingPutsEachKindInItsFirstCellAndCharges)
{
    WriteSave(Save(3, "100000"));
    Start();
    ASSERT_NE(PrepPage(), nullptr);
    const BigDecimal melee = PlayerData::meleePrice();
    TapNode(Button("btns/btnMelee"));
    EXPECT_EQ(Army()[12], 1001);
    EXPECT_EQ(PlayerData::gold(), BigDecimal("100000") - melee);
    const BigDecimal ranged = PlayerData::remotePrice();
    TapNode(Button("btns/btnRemote"));
    EXPECT_EQ(Army()[2], 2001);
    EXPECT_EQ(PlayerData::gold(), BigDecimal("100000") - melee - ranged);
    TapNode(Button("btns/btnMelee"));
    EXPECT_EQ(Army()[11], 1001);
    EXPECT_EQ(SavedArmy(), Army());
    EXPECT_EQ(SavedData()["gold"].get<std::string>(), PlayerData::gold().ToString());
    // The page shows the new gold.
    EXPECT_EQ(TextOf(Button("gold/txtGold")), MathTool::GetGameGoldText(PlayerData::gold()));
}

TEST_F(Prepare, PriceEqualToTheGoldBuysAndAFullGridMakesTheButtonsInert)
{
    PlayerData::GameData save = Save(3, "0", Cells({ { 12, 1001 } }));
    save.meleeCount = 7; // a whole price at level 3: (160 + 128 * 5) * 1.21 = 968
    WriteSave(save);
    PlayerData::Unload();
    // Exactly the melee price in gold: the paid button shows and buys.
    const BigDecimal price = PlayerData::meleePrice();
    PlayerData::Unload();
    save.gold = price.ToString();
    WriteSave(save);
    Start();
    ASSERT_EQ(PlayerData::gold(), PlayerData::meleePrice()) << price.ToString();
    ASSERT_TRUE(Button("btns/btnMelee")->ActiveSelf());
    TapNode(Button("btns/btnMelee"));
    EXPECT_EQ(Army()[11], 1001);
    EXPECT_EQ(PlayerData::gold(), BigDecimal("0"));

    // Fifteen units: every buy button is inert; a tap changes nothing.
    std::vector<int> full(15, 1001);
    for (int i : { 0, 1, 2, 3, 4 })
        full[static_cast<size_t>(i)] = 2001;
    save = Save(3, "100000", full);
    save.meleeCount = 5;
    WriteSave(save);
    Start();
    engine::Node* melee = Button("btns/btnMelee");
    ASSERT_TRUE(melee->ActiveInHierarchy());
    EXPECT_FALSE(melee->GetComponent<engine::Button>()->IsInteractable());
    TapNode(melee);
    EXPECT_EQ(PlayerData::gold(), BigDecimal("100000"));
    EXPECT_EQ(Army(), full);
}

TEST_F(Prepare, FreeBatchAfterAVideoFillsTheFreeCells)
{
    // Level 10 gives UnitCount 2 of grade UnitLevel 1 per video; with no gold
    // only the free buttons show.
    LevelTweak level10(10);
    level10->UnitLevel = 1;
    level10->UnitCount = 2;
    level10->FreeUnitCount = 0; // no gift popup over the buttons
    std::vector<int> cells(15, 0);
    for (int i : { 12, 11, 13, 10 })
        cells[static_cast<size_t>(i)] = 1001; // one melee cell left: 14 ... then the middle row
    PlayerData::GameData save = Save(10, "0", cells);
    save.meleeCount = 5; // past the level's free purchases
    WriteSave(save);
    Start();
    ASSERT_NE(PrepPage(), nullptr);
    EXPECT_FALSE(Button("btns/btnMelee")->ActiveSelf());
    TapNode(Button("btns/btnMeleeFree"));
    ASSERT_TRUE(FramesUntil([&] { return Army()[14] != 0; }, 300));
    Frames(2);
    EXPECT_EQ(Army()[14], 1001);
    EXPECT_EQ(Army()[7], 1001); // the second of the batch: next in the melee order
    EXPECT_EQ(SavedArmy(), Army());
    EXPECT_EQ(PlayerData::gold(), BigDecimal("0"));
}

struct DragCase {
    const char* name;
    std::vector<int> cells; // saved army
    int from, to; // cells; to = -1: off the grid, toward the enemy
    std::vector<int> expect; // army after the drop (also the save)
    bool unlockPopup;
    std::vector<int> afterMeleePurchase = {}; // army after one melee purchase (empty: none bought)
};

class Dragging : public Prepare, public ::testing::WithParamInterface<DragCase> { };

TEST_P(Dragging, DropSettles)
{
    const DragCase& c = GetParam();
    WriteSave(Save(3, "1000", c.cells));
    Start();
    ASSERT_EQ(Army(), c.cells);
    engine::Vector2 from = CellOnScreen(c.from);
    // to = -1: off the grid toward the enemy; -2: beyond the grid's right (+x) edge.
    engine::Vector2 to = c.to >= 0 ? CellOnScreen(c.to)
        : c.to == -1               ? ScreenOf(Grid()->GetPos(c.from) + engine::Vector3 { 0, 0, 6 })
                                   : ScreenOf(Grid()->GetPos(14) + engine::Vector3 { 4, 0, 0 });
    Drag(from, to);
    EXPECT_EQ(Army(), c.expect);
    EXPECT_EQ(SavedArmy(), c.expect);
    EXPECT_EQ(Page<UnitUnlockPage>() != nullptr, c.unlockPopup);
    EXPECT_EQ(Controller()->FSMDrag()->ActiveStateName(), "Find");
    EXPECT_FALSE(Controller()->IsExistOperation());
    // Every unit stands on a cell centre, one per cell.
    for (UnitController* u : Players()->UnitControllers())
        EXPECT_EQ(u->GetNode()->GetPosition(), Grid()->GetPos(Grid()->GetIdx(u->GetNode()->GetPosition())));
    if (!c.afterMeleePurchase.empty()) {
        // The cells the drop left taken are taken for the next purchase too.
        TapNode(PrepPage()->btnMelee.Get());
        EXPECT_EQ(Army(), c.afterMeleePurchase);
        EXPECT_EQ(SavedArmy(), c.afterMeleePurchase);
    }
}

INSTANTIATE_TEST_SUITE_P(Prepare, Dragging,
    ::testing::Values(DragCase { "ToAFreeCell", Cells({ { 12, 1001 } }), 12, 7, Cells({ { 7, 1001 } }), false },
        DragCase { "BackIntoItsOwnCell", Cells({ { 12, 1001 } }), 12, 12, Cells({ { 12, 1001 } }), false },
        DragCase {
            "OntoAnEqualUnitMerges", Cells({ { 12, 1002 }, { 11, 1002 } }), 12, 11, Cells({ { 11, 1003 } }), true },
        DragCase { "OntoAHigherGradeGoesBack", Cells({ { 12, 1002 }, { 11, 1003 } }), 12, 11,
            Cells({ { 12, 1002 }, { 11, 1003 } }), false },
        // Sent back, it keeps its cell: the next purchase takes another one.
        DragCase { "SentBackKeepsItsCell", Cells({ { 12, 1002 }, { 11, 1003 } }), 12, 11,
            Cells({ { 12, 1002 }, { 11, 1003 } }), false, Cells({ { 12, 1002 }, { 11, 1003 }, { 13, 1001 } }) },
        DragCase {
            "BeyondTheRightEdgeLandsOnTheEdgeCell", Cells({ { 12, 1001 } }), 12, -2, Cells({ { 14, 1001 } }), false },
        DragCase { "OntoTheOtherKindGoesBack", Cells({ { 2, 2001 }, { 12, 1001 } }), 2, 12,
            Cells({ { 2, 2001 }, { 12, 1001 } }), false },
        // Off the selection surface the unit follows no further: it drops in
        // the cell of the last point where the surface was hit (the front row).
        DragCase { "OffTheGridDropsAtTheLastCellHit", Cells({ { 7, 1001 } }), 7, -1, Cells({ { 12, 1001 } }), false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Prepare, WhileDraggingTheUnitIsLiftedAndTheMarkerShowsItsCell)
{
    WriteSave(Save(3, "1000", Cells({ { 12, 1001 } })));
    Start();
    UnitController* unit = Players()->UnitControllers().at(0);
    const engine::Vector2 from = CellOnScreen(12), to = CellOnScreen(6);
    Frame({ { PointerStep::Move, from }, { PointerStep::Press, from } });
    Frames(3);
    for (int i = 1; i <= 6; ++i)
        Frame({ { PointerStep::Move, from + (to - from) * (static_cast<float>(i) / 6.0f) } });
    Frames(2);
    EXPECT_TRUE(Controller()->IsExistOperation());
    EXPECT_EQ(Controller()->FSMDrag()->ActiveStateName(), "Move");
    EXPECT_GT(unit->model->GetPosition().y, 0.9f); // lifted by dragRaiseHeight
    engine::Node* marker = Controller()->drag.selectArea.Get();
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->ActiveInHierarchy());
    const engine::Vector3 cell = Grid()->GetPos(6);
    EXPECT_EQ(marker->GetPosition(), (engine::Vector3 { cell.x, 0.2f, cell.z }));
    Frame({ { PointerStep::Release, to } });
    Frames(8);
    EXPECT_FALSE(marker->ActiveInHierarchy());
    EXPECT_EQ(Army(), Cells({ { 6, 1001 } }));
}

TEST_F(Prepare, ATapOnAUnitLeavesItInItsCell)
{
    // Press and release before the drag reached its moving step: the unit
    // must not stay stuck to the pointer.
    WriteSave(Save(3, "1000", Cells({ { 12, 1001 } })));
    Start();
    Tap(CellOnScreen(12));
    Frames(5);
    Frame({ { PointerStep::Move, CellOnScreen(6) } });
    Frames(5);
    EXPECT_FALSE(Controller()->IsExistOperation());
    EXPECT_EQ(Controller()->FSMDrag()->ActiveStateName(), "Find");
    EXPECT_EQ(Army(), Cells({ { 12, 1001 } }));
    EXPECT_EQ(SavedArmy(), Army());
}

// A press on the top of a soldier's head (which the camera sees beyond its
// cell) picks that soldier up, not the cell under the pointer.
TEST_F(Prepare, APressOnAUnitsHeadPicksItUp)
{
    WriteSave(Save(3, "1000", Cells({ { 12, 1001 } })));
    Start();
    UnitController* unit = Players()->UnitControllers().at(0);
    const engine::Vector2 head
        = ScreenOf(unit->GetNode()->GetPosition() + engine::Vector3 { 0, unit->UIHeight() * 0.95f, 0 });
    // The pointer's ray meets the ground outside the unit's cell.
    engine::Ray ray = engine::Camera::main()->ScreenPointToRay({ head.x, head.y, 0 });
    ASSERT_LT(ray.direction.y, 0.0f);
    engine::Vector3 ground = ray.GetPoint(-ray.origin.y / ray.direction.y);
    ASSERT_NE(Grid()->GetIdx(ground), 12);
    Drag(head, CellOnScreen(6));
    EXPECT_EQ(Army(), Cells({ { 6, 1001 } }));
}

// The merge moment: the new unit blinks white and its model pops, then
// settles back to its own size.
TEST_F(Prepare, AMergeBlinksAndPopsTheNewUnit)
{
    WriteSave(Save(3, "1000", Cells({ { 12, 1002 }, { 11, 1002 } })));
    Start();
    Drag(CellOnScreen(12), CellOnScreen(11));
    ASSERT_EQ(Army(), Cells({ { 11, 1003 } }));
    UnitController* merged = Players()->UnitControllers().at(0);
    EXPECT_TRUE(merged->IsFlashing());
    Frames(40);
    EXPECT_FALSE(merged->IsPopping());
    ASSERT_NE(merged->model.Get(), nullptr);
    EXPECT_EQ(merged->model->GetLocalScale(), engine::Vector3::One());
}

TEST_F(Prepare, MergingTheHighestGradeGoesBack)
{
    int top = 1001;
    while (ConfigManager::GetArmsConfig(top + 1))
        ++top;
    WriteSave(Save(3, "1000", Cells({ { 12, top }, { 11, top } })));
    Start();
    Drag(CellOnScreen(12), CellOnScreen(11));
    EXPECT_EQ(Army(), Cells({ { 12, top }, { 11, top } }));
}

TEST_F(Prepare, TheUnlockPopupOpensOnlyTheFirstTime)
{
    WriteSave(Save(3, "1000", Cells({ { 12, 1001 }, { 11, 1001 }, { 10, 1001 }, { 13, 1001 } })));
    Start();
    Drag(CellOnScreen(12), CellOnScreen(11));
    UnitUnlockPage* popup = Page<UnitUnlockPage>();
    ASSERT_NE(popup, nullptr);
    engine::Destroy(popup->GetNode()); // as its close button does
    Frames(2);
    Drag(CellOnScreen(10), CellOnScreen(13));
    EXPECT_EQ(Army(), Cells({ { 11, 1002 }, { 13, 1002 } }));
    EXPECT_EQ(Page<UnitUnlockPage>(), nullptr);
}

TEST_F(Prepare, ASecondProcessRebuildsTheSameLevelAndArmy)
{
    WriteSave(Save(3, "100000"));
    Start();
    TapNode(Button("btns/btnMelee"));
    TapNode(Button("btns/btnRemote"));
    Drag(CellOnScreen(12), CellOnScreen(7));
    const std::vector<int> army = Army();
    const std::string gold = PlayerData::gold().ToString();
    Start(); // the same storage, everything reloaded
    EXPECT_EQ(Army(), army);
    EXPECT_EQ(PlayerData::level(), 3);
    EXPECT_EQ(PlayerData::gold().ToString(), gold);
    EXPECT_EQ(Enemies()->UnitControllers().size(), ConfigManager::GetLevelConfig(3).GetUnitConfigs().size());
}

} // namespace
