#include "economy/PlayerData.h"

#include "economy/ConfigManager.h"
#include "economy/core/TimeTool.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <limits>

namespace {

struct PlayerState {
    bool loaded = false;
    PlayerData::GameData data;
    LevelConfig levelConfig;
    BigDecimal levelSumHp = BigDecimal("0");
    PlayerAnalytics* analytics = nullptr;
};

PlayerState& PlayerStateRef()
{
    static PlayerState state;
    return state;
}

PlayerAnalytics& Analytics()
{
    static PlayerAnalytics recorder;
    PlayerState& s = PlayerStateRef();
    return s.analytics ? *s.analytics : recorder;
}

bool IsNumberText(const std::string& text)
{
    if (text.empty())
        return false;
    int sign, lint, ldot, lfrac, lscale;
    return BigDecimal::parse_number(text, sign, lint, ldot, lfrac, lscale) >= 0;
}

bool IsBelowZero(const BigDecimal& v) { return BigDecimal::CompareTo(v.value, "0") < 0; }

[[noreturn]] void Bad(const std::string& key, const nlohmann::json& v, const char* expected)
{
    throw std::runtime_error("key \"" + key + "\" holds " + v.dump() + ", expected " + expected);
}

template <class Int>
void ReadInt(const nlohmann::json& obj, const char* key, Int& out)
{
    auto it = obj.find(key);
    if (it == obj.end())
        return;
    const nlohmann::json& v = *it;
    long double value = 0;
    if (v.is_number_integer())
        value = static_cast<long double>(v.get<long long>());
    else if (v.is_number_unsigned())
        value = static_cast<long double>(v.get<unsigned long long>());
    else if (v.is_number_float() && v.get<double>() == static_cast<double>(static_cast<long long>(v.get<double>())))
        value = v.get<double>();
    else
        Bad(key, v, "a whole number");
    if (value < static_cast<long double>(std::numeric_limits<Int>::min()) ||
        value > static_cast<long double>(std::numeric_limits<Int>::max()))
        Bad(key, v, "a number in range");
    out = static_cast<Int>(value);
}

void ReadBool(const nlohmann::json& obj, const char* key, bool& out)
{
    auto it = obj.find(key);
    if (it == obj.end())
        return;
    if (!it->is_boolean())
        Bad(key, *it, "true or false");
    out = it->get<bool>();
}

} // namespace

// ---------------------------------------------------------------- save form

std::string PlayerData::ToJson(const GameData& d)
{
    nlohmann::ordered_json j;
    j["level"] = d.level;
    j["gold"] = d.gold;
    j["remoteCount"] = d.remoteCount;
    j["meleeCount"] = d.meleeCount;
    j["remoteMaxId"] = d.remoteMaxId;
    j["meleeMaxId"] = d.meleeMaxId;
    j["lastLoginTime"] = d.lastLoginTime;
    j["isReceiveFlyDragon"] = d.isReceiveFlyDragon;
    j["isReceiveGiveUnit"] = d.isReceiveGiveUnit;
    nlohmann::ordered_json units = nlohmann::ordered_json::array();
    for (const auto& unit : d.units) {
        if (unit) {
            nlohmann::ordered_json u;
            u["id"] = unit->id;
            units.push_back(std::move(u));
        } else {
            units.push_back(nullptr);
        }
    }
    j["units"] = std::move(units);
    return j.dump();
}

std::optional<PlayerData::GameData> PlayerData::FromJson(const std::string& text)
{
    nlohmann::json j = nlohmann::json::parse(text); // throws on bad JSON
    if (j.is_null())
        return std::nullopt;
    if (!j.is_object())
        throw std::runtime_error(std::string("the save is a JSON ") + j.type_name() + ", not an object");
    GameData d;
    ReadInt(j, "level", d.level);
    if (auto it = j.find("gold"); it != j.end()) {
        std::string gold = it->is_string() ? it->get<std::string>() : it->is_number() ? it->dump() : std::string();
        if (IsNumberText(gold)) {
            d.gold = gold;
        } else {
            // A damaged gold value must not poison every price comparison.
            engine::LogError("Save file '" + SaveFilePath() + "': key \"gold\" holds " + it->dump() +
                ", which is not a number; gold is set to 0");
            d.gold = "0";
        }
    }
    ReadInt(j, "remoteCount", d.remoteCount);
    ReadInt(j, "meleeCount", d.meleeCount);
    ReadInt(j, "remoteMaxId", d.remoteMaxId);
    ReadInt(j, "meleeMaxId", d.meleeMaxId);
    ReadInt(j, "lastLoginTime", d.lastLoginTime);
    ReadBool(j, "isReceiveFlyDragon", d.isReceiveFlyDragon);
    ReadBool(j, "isReceiveGiveUnit", d.isReceiveGiveUnit);
    if (auto it = j.find("units"); it != j.end() && !it->is_null()) {
        if (!it->is_array())
            Bad("units", *it, "an array");
        for (const nlohmann::json& cell : *it) {
            if (cell.is_null()) {
                d.units.emplace_back();
            } else if (cell.is_object()) {
                BattleUnit unit;
                ReadInt(cell, "id", unit.id);
                d.units.emplace_back(unit);
            } else {
                Bad("units", cell, "null or an object");
            }
        }
    }
    return d;
}

