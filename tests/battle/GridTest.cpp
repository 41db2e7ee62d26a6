// The placement grid: positions, cells, fill orders, blocks; the sides.
#include "BattleTestSupport.h"
#include "battle/BattleTypes.h"
#include "battle/Sides.h"
#include "engine/core/World.h"
#include "field/GridManager.h"

// Runs a GridManager alone in an empty world, without a battle scene. Its 5 columns and 3 rows are
// centred on the node, so cell (0, 0) lies at (-2, 0, -1), and a cell's number is row * 5 +
// column.
class Grid : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::SetLogToStderr(false);
        grid = world.CreateNode("Grid")->AddComponent<GridManager>();
        grid->counts = { 5, 3 };
    }
    engine::World world;
    GridManager* grid = nullptr;
};

TEST_F(Grid, PositionsAndCells)
{
    EXPECT_EQ(grid->GetPos(0, 0), (engine::Vector3 { -2, 0, -1 }));
    EXPECT_EQ(grid->GetPos(4, 2), (engine::Vector3 { 2, 0, 1 }));
    // Number 7 is row 1, column 2, the middle of the grid.
    EXPECT_EQ(grid->GetPos(7), (engine::Vector3 { 0, 0, 0 }));
    // Half the grid's size is added before the cut to whole cells: x = 1.9 gives 4.4 and column 4,
    // z = 0.9 gives 2.4 and row 2, so the number is 2 * 5 + 4 = 14. x = -2.9 gives -0.4, which is
    // cut to 0.
    struct Case {
        engine::Vector3 pos;
        engine::Vector2Int cell;
        int index;
    } cases[] = {
        { { -2.4f, 5, -1.2f }, { 0, 0 }, 0 }, { { 1.9f, 0, 0.9f }, { 4, 2 }, 14 }, { { 0, 0, 0 }, { 2, 1 }, 7 },
        { { -2.9f, 0, -1.9f }, { 0, 0 }, 0 }, // less than a cell beyond the edge truncates to 0
    };
    for (auto& c : cases) {
        EXPECT_EQ(grid->GetIdxs(c.pos), c.cell);
        EXPECT_EQ(grid->GetIdx(c.pos), c.index);
    }
    EXPECT_EQ(grid->GetIdxs(13), (engine::Vector2Int { 3, 2 }));
    EXPECT_EQ(grid->GetIdx(3, 2), 13);
    grid->GetNode()->SetPosition({ 10, 3, -4 }); // height of the node plays no part
    EXPECT_EQ(grid->GetPos(7), (engine::Vector3 { 10, 0, -4 }));
}

// Ranged units start in the middle of row 0, melee units in the middle of row 2. With 12 and 11
// taken melee goes to 13; once 11 is free again it comes before 13.
TEST_F(Grid, FillOrders)
{
    engine::Vector3 pos;
    ASSERT_TRUE(grid->GetEmptyPosition(pos, ArmType::RemoteArm));
    EXPECT_EQ(pos, grid->GetPos(2));
    ASSERT_TRUE(grid->GetEmptyPosition(pos, ArmType::MeleeArm));
    EXPECT_EQ(pos, grid->GetPos(12));
    grid->SetBlock(grid->GetPos(12), true);
    grid->SetBlock(grid->GetPos(11), true);
    ASSERT_TRUE(grid->GetEmptyPosition(pos, ArmType::MeleeArm));
    EXPECT_EQ(pos, grid->GetPos(13));
    grid->SetBlock(grid->GetPos(11), false);
    EXPECT_EQ(grid->GetEmptyPositions(ArmType::MeleeArm).front(), grid->GetPos(11));
}

TEST_F(Grid, EmptyPositionsOfANearlyFullAndAFullGrid)
{
    for (int i = 0; i <= 13; ++i)
        grid->SetBlock(grid->GetPos(i), true);
    auto left = grid->GetEmptyPositions(ArmType::MeleeArm);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], grid->GetPos(14));
    grid->SetBlock(grid->GetPos(14), true);
    EXPECT_TRUE(grid->GetEmptyPositions(ArmType::RemoteArm).empty());
    engine::LogCapture logs;
    // Starts away from zero, so the check below shows that a failed search resets the position.
    engine::Vector3 pos { 5, 5, 5 };
    EXPECT_FALSE(grid->GetEmptyPosition(pos, ArmType::RemoteArm));
    EXPECT_EQ(pos, engine::Vector3 {});
    EXPECT_TRUE(logs.Contains("没有位置了"));
    EXPECT_FALSE(grid->GetRandomPos(pos));
}

TEST_F(Grid, OffGridBlocksAreIgnored)
{
    engine::LogCapture logs;
    // One point beyond each end of the grid. Neither may mark a cell, and each logs its own
    // message.
    grid->SetBlock({ 40, 0, 40 }, true);
    grid->SetBlock({ -40, 0, -40 }, true);
    for (bool b : grid->BlockIdxs())
        EXPECT_FALSE(b);
    EXPECT_EQ(logs.Count("lies off the grid"), 2);
}

TEST_F(Grid, JustPastTheRightEdgeBlocksNoCellOfTheNextRow)
{
    // Row 0's right edge is x = 2.5: a point just beyond it has cell x = 5,
    // whose number would be that of cell (0, 1).
    engine::LogCapture logs;
    grid->SetBlock({ 2.6f, 0, -1 }, true);
    grid->SetBlock({ 2.6f, 0, 1 }, true); // past the last row's right edge: beyond every cell
    for (bool b : grid->BlockIdxs())
        EXPECT_FALSE(b);
    EXPECT_EQ(logs.Count("lies off the grid"), 2);
    // 2.4 + 2.5 is 4.9, cut to column 4, the last of row 0.
    grid->SetBlock({ 2.4f, 0, -1 }, true); // still inside: cell 4
    EXPECT_TRUE(grid->BlockIdxs()[4]);
    EXPECT_FALSE(grid->BlockIdxs()[5]);
}

TEST_F(Grid, RandomPosFindsTheOnlyFreeCell)
{
    // With 14 cells blocked, a random choice succeeds surely only if it goes on until it meets
    // cell 9.
    for (int i = 0; i < 15; ++i)
        if (i != 9)
            grid->SetBlock(grid->GetPos(i), true);
    engine::Vector3 pos;
    ASSERT_TRUE(grid->GetRandomPos(pos));
    EXPECT_EQ(pos, grid->GetPos(9));
    // The random order holds all 15 cells, the blocked ones too.
    EXPECT_EQ(grid->RandomIdxs().size(), 15u);
}

TEST_F(BattleFixture, UnitInACellFollowsItsCurrentPosition)
{
    Prepare("0|0|1001|0|0|0|0|0|0|0|0|0|2001", "");
    PlayerManager* side = PlayerManager::I();
    UnitController* u = side->GetUnitController(2);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(side->GetUnitController(12), Player(1));
    EXPECT_EQ(side->GetUnitController(5), nullptr);
    u->GetNode()->SetPosition(side->Grid()->GetPos(6)); // lifted and moved by a drag
    EXPECT_EQ(side->GetUnitController(2), nullptr);
    EXPECT_EQ(side->GetUnitController(6), u);
    // The block mark stays on cell 2: moving the node changes which cell the unit is found in, but
    // not the marks.
    EXPECT_TRUE(side->Grid()->BlockIdxs()[2]);
    // The selectLayer constant must match the number the engine gives the layer of that name.
    EXPECT_EQ(engine::World::NameToLayer("Select"), selectLayer);
}
