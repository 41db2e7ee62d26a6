/*
 * Converts between cell numbers, cell coordinates and world positions around the node, and picks
 * free cells in a fixed or shuffled order. The searches read the flags that SetBlock writes, so a
 * cell is taken only once SetBlock has marked it. Both index arrays take their length from
 * `counts` on first use, so `counts` must be final before any call that reaches them.
 */
#include "field/GridManager.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"

#include <numeric>

std::vector<int>& GridManager::RandomIdxs()
{
    // A flag rather than emptiness records that the array was made, so a grid without cells is not
    // rebuilt on each call.
    if (!randomMade) {
        randomMade = true;
        randomIdxs.resize(static_cast<size_t>(std::max(0, CellCount())));
        std::iota(randomIdxs.begin(), randomIdxs.end(), 0);
    }
    return randomIdxs;
}

std::vector<bool>& GridManager::BlockIdxs()
{
    if (!blockMade) {
        blockMade = true;
        blockIdxs.assign(static_cast<size_t>(std::max(0, CellCount())), false);
    }
    return blockIdxs;
}

engine::Vector3 GridManager::GetPos(int x, int y) const
{
    const engine::Vector3 o = GetNode()->GetPosition();
    const float sx = size.x, sz = size.y;
    const float cx = static_cast<float>(counts.x), cy = static_cast<float>(counts.y);
    // Steps back from the centre by half the grid less half a cell, which gives cell centres. With
    // 5 columns of width 1 around x = 0, column 0 lies at -2 and column 4 at 2.
    return { o.x + sx * static_cast<float>(x) - (sx * cx * 0.5f - sx * 0.5f), 0.0f,
        o.z + sz * static_cast<float>(y) - (sz * cy * 0.5f - sz * 0.5f) };
}

engine::Vector3 GridManager::GetPos(int i) const
{
    // counts.x is the divisor here and must not be zero. With 5 columns, number 7 is cell (2, 1).
    return GetPos(i % counts.x, i / counts.x);
}

engine::Vector2Int GridManager::GetIdxs(engine::Vector3 pos) const
{
    const engine::Vector3 o = GetNode()->GetPosition();
    const float sx = size.x, sz = size.y;
    const float cx = static_cast<float>(counts.x), cy = static_cast<float>(counts.y);
    // Shifts the origin to the grid's low edge, then counts in cells: with 5 columns of width 1
    // around 0, x = -2 gives 0.5 and so column 0, x = 2 gives 4.5 and so column 4. Nothing is
    // clamped, so callers must check the range.
    float x = (sx * cx * 0.5f + (pos.x - o.x)) / sx;
    float y = (sz * cy * 0.5f + (pos.z - o.z)) / sz;
    return { static_cast<int>(x), static_cast<int>(y) };
}

engine::Vector2Int GridManager::GetIdxs(int i) const
{
    return { i % counts.x, i / counts.x };
}

int GridManager::GetIdx(int x, int y) const
{
    return x + y * counts.x;
}

int GridManager::GetIdx(engine::Vector3 pos) const
{
    engine::Vector2Int c = GetIdxs(pos);
    return counts.x * c.y + c.x;
}

void GridManager::SetBlock(engine::Vector3 pos, bool isBlock)
{
    engine::Vector2Int c = GetIdxs(pos);
    std::vector<bool>& blocks = BlockIdxs();
    int i = counts.x * c.y + c.x;
    // x needs its own upper test: with 5 columns, (5, 0) would give number 5, which is really cell
    // (0, 1). A y that is too large shows up as a number past the end of the array.
    if (c.x < 0 || c.y < 0 || c.x >= counts.x || i >= static_cast<int>(blocks.size())) {
        engine::LogError("grid '" + GetNode()->GetName() + "': position (" + std::to_string(pos.x) + ", "
            + std::to_string(pos.z) + ") lies off the grid; no cell marked");
        return;
    }
    blocks[static_cast<size_t>(i)] = isBlock;
}

const std::array<int, 15>& GridManager::Order(ArmType type) const
{
    // Any kind other than MeleeArm takes the ranged order.
    return type == ArmType::MeleeArm ? meleeArray : remoteArray;
}

bool GridManager::GetEmptyPosition(engine::Vector3& pos, ArmType type)
{
    std::vector<bool>& blocks = BlockIdxs();
    // The order lists 15 cells; the size test skips numbers a smaller grid lacks, such as 9 to 14
    // on a 3 x 3 grid.
    for (int i : Order(type))
        if (i < static_cast<int>(blocks.size()) && !blocks[static_cast<size_t>(i)]) {
            pos = GetPos(i);
            return true;
        }
    pos = {};
    engine::LogError("没有位置了");
    return false;
}

// Same filter as GetEmptyPosition, but keeps each free cell in fill order. A full grid gives an
// empty list and logs nothing.
std::vector<engine::Vector3> GridManager::GetEmptyPositions(ArmType type)
{
    std::vector<engine::Vector3> out;
    std::vector<bool>& blocks = BlockIdxs();
    for (int i : Order(type))
        if (i < static_cast<int>(blocks.size()) && !blocks[static_cast<size_t>(i)])
            out.push_back(GetPos(i));
    return out;
}

bool GridManager::GetRandomPos(engine::Vector3& pos)
{
    std::vector<int>& order = RandomIdxs();
    std::vector<bool>& blocks = BlockIdxs();
    const int n = static_cast<int>(order.size());
    // Swapping pairs keeps the list a permutation, so the search below still meets each cell once
    // and fails only when none is free. It takes two draws per cell from the shared generator,
    // even on a full grid.
    for (int k = 0; k < n; ++k) {
        int a = engine::Random::Range(0, n), b = engine::Random::Range(0, n);
        std::swap(order[static_cast<size_t>(a)], order[static_cast<size_t>(b)]);
    }
    for (int i : order)
        if (i < static_cast<int>(blocks.size()) && !blocks[static_cast<size_t>(i)]) {
            pos = GetPos(i);
            return true;
        }
    pos = {};
    return false;
}

void GridManager::Register()
{
    engine::RegisterType<GridManager>("GridManager")
        .Field("counts", &GridManager::counts)
        .Field("size", &GridManager::size)
        .Field("color", &GridManager::color);
}