std::string PlayerData::SaveFilePath() { return engine::PersistentDataPath() + SavePath; }

// ---------------------------------------------------------------- lifecycle

void PlayerData::Unload()
{
    PlayerAnalytics* analytics = PlayerStateRef().analytics;
    PlayerStateRef() = PlayerState{};
    PlayerStateRef().analytics = analytics;
}

void PlayerData::SetAnalytics(PlayerAnalytics* analytics) { PlayerStateRef().analytics = analytics; }

void PlayerData::EnsureLoaded()
{
    PlayerState& s = PlayerStateRef();
    if (s.loaded)
        return;
    s.loaded = true;
    std::string path = SaveFilePath();
    std::optional<GameData> record;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        try {
            std::string text;
            if (!engine::ReadFile(path, text))
                throw std::runtime_error("cannot read '" + path + "'");
            record = FromJson(text);
        } catch (const std::exception& e) {
            engine::LogError(std::string("解析玩家数据错误,重置玩家数据：") + e.what());
            record.reset();
        }
    }
    if (!record || record->units.size() != static_cast<size_t>(MaxCount)) {
        record = GetInitData();
        record->lastLoginTime = Now();
    }
    s.data = std::move(*record);
    InitConfig();
}

bool PlayerData::IsGuide() { return guideProvider && guideProvider(); }

int64_t PlayerData::Now() { return TimeTools::GetCurTimeStamp(); }

PlayerData::GameData PlayerData::GetInitData()
{
    GameData d;
    d.level = 1;
    d.gold = "0";
    d.remoteMaxId = 2001;
    d.meleeMaxId = 1001;
    d.lastLoginTime = Now();
    d.units.assign(MaxCount, std::nullopt);
    d.units[2] = BattleUnit{1001};
    return d;
}

void PlayerData::InitConfig()
{
    EnsureLoaded();
    PlayerState& s = PlayerStateRef();
    s.levelConfig = ConfigManager::GetLevelConfig(s.data.level);
    engine::Log("InitLevelConfig:" + std::to_string(s.levelConfig.Id));
    std::string sum = "0";
    for (const LevelConfig::UnitConfig& entry : s.levelConfig.GetUnitConfigs()) {
        const ArmsConfig* arms = ConfigManager::GetArmsConfig(entry.Id);
        if (!arms) {
            engine::LogError("Level " + std::to_string(s.levelConfig.Id) + ": enemy unit id " +
                std::to_string(entry.Id) + " has no record in arms.json; it counts no hit points");
            continue;
        }
        sum = BigDecimal::Add(sum, std::to_string(arms->Hp));
    }
    s.levelSumHp = BigDecimal(sum);
}

void PlayerData::Save()
{
    EnsureLoaded();
    if (IsGuide())
        return;
    std::string path = SaveFilePath();
    std::string error;
    if (!engine::WriteFileAtomic(path, ToJson(PlayerStateRef().data), &error)) {
        engine::LogError("Save file cannot be written, the previous save is kept: " + error);
        throw SaveFileError(error);
    }
}

// ---------------------------------------------------------------- properties

BigDecimal PlayerData::gold()
{
    EnsureLoaded();
    return BigDecimal(PlayerStateRef().data.gold).GetIntPart();
}

void PlayerData::SetGold(const BigDecimal& value)
{
    EnsureLoaded();
    if (IsBelowZero(value)) {
        engine::LogError("金币异常:" + value.value);
        PlayerStateRef().data.gold = "0";
        return;
    }
    PlayerStateRef().data.gold = value.getIntPart();
}

int32_t PlayerData::level()
{
    EnsureLoaded();
    return PlayerStateRef().data.level;
}

void PlayerData::SetLevel(int32_t value)
{
    EnsureLoaded();
    PlayerStateRef().data.level = value;
    InitConfig();
    PlayerStateRef().data.isReceiveFlyDragon = false;
    PlayerStateRef().data.isReceiveGiveUnit = false;
}

