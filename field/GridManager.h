#pragma once
// A side's placement grid on the ground plane: cell numbers <-> cell
// coordinates <-> world positions, the taken cells, and the fixed fill
// orders by unit kind. The grid is centred on its node's world position;
// cell x runs along world x, cell y along world z, cell (x, y) has number
// x + y * counts.x. Heights are always 0.
//
// The fill orders are written for the player's 5 x 3 grid (15 cells, the
// save's cell count): ranged units fill row 0 first, melee units row 2
// first, each row middle cell first. randomIdxs and blockIdxs are made on
// first read from the counts of that moment and never resized.
#include "economy/ArmType.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <array>
#include <vector>

class GridManager : public engine::Component {
public:
    engine::Vector2Int counts { 1, 1 }; // cells per row (x), rows (y)
    engine::Vector2 size { 1, 1 }; // cell extent along world x and world z
    engine::Color color = engine::Color::Green();

    static constexpr std::array<int, 15> remoteArray { 2, 1, 3, 0, 4, 7, 6, 8, 5, 9, 12, 11, 13, 10, 14 };
    static constexpr std::array<int, 15> meleeArray { 12, 11, 13, 10, 14, 7, 6, 8, 5, 9, 2, 1, 3, 0, 4 };

    int XCount() const { return counts.x; }
    int YCount() const { return counts.y; }
    int CellCount() const { return counts.x * counts.y; }
    std::vector<int>& RandomIdxs();
    std::vector<bool>& BlockIdxs();

    engine::Vector3 GetPos(int x, int y) const;
    engine::Vector3 GetPos(int i) const;
    engine::Vector2Int GetIdxs(engine::Vector3 pos) const;
    engine::Vector2Int GetIdxs(int i) const;
    int GetIdx(int x, int y) const;
    int GetIdx(engine::Vector3 pos) const;
    // Marks the cell holding `pos` taken or free. A position off the grid
    // is logged and ignored.
    void SetBlock(engine::Vector3 pos, bool isBlock);
    // The first free cell in the kind's fill order; none: logs "没有位置了",
    // pos = origin, false.
    bool GetEmptyPosition(engine::Vector3& pos, ArmType type);
    std::vector<engine::Vector3> GetEmptyPositions(ArmType type);
    // A free cell in random order (shuffles RandomIdxs in place).
    bool GetRandomPos(engine::Vector3& pos);

    static void Register();

private:
    const std::array<int, 15>& Order(ArmType type) const;
    std::vector<int> randomIdxs;
    std::vector<bool> blockIdxs;
    bool randomMade = false;
    bool blockMade = false;
};
