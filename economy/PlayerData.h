#pragma once
// PlayerData: the player's progress (level, gold, purchase counts, highest
// grades, per-level bonus flags, offline clock, the army on the 15 player
// cells), kept class-wide. Loads "/PlayerData.json" from the private storage
// on first use (or starts a new game), derives prices and rewards as
// BigDecimal, and saves after every change that matters. Nothing is saved
// while a tutorial guide runs, except the claim that wins a guided level: it
// ends that level's guide, so what the player holds then is kept. Main
// thread only.
//
// Save writes atomically (temporary file, flush, rename): a failed or
// interrupted write leaves the previous save intact. A failed write never
// reaches the caller: the operation has completed in memory, the error is
// logged with the path and the reason, the player sees one notice
// (SaveNotice) and the next save writes the whole record again.
//
// Loading reads the save field by field: a field of the wrong kind or out of
// range takes the starting record's value with an error naming the file and
// the field; the sound fields are kept. A save that could not be taken as it
// is (not JSON, or any such field) is first copied to
// "PlayerData.json.broken-<UTC yyyyMMddTHHmmssZ>" beside it (the newest
// BrokenKeepCount copies are kept), and nothing is written over it before
// that copy exists. Time comes from TimeTools (replaceable through
// TimeTool::SetClock).
#include "base/BigDecimal.h"
#include "economy/ArmType.h"
#include "economy/ArmsConfig.h"
#include "economy/LevelConfig.h"
#include "economy/PlayerAnalytics.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class PlayerData {
public:
    // One unit of the saved army: an ArmsConfig id.
    struct BattleUnit {
        int32_t id = 0;
        std::string ToString() const { return "id:" + std::to_string(id) + "\n"; }
        bool operator==(const BattleUnit&) const = default;
    };

    // The saved record; keys of the save file equal the member names, in this order.
    struct GameData {
        int32_t level = 0;
        std::string gold = "1000";
        int32_t remoteCount = 0;
        int32_t meleeCount = 0;
        int32_t remoteMaxId = 0;
        int32_t meleeMaxId = 0;
        int64_t lastLoginTime = 0; // seconds since 1970 UTC
        bool isReceiveFlyDragon = false;
        bool isReceiveGiveUnit = false;
        std::vector<std::optional<BattleUnit>> units; // one entry per cell, none = empty cell
    };

    static constexpr const char* SavePath = "/PlayerData.json";
    static constexpr int32_t OfflineTime = 3600;
    static constexpr int32_t MaxCount = 15;
    // Highest level a save may hold; a win at this level stays there.
    static constexpr int32_t MaxLevel = 1000000;
    // Latest lastLoginTime a save may hold: 9999-12-31 23:59:59 UTC.
    static constexpr int64_t MaxTime = 253402300799;
    // Copies of damaged saves kept beside the save.
    static constexpr int BrokenKeepCount = 5;
    static constexpr const char* BrokenSuffix = ".broken-";
    // Deepest JSON nesting a save may hold (a sound save has 3 levels).
    static constexpr int MaxJsonDepth = 64;

    // --- hooks installed by other parts (tests install their own) ---
    // Analytics sink; null means the default recorder forwarding.
    static void SetAnalytics(PlayerAnalytics* analytics);

    // --- properties ---
    static BigDecimal gold();
    static void SetGold(const BigDecimal& value); // negative -> error, 0; fraction dropped
    static int32_t level();
    static void SetLevel(int32_t value); // reloads the level, clears both bonus flags; no save
    static int32_t remoteCount();
    static void SetRemoteCount(int32_t value);
    static int32_t meleeCount();
    static void SetMeleeCount(int32_t value);
    static int32_t remoteMaxId();
    static void SetRemoteMaxId(int32_t value);
    static int32_t meleeMaxId();
    static void SetMeleeMaxId(int32_t value);
    static bool IsReceiveFlyDragon();
    static void SetIsReceiveFlyDragon(bool value);
    static bool IsReceiveGiveUnit();
    static void SetIsReceiveGiveUnit(bool value);
    // Prices of the next unit of a kind, in whole gold: (160 + 128 x purchases
    // beyond the level's free ones) x CostFactor rounded up; 0 while free
    // purchases are left or the army is empty; 2 during a guide.
    static BigDecimal remotePrice();
    static BigDecimal meleePrice();
    static BigDecimal levelReward();
    static BigDecimal FlyDragonReward();
    static std::vector<std::optional<BattleUnit>> units();
    static const LevelConfig& levelConfig();
    static void SetLevelConfig(const LevelConfig& config);
    static const BigDecimal& levelSumHp();
    static void SetLevelSumHp(const BigDecimal& value);
    static const GameData& gameData();

    // --- operations ---
    static void InitConfig();
    static GameData GetInitData();
    static void Save();
    static BigDecimal GetCurReward(const BigDecimal& damageProportion);
    static BigDecimal GetRewardByDamage(const BigDecimal& damage);
    static BigDecimal OnCompleteBattle(const BigDecimal& damageProportion, const BigDecimal& multiple);
    static void OnBuyRemoteUnit();
    static void OnBuyMeleeUnit();
    static void OnChangeUnits(const std::map<int32_t, BattleUnit>& unitDict);
    static bool IsExistOfflineReward();
    static void ReceiveOfflineReward(int32_t factor);
    static bool IsExistFlyDragonReward();
    static void ReceiveFlyDragonReward(); // pays nothing once the bonus was taken on this level
    static void ReceiveGiveUnit();
    static bool IsUnlockNewUnit(const ArmsConfig& config);
    static bool IsUnitLimit();
    static std::string GetFormationString();
    static void AddGold_Debug(const BigDecimal& value);
    static void ChangeLevel_Debug(int32_t value);
    static void ClearGold_Debug();
    static void ClearUnit_Debug();

    // Within the outermost live DeferredSave, Save() only notes that a write
    // is due; the scope's end writes once. An operation that changes several
    // things (a purchase: gold, count and army; a gift: units and its mark)
    // so reaches the disk whole or not at all, never half (a kill between two
    // writes would lose the gold or hand the gift out twice).
    class DeferredSave {
    public:
        DeferredSave();
        ~DeferredSave();
        DeferredSave(const DeferredSave&) = delete;
        DeferredSave& operator=(const DeferredSave&) = delete;
    };

    // --- save file form ---
    static std::string ToJson(const GameData& data);
    // Parses a save text field by field. Returns none for "null"; throws
    // std::runtime_error (with the reason) for text that is not JSON, not an
    // object or nested deeper than MaxJsonDepth. A field that cannot be taken
    // as it is gets the starting record's value (units: the cell is emptied,
    // a wrong number of cells is cut to or padded to MaxCount) and adds one
    // line naming the field to `problems`. Unit numbers are checked against
    // the arms table when it is available.
    static std::optional<GameData> FromJson(const std::string& text, std::vector<std::string>* problems = nullptr);
    static std::string SaveFilePath();

    // Forgets the loaded record; the next use loads the save again (tests).
    static void Unload();

private:
    static void EnsureLoaded();
    // GuideState::Running(): the controller's guide flag.
    static bool IsGuide();
    // Writes the record whatever the guide flag says (Save skips while a guide runs).
    static void Write();
    static int64_t Now();
    static void TakeFutureLoginAsNow();
    static BigDecimal Price(int32_t count, int32_t freeCount);
    static void BuyUnit(ArmType kind);
};