#define MF_PLAYER_MEMBER(Type, Getter, Setter, member)                                                        \
    Type PlayerData::Getter()                                                                                  \
    {                                                                                                          \
        EnsureLoaded();                                                                                        \
        return PlayerStateRef().data.member;                                                                            \
    }                                                                                                          \
    void PlayerData::Setter(Type value)                                                                        \
    {                                                                                                          \
        EnsureLoaded();                                                                                        \
        PlayerStateRef().data.member = value;                                                                           \
    }
MF_PLAYER_MEMBER(int32_t, remoteCount, SetRemoteCount, remoteCount)
MF_PLAYER_MEMBER(int32_t, meleeCount, SetMeleeCount, meleeCount)
MF_PLAYER_MEMBER(int32_t, remoteMaxId, SetRemoteMaxId, remoteMaxId)
MF_PLAYER_MEMBER(int32_t, meleeMaxId, SetMeleeMaxId, meleeMaxId)
MF_PLAYER_MEMBER(bool, IsReceiveFlyDragon, SetIsReceiveFlyDragon, isReceiveFlyDragon)
MF_PLAYER_MEMBER(bool, IsReceiveGiveUnit, SetIsReceiveGiveUnit, isReceiveGiveUnit)
#undef MF_PLAYER_MEMBER

BigDecimal PlayerData::Price(int32_t count, int32_t freeCount)
{
    if (IsGuide())
        return BigDecimal("2");
    if (count < freeCount)
        return BigDecimal("0");
    int64_t base = 160 + 128 * (int64_t(count) - int64_t(freeCount));
    return BigDecimal::Multiply(std::to_string(base), PlayerStateRef().levelConfig.CostFactor);
}

BigDecimal PlayerData::remotePrice()
{
    EnsureLoaded();
    return Price(PlayerStateRef().data.remoteCount, PlayerStateRef().levelConfig.RemoteFreeCount);
}

BigDecimal PlayerData::meleePrice()
{
    EnsureLoaded();
    return Price(PlayerStateRef().data.meleeCount, PlayerStateRef().levelConfig.MeleeFreeCount);
}

BigDecimal PlayerData::levelReward()
{
    EnsureLoaded();
    return PlayerStateRef().levelConfig.GetReward();
}

BigDecimal PlayerData::FlyDragonReward()
{
    BigDecimal remote = remotePrice();
    BigDecimal melee = meleePrice();
    return remote >= melee ? remote : melee;
}

std::vector<std::optional<PlayerData::BattleUnit>> PlayerData::units()
{
    EnsureLoaded();
    return PlayerStateRef().data.units;
}

const LevelConfig& PlayerData::levelConfig()
{
    EnsureLoaded();
    return PlayerStateRef().levelConfig;
}

void PlayerData::SetLevelConfig(const LevelConfig& config)
{
    EnsureLoaded();
    PlayerStateRef().levelConfig = config;
}

const BigDecimal& PlayerData::levelSumHp()
{
    EnsureLoaded();
    return PlayerStateRef().levelSumHp;
}

void PlayerData::SetLevelSumHp(const BigDecimal& value)
{
    EnsureLoaded();
    PlayerStateRef().levelSumHp = value;
}

const PlayerData::GameData& PlayerData::gameData()
{
    EnsureLoaded();
    return PlayerStateRef().data;
}

// ---------------------------------------------------------------- operations

BigDecimal PlayerData::GetCurReward(const BigDecimal& damageProportion)
{
    return BigDecimal::Multiply(damageProportion.value, levelReward().value);
}

BigDecimal PlayerData::GetRewardByDamage(const BigDecimal& damage)
{
    const BigDecimal& sum = levelSumHp();
    // A level without enemies has nothing to share out (and no divisor).
    if (BigDecimal::CompareTo(sum.value, "0") == 0)
        return BigDecimal("0");
    std::string share = BigDecimal::Divide(damage.value, sum.value, 100);
    return BigDecimal::Multiply(share, levelReward().value);
}

BigDecimal PlayerData::OnCompleteBattle(const BigDecimal& damageProportion, const BigDecimal& multiple)
{
    int32_t levelBefore = level();
    std::string before = gold().value;
    BigDecimal reward = BigDecimal::Multiply(GetCurReward(damageProportion).value, multiple.value);
    SetGold(BigDecimal::Add(gold().value, reward.value));
    bool isWin = BigDecimal::CompareTo(damageProportion.value, "1") >= 0;
    if (isWin) {
        SetLevel(levelBefore + 1);
        Analytics().Level(level());
        Analytics().Level_N(level());
    }
    // The multiple is a whole number; a fraction is cut for the report.
    int32_t multipleInt = 0;
    try {
        multipleInt = BigDecimal(multiple.getIntPart()).toInt();
    } catch (const std::exception& e) {
        engine::LogError("Battle reward multiple '" + multiple.value + "' is not a whole number: " + e.what());
    }
    Analytics().SummaryReward(levelBefore, isWin, multipleInt, before, gold().value);
    Save();
    return reward;
}

