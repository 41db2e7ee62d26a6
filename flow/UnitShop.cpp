#include "flow/UnitShop.h"

#include "ads/AdsTools.h"
#include "analytics/AFRecorder.h"
#include "battle/UnitCamp.h"
#include "battle/UnitManager.h"
#include "economy/ArmsConfig.h"
#include "economy/ConfigManager.h"
#include "economy/PlayerData.h"
#include "engine/core/Log.h"
#include "field/GridManager.h"
#include "flow/GameController.h"
#include "ui/framework/BasePage.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

using engine::Ref;
using engine::Vector3;

UnitShop::UnitShop(GameController& owner)
    : game(owner)
{
}

void UnitShop::CreateUnit(bool isAd, ArmType armType)
{
    if (game.IsExistOperation()) {
        engine::Log("当前有拖拽单位");
        return;
    }
    std::vector<Vector3> positions = game.PlayerGrid()->GetEmptyPositions(armType);
    if (positions.empty()) {
        engine::Log("当前没有空余位置");
        return;
    }
    int grade = 1;
    int count = 1;
    if (isAd) {
        const LevelConfig& level = PlayerData::levelConfig();
        grade = level.UnitLevel;
        count = std::min(level.UnitCount, static_cast<int>(positions.size()));
    }
    const int configId = UnitConfigId(armType, grade);
    if (isAd) {
        Ref<GameController> self(&game);
        AdsTools::ShowRewardedVideo([self, armType, count, configId] {
            if (!self)
                return;
            self->GiveFreeBatch(armType, configId, count);
            AFRecorder::I().BuyUnitByReward(PlayerData::level(), configId);
        });
        return;
    }
    PlayerData::DeferredSave once; // the charge and the new unit in one write
    if (armType == ArmType::MeleeArm)
        PlayerData::OnBuyMeleeUnit();
    else
        PlayerData::OnBuyRemoteUnit();
    CreateUnitAndUpdateData(positions[0], configId);
}

void UnitShop::GiveFreeBatch(ArmType armType, int configId, int count)
{
    // The cells are looked up when the video has paid, not at the tap: the
    // army may have changed meanwhile. A cell must be free on the grid and in
    // the saved army: a lifted unit's cell is free on the grid only, and stays
    // its own.
    GridManager* grid = game.PlayerGrid();
    const std::vector<std::optional<PlayerData::BattleUnit>> saved = PlayerData::units();
    std::vector<Vector3> cells;
    for (const Vector3& p : grid->GetEmptyPositions(armType)) {
        const int i = grid->GetIdx(p);
        const bool savedTaken = i >= 0 && i < static_cast<int>(saved.size()) && saved[static_cast<size_t>(i)];
        if (!savedTaken && static_cast<int>(cells.size()) < count)
            cells.push_back(p);
    }
    if (cells.empty())
        engine::Log("当前没有空余位置");
    PlayerData::DeferredSave once; // the whole batch in one write
    if (game.preparePage) {
        for (const Vector3& p : cells)
            CreateUnitAndUpdateData(p, configId);
        return;
    }
    // The video answered after the prepare phase ended: the units on the grid
    // are fighting (or gone), so the batch goes straight into the saved army
    // and stands at the next set-up.
    std::map<int32_t, PlayerData::BattleUnit> army;
    for (size_t i = 0; i < saved.size(); ++i)
        if (saved[i])
            army[static_cast<int32_t>(i)] = *saved[i];
    for (const Vector3& p : cells) {
        army[grid->GetIdx(p)] = PlayerData::BattleUnit { configId };
        grid->SetBlock(p, true);
    }
    PlayerData::OnChangeUnits(army);
}

void UnitShop::CreateUnitAndUpdateData(Vector3 pos, int configId)
{
    const ArmsConfig* config = ConfigManager::GetArmsConfig(configId);
    if (!config) {
        engine::LogError("no unit " + std::to_string(configId) + " in arms.json");
        return;
    }
    game.CreateUnitIn(game.PlayerTeam(), UnitCamp::Player, pos, *config);
    game.PlayerGrid()->SetBlock(pos, true);
    game.UpdatePlayerTeamData();
    game.RefreshPreparePage();
}

void UnitShop::ReceiveGiveUnit()
{
    PlayerData::DeferredSave once; // the units and the gift's mark in one write
    const LevelConfig& levelConfig = PlayerData::levelConfig();
    const ArmsConfig* config = ConfigManager::GetArmsConfig(levelConfig.FreeWarrior);
    if (config) {
        std::vector<Vector3> positions = game.PlayerGrid()->GetEmptyPositions(static_cast<ArmType>(config->Type));
        const int free = static_cast<int>(positions.size());
        const int n = std::min(levelConfig.FreeUnitCount, free);
        engine::Log("获取到:" + std::to_string(n));
        engine::Log("FreeUnitCount:" + std::to_string(levelConfig.FreeUnitCount));
        engine::Log("空余位置:" + std::to_string(free));
        const int id = config->Id;
        for (int k = 0; k < n; ++k)
            CreateUnitAndUpdateData(positions[static_cast<size_t>(k)], id);
        if (free == 0)
            engine::Log("没有位置放置赠送单位");
    } else {
        engine::LogError("level " + std::to_string(levelConfig.Id) + ": FreeWarrior "
            + std::to_string(levelConfig.FreeWarrior) + " is not in arms.json");
    }
    PlayerData::ReceiveGiveUnit();
}

void UnitShop::CreateUnit_Debug(const ArmsConfig& config)
{
    Vector3 pos;
    if (game.PlayerGrid()->GetEmptyPosition(pos, static_cast<ArmType>(config.Type)))
        CreateUnitAndUpdateData(pos, config.Id);
}

void UnitShop::ClearUnit_Debug()
{
    PlayerData::ClearUnit_Debug();
    game.PlayerTeam()->Clear();
    GridManager* grid = game.PlayerGrid();
    auto units = PlayerData::units();
    for (int i = 0; i < PlayerData::MaxCount; ++i) {
        Vector3 pos = grid->GetPos(i);
        const ArmsConfig* config = i < static_cast<int>(units.size()) && units[static_cast<size_t>(i)]
            ? ConfigManager::GetArmsConfig(units[static_cast<size_t>(i)]->id)
            : nullptr;
        if (config) {
            game.CreateUnitIn(game.PlayerTeam(), UnitCamp::Player, pos, *config);
            grid->SetBlock(pos, true);
        } else {
            grid->SetBlock(pos, false);
        }
    }
    game.RefreshPreparePage(); // prices and the battle button follow the army
}