void PlayerData::BuyUnit(int32_t unitType)
{
    EnsureLoaded();
    bool remote = unitType == 2;
    std::string before = gold().value;
    BigDecimal price = remote ? remotePrice() : meleePrice();
    if (gold() < price) {
        engine::LogError("异常购买");
        SetGold(BigDecimal("0"));
    } else {
        SetGold(BigDecimal::Subtract(gold().value, price.value));
    }
    Analytics().BuyUnitByGold(level(), unitType, before, gold().value, price.value);
    if (!IsGuide()) {
        int32_t& count = remote ? PlayerStateRef().data.remoteCount : PlayerStateRef().data.meleeCount;
        ++count;
    }
    Save();
}

void PlayerData::OnBuyRemoteUnit() { BuyUnit(2); }
void PlayerData::OnBuyMeleeUnit() { BuyUnit(1); }

void PlayerData::OnChangeUnits(const std::map<int32_t, BattleUnit>& unitDict)
{
    EnsureLoaded();
    auto& cells = PlayerStateRef().data.units;
    cells.assign(MaxCount, std::nullopt);
    for (int32_t i = 0; i < MaxCount; ++i)
        if (auto it = unitDict.find(i); it != unitDict.end())
            cells[size_t(i)] = it->second;
    Save();
}

bool PlayerData::IsExistOfflineReward()
{
    EnsureLoaded();
    if (IsGuide())
        return false;
    return Now() - PlayerStateRef().data.lastLoginTime >= OfflineTime;
}

void PlayerData::ReceiveOfflineReward(int32_t factor)
{
    std::string before = gold().value;
    BigDecimal pay = BigDecimal::Multiply(levelReward().value, std::to_string(factor));
    SetGold(BigDecimal::Add(gold().value, pay.value));
    Analytics().OfflineReward(factor, before, gold().value);
    PlayerStateRef().data.lastLoginTime = Now();
    Save();
}

bool PlayerData::IsExistFlyDragonReward()
{
    EnsureLoaded();
    if (IsGuide() || PlayerStateRef().data.isReceiveFlyDragon)
        return false;
    BigDecimal g = gold();
    return g < remotePrice() && g < meleePrice();
}

void PlayerData::ReceiveFlyDragonReward()
{
    SetGold(BigDecimal::Add(gold().value, FlyDragonReward().value));
    PlayerStateRef().data.isReceiveFlyDragon = true;
    Save();
}

void PlayerData::ReceiveGiveUnit()
{
    EnsureLoaded();
    PlayerStateRef().data.isReceiveGiveUnit = true;
    Save();
}

bool PlayerData::IsUnlockNewUnit(const ArmsConfig& config)
{
    EnsureLoaded();
    int32_t* maxId = config.Type == 2 ? &PlayerStateRef().data.remoteMaxId
        : config.Type == 1            ? &PlayerStateRef().data.meleeMaxId
                                      : nullptr;
    if (!maxId || *maxId >= config.Id)
        return false;
    *maxId = config.Id;
    return true;
}

bool PlayerData::IsUnitLimit()
{
    EnsureLoaded();
    for (const auto& cell : PlayerStateRef().data.units)
        if (!cell)
            return false;
    return true;
}

std::string PlayerData::GetFormationString()
{
    EnsureLoaded();
    std::string text;
    const auto& cells = PlayerStateRef().data.units;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i)
            text += '|';
        text += std::to_string(cells[i] ? cells[i]->id : 0);
    }
    return text;
}

void PlayerData::AddGold_Debug(const BigDecimal& value)
{
    // Typed text: a non-number would zero the gold through the arithmetic.
    if (!IsNumberText(value.value)) {
        engine::LogError("Debug gold '" + value.value + "' is not a number; gold unchanged");
        return;
    }
    SetGold(BigDecimal::Add(gold().value, value.value));
}

void PlayerData::ChangeLevel_Debug(int32_t value) { SetLevel(value); }

void PlayerData::ClearGold_Debug() { SetGold(BigDecimal("0")); }

void PlayerData::ClearUnit_Debug()
{
    EnsureLoaded();
    PlayerStateRef().data.units.assign(MaxCount, std::nullopt);
}
