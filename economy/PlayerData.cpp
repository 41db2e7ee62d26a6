/*
 * Holds the player's progress in one process-wide PlayerState and keeps it in step with a JSON
 * save file. On first use EnsureLoaded reads the file, replaces unusable fields, sets damaged text
 * aside and lets InitConfig derive the level record and its enemy hit points. Battles, purchases
 * and rewards change that state in memory, report to the analytics object and then ask for a save.
 * Save holds the write back during a DeferredSave or the guide, while Write stores a pending
 * damaged copy before it replaces the file. The plain setters change memory only.
 */
#include "economy/PlayerData.h"

#include "base/GuideState.h"
#include "base/SaveNotice.h"
#include "base/TimeTool.h"
#include "economy/ArmType.h"
#include "economy/ConfigManager.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

// The one in-memory record. levelConfig and levelSumHp are derived from data.level by InitConfig,
// so a level change has to go through SetLevel to keep them matching. analytics is borrowed, not
// owned; null selects the default recorder.
struct PlayerState {
    bool loaded = false;
    PlayerData::GameData data;
    LevelConfig levelConfig;
    BigDecimal levelSumHp = BigDecimal("0");
    PlayerAnalytics* analytics = nullptr;
    // A damaged save that must be copied aside before the first write.
    bool asidePending = false;
    bool asideByMove = false; // the text could not be read: move the file instead
    // The damaged bytes as they were read, held only while asidePending is set.
    std::string asideText;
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
    // A negative result counts as "not a number"; the five outputs are needed for the call and
    // then dropped.
    return BigDecimal::parse_number(text, sign, lint, ldot, lfrac, lscale) >= 0;
}

bool IsBelowZero(const BigDecimal& v)
{
    return BigDecimal::CompareTo(v.value, "0") < 0;
}

// Whole gold at or above a price that is not negative: a fraction counts as one more gold.
BigDecimal CeilWhole(const BigDecimal& price)
{
    // GetIntPart cuts the fraction, so 160 compares equal and stays, while 160.5 is cut to 160,
    // found smaller than the price and raised to 161.
    BigDecimal whole = price.GetIntPart();
    if (BigDecimal::CompareTo(whole.value, price.value) < 0)
        whole = BigDecimal(BigDecimal::Add(whole.value, "1"));
    return whole;
}

// A short form of a value for messages.
std::string SaveExcerpt(const nlohmann::json& v)
{
    return engine::JsonExcerpt(v, 40);
}

// Reads one field after another; each field that is not taken as it is adds
// a line to `problems`.
class SaveFieldReader {
public:
    // Keeps references to both arguments: the parsed document and the problem list must outlive
    // the reader.
    SaveFieldReader(const nlohmann::json& object, std::vector<std::string>& problems)
        : obj(object)
        , out(problems)
    {
    }

    // Builds a line such as: key "level" holds 0, out of range; 1 is used. EnsureLoaded treats a
    // single line as damage and keeps a copy of the file, so add one only when the stored value
    // was not taken as it stands.
    void Problem(const std::string& key, const std::string& what, const std::string& used)
    {
        out.push_back("key \"" + key + "\" " + what + "; " + used);
    }

    // A whole number within [lo, hi] (a float with no fraction counts).
    // Missing: `value` keeps the new record's value, which must be in range too.
    template <class IntType>
    void Number(const char* key, IntType& value, long double lo, long double hi, IntType fallback)
    {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (value < lo || value > hi) {
                Problem(key, "is missing", std::to_string(fallback) + " is used");
                value = fallback;
            }
            return;
        }
        long double v = 0;
        if (!WholeNumber(*it, v)) {
            Problem(
                key, "holds " + SaveExcerpt(*it) + ", expected a whole number", std::to_string(fallback) + " is used");
            value = fallback;
        } else if (v < lo || v > hi) {
            Problem(key, "holds " + SaveExcerpt(*it) + ", out of range", std::to_string(fallback) + " is used");
            value = fallback;
        } else {
            // The range test has to come first: converting a floating value that does not fit the
            // integer type is undefined behaviour.
            value = static_cast<IntType>(v);
        }
    }

    void Bool(const char* key, bool& value)
    {
        // A missing flag keeps its default without a report, so a save that lacks it does not
        // count as damaged.
        auto it = obj.find(key);
        if (it == obj.end())
            return;
        if (it->is_boolean()) {
            value = it->get<bool>();
        } else {
            Problem(key, "holds " + SaveExcerpt(*it) + ", expected true or false", "false is used");
            value = false;
        }
    }

    // Gold: the text of a whole number >= 0. A whole JSON number is read as
    // its text, a fraction is cut, anything else is 0.
    void Gold(std::string& value)
    {
        auto it = obj.find("gold");
        if (it == obj.end())
            return;
        // A JSON float leaves this text empty and ends as 0: the number 12.5 gives 0, while the
        // string "12.5" is cut to 12.
        std::string text;
        if (it->is_string())
            text = it->get<std::string>();
        else if (it->is_number_integer() || it->is_number_unsigned())
            text = it->dump();
        // The order matters: IsNumberText turns empty text away before front() looks at it.
        if (!IsNumberText(text) || text.front() == '+') {
            Problem("gold", "holds " + SaveExcerpt(*it) + ", expected the text of a whole number", "0 is used");
            value = "0";
            return;
        }
        BigDecimal gold(text);
        if (IsBelowZero(gold)) {
            Problem("gold", "holds " + SaveExcerpt(*it) + ", below 0", "0 is used");
            value = "0";
            return;
        }
        std::string whole = gold.getIntPart();
        // A value that had to be changed is reported even though it is usable: the JSON number 50
        // is taken as "50" but adds a line, because ToJson writes gold as text.
        if (!it->is_string() || whole != text)
            Problem("gold", "holds " + SaveExcerpt(*it) + ", expected the text of a whole number",
                "\"" + whole + "\" is used");
        value = whole;
    }

    // The army: MaxCount cells, null or {"id": a known unit number}.
    void Units(std::vector<std::optional<PlayerData::BattleUnit>>& cells,
        const std::vector<std::optional<PlayerData::BattleUnit>>& starting)
    {
        auto it = obj.find("units");
        // Unlike missing gold or a missing flag, a missing army is reported, so such a save is
        // kept aside before it is rewritten.
        if (it == obj.end() || it->is_null() || !it->is_array()) {
            Problem("units", it == obj.end() ? "is missing" : "holds " + SaveExcerpt(*it) + ", expected an array",
                "the starting army is used");
            cells = starting;
            return;
        }
        const size_t count = it->size();
        if (count != static_cast<size_t>(PlayerData::MaxCount))
            Problem("units",
                "holds " + std::to_string(count) + " cells, expected " + std::to_string(PlayerData::MaxCount),
                count > static_cast<size_t>(PlayerData::MaxCount) ? "the first 15 are kept" : "empty cells are added");
        // With an empty arms table no id can be checked. Positive ids are then taken as they are,
        // since checking against nothing would wipe the whole army.
        bool checkIds = !ConfigManager::GetArmsConfigs().empty();
        // The cells start out empty, so each "continue" below empties just its own cell and the
        // other units keep their positions.
        cells.assign(static_cast<size_t>(PlayerData::MaxCount), std::nullopt);
        for (size_t i = 0; i < count && i < cells.size(); ++i) {
            const nlohmann::json& cell = (*it)[i];
            std::string key = "units[" + std::to_string(i) + "]";
            if (cell.is_null())
                continue;
            if (!cell.is_object()) {
                Problem(key, "holds " + SaveExcerpt(cell) + ", expected null or {\"id\": unit number}",
                    "the cell is emptied");
                continue;
            }
            auto id = cell.find("id");
            long double v = 0;
            // end() is tested before the iterator is used, and the limits make the cast to int32_t
            // below exact.
            if (id == cell.end() || !WholeNumber(*id, v) || v < 1 || v > std::numeric_limits<int32_t>::max()) {
                Problem(key + ".id",
                    id == cell.end() ? "is missing" : "holds " + SaveExcerpt(*id) + ", expected a unit number",
                    "the cell is emptied");
                continue;
            }
            int32_t unit = static_cast<int32_t>(v);
            const ArmsConfig* config = checkIds ? ConfigManager::GetArmsConfig(unit) : nullptr;
            // 1 is the melee kind and 2 the ranged kind, as in MaxId; a record of another type
            // cannot stand in the army.
            if (checkIds && (!config || (config->Type != 1 && config->Type != 2))) {
                Problem(key + ".id", "holds " + std::to_string(unit) + ", which is no unit of arms.json",
                    "the cell is emptied");
                continue;
            }
            cells[i] = PlayerData::BattleUnit { unit };
        }
    }

    // A highest unit id: 0 (none yet) or a unit of that kind.
    void MaxId(const char* key, int32_t& value, int32_t type, int32_t fallback)
    {
        // Number settles type and range first. The lookup then also catches a real unit of the
        // wrong kind, such as a melee id stored under remoteMaxId.
        Number(key, value, 0, std::numeric_limits<int32_t>::max(), fallback);
        if (value == 0 || ConfigManager::GetArmsConfigs().empty())
            return;
        const ArmsConfig* config = ConfigManager::GetArmsConfig(value);
        if (!config || config->Type != type) {
            Problem(key,
                "holds " + std::to_string(value) + ", which is no " + (type == 2 ? "ranged" : "melee")
                    + " unit of arms.json",
                std::to_string(fallback) + " is used");
            value = fallback;
        }
    }

private:
    static bool WholeNumber(const nlohmann::json& v, long double& out)
    {
        // In the JSON library is_number_integer is true for unsigned values as well, so they are
        // kept out of this branch: read as long long, a value above its maximum would turn
        // negative.
        if (v.is_number_integer() && !v.is_number_unsigned()) {
            out = static_cast<long double>(v.get<long long>());
            return true;
        }
        if (v.is_number_unsigned()) {
            out = static_cast<long double>(v.get<unsigned long long>());
            return true;
        }
        if (v.is_number_float()) {
            double d = v.get<double>();
            // Accepts 3.0 and refuses 3.5. The finite test is needed because infinity equals its
            // own truncation.
            if (std::isfinite(d) && std::trunc(d) == d) {
                out = d;
                return true;
            }
        }
        return false;
    }

    const nlohmann::json& obj;
    std::vector<std::string>& out;
};

// "yyyyMMddTHHmmssZ" of the current UTC time.
std::string BrokenStamp()
{
    // The digits have a fixed width, so names sort by time; KeepDamagedSave relies on that when it
    // deletes the oldest copies.
    std::time_t t = static_cast<std::time_t>(TimeTools::GetCurTimeStamp());
    std::tm tm {};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Copies of damaged saves beside `path`, oldest name first.
std::vector<std::filesystem::path> BrokenCopies(const std::string& path)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> copies;
    fs::path p(path);
    std::string prefix = p.filename().string() + PlayerData::BrokenSuffix;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing; the loop ends and
    // the copies found so far are returned.
    for (fs::directory_iterator it(p.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0 && !name.ends_with(".tmp"))
            copies.push_back(it->path());
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

// Keeps the damaged save beside it. True once a copy exists (made now or
// earlier with the same bytes); the log line names both paths.
bool KeepDamagedSave(PlayerState& s, const std::string& path)
{
    namespace fs = std::filesystem;
    // Earlier copies are compared byte for byte, so a damaged file that is loaded at several
    // starts without being rewritten gives one copy instead of one per start. A file that is to be
    // moved was never read, so there is nothing to compare.
    std::vector<fs::path> copies = BrokenCopies(path);
    if (!s.asideByMove) {
        for (const fs::path& copy : copies) {
            std::string bytes;
            if (engine::ReadFile(copy.string(), bytes) && bytes == s.asideText) {
                engine::LogError("Save file '" + path + "' was damaged; it is kept already as '" + copy.string() + "'");
                return true;
            }
        }
    }
    std::string target = path + PlayerData::BrokenSuffix + BrokenStamp();
    std::error_code ec;
    // Two different damaged saves within one second would share a name: the second gets "-2", the
    // next "-3".
    for (int n = 2; fs::exists(target, ec); ++n)
        target = path + PlayerData::BrokenSuffix + BrokenStamp() + "-" + std::to_string(n);
    std::string error;
    bool kept;
    if (s.asideByMove) {
        // A rename needs no look at the content. It takes the save itself away, so until the next
        // Write there is no file at the path.
        fs::rename(path, target, ec);
        kept = !ec;
        error = ec.message();
    } else {
        kept = engine::WriteFileAtomic(target, s.asideText, &error);
    }
    // False leaves asidePending set: the game goes on with the record in memory, and Write tries
    // again before it touches the save.
    if (!kept) {
        engine::LogError("Save file '" + path + "' was damaged and cannot be copied to '" + target + "' (" + error
            + "); it is not written over until the copy succeeds");
        return false;
    }
    engine::LogError("Save file '" + path + "' was damaged; "
        + (s.asideByMove ? "it is moved unread to '" : "a copy is kept as '") + target + "'");
    // The list is read again to include the copy just made. With 5 copies and a limit of 3,
    // indexes 0 and 1, the oldest, are removed. Adding the limit to i avoids size() minus the
    // limit, which would wrap around when there are fewer copies. A failed removal is ignored, as
    // the new copy is already in place.
    copies = BrokenCopies(path);
    for (size_t i = 0; i + PlayerData::BrokenKeepCount < copies.size(); ++i)
        fs::remove(copies[i], ec);
    return true;
}

} // namespace

// ---------------------------------------------------------------- save form

std::string PlayerData::ToJson(const GameData& d)
{
    // ordered_json keeps the keys in the order of these lines, where plain json would sort them.
    // The names must match those FromJson reads.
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
            // An empty cell is written as null and not left out, because the position in the array
            // is the cell number.
            units.push_back(nullptr);
        }
    }
    j["units"] = std::move(units);
    return j.dump();
}

// Three outcomes besides a clean read: text that does not parse or is no object throws, a JSON
// null gives nullopt and so a new player without a damage report, and single bad fields are
// replaced and listed in problems, which may be null.
std::optional<PlayerData::GameData> PlayerData::FromJson(const std::string& text, std::vector<std::string>* problems)
{
    nlohmann::json j;
    std::string error;
    if (!engine::TryParseJsonLimited(text, "", j, error, MaxJsonDepth))
        throw std::runtime_error(error);
    if (j.is_null())
        return std::nullopt;
    if (!j.is_object())
        throw std::runtime_error(std::string("the save is a JSON ") + j.type_name() + ", not an object");
    std::vector<std::string> ignored;
    SaveFieldReader read(j, problems ? *problems : ignored);
    // Two sources of defaults: a missing number keeps what GameData itself starts with as long as
    // that is in range, while the values of start replace bad numbers and a missing army.
    const GameData start = GetInitData();
    constexpr long double int32Max = std::numeric_limits<int32_t>::max();
    GameData d;
    read.Number("level", d.level, 1, MaxLevel, start.level);
    read.Gold(d.gold);
    read.Number("remoteCount", d.remoteCount, 0, int32Max, start.remoteCount);
    read.Number("meleeCount", d.meleeCount, 0, int32Max, start.meleeCount);
    read.MaxId("remoteMaxId", d.remoteMaxId, 2, start.remoteMaxId);
    read.MaxId("meleeMaxId", d.meleeMaxId, 1, start.meleeMaxId);
    read.Number("lastLoginTime", d.lastLoginTime, 0, MaxTime, start.lastLoginTime);
    read.Bool("isReceiveFlyDragon", d.isReceiveFlyDragon);
    read.Bool("isReceiveGiveUnit", d.isReceiveGiveUnit);
    read.Units(d.units, start.units);
    return d;
}

std::string PlayerData::SaveFilePath()
{
    return engine::PersistentDataPath() + SavePath;
}

// ---------------------------------------------------------------- lifecycle

void PlayerData::Unload()
{
    // Drops the state without saving, so changes since the last write are lost and the next access
    // reads the file again. The analytics pointer belongs to whoever installed it and survives.
    PlayerAnalytics* analytics = PlayerStateRef().analytics;
    PlayerStateRef() = PlayerState {};
    PlayerStateRef().analytics = analytics;
}

// The object must live until it is replaced; null goes back to the default recorder.
void PlayerData::SetAnalytics(PlayerAnalytics* analytics)
{
    PlayerStateRef().analytics = analytics;
}

void PlayerData::EnsureLoaded()
{
    PlayerState& s = PlayerStateRef();
    if (s.loaded)
        return;
    // Set before the work is done: InitConfig calls EnsureLoaded again at the end, and without the
    // flag that call would recurse without end.
    s.loaded = true;
    std::string path = SaveFilePath();
    std::optional<GameData> record;
    // Only a regular file within the size limit is read (never a link, a
    // FIFO or a device); anything else is moved aside unread.
    std::string text;
    std::string readError;
    engine::ReadStatus status = engine::ReadFileChecked(path, text, &readError);
    // A missing file is a first start: no message and no copy, just the new record below.
    if (status != engine::ReadStatus::Missing) {
        bool readable = status == engine::ReadStatus::Ok;
        std::vector<std::string> problems;
        bool damaged = false;
        try {
            // A file that could not be read takes the same path as a parse failure, so both are
            // logged, reset and set aside in one place.
            if (!readable)
                throw std::runtime_error(readError);
            record = FromJson(text, &problems);
        } catch (const std::exception& e) {
            engine::LogError(std::string("解析玩家数据错误,重置玩家数据：'") + path + "': " + e.what());
            record.reset();
            damaged = true;
        }
        for (const std::string& problem : problems)
            engine::LogError("Save file '" + path + "': " + problem);
        // Repaired fields count as well: the record is used, but the next write would replace the
        // original values, so the text is kept first.
        if (damaged || !problems.empty()) {
            s.asidePending = true;
            s.asideByMove = !readable;
            s.asideText = std::move(text);
            if (KeepDamagedSave(s, path)) {
                s.asidePending = false;
                s.asideText.clear();
            }
        }
    }
    if (!record) {
        record = GetInitData();
        record->lastLoginTime = Now();
    }
    // The data must be in place before InitConfig, which picks the level record by data.level.
    s.data = std::move(*record);
    TakeFutureLoginAsNow();
    InitConfig();
}

// A last-login time ahead of the clock (a start with the clock set ahead)
// would hold the offline reward back until the clock catches up: it is
// taken as now, so no reward is paid for it and none is lost after it.
void PlayerData::TakeFutureLoginAsNow()
{
    // Runs on loading and again in IsExistOfflineReward, since the clock can be set back while the
    // game is running. The change reaches the file with the next write.
    PlayerState& s = PlayerStateRef();
    int64_t now = Now();
    if (s.data.lastLoginTime > now) {
        engine::LogWarning("Save file: last login time " + std::to_string(s.data.lastLoginTime) + " is later than now ("
            + std::to_string(now) + "); now is used");
        s.data.lastLoginTime = now;
    }
}

bool PlayerData::IsGuide()
{
    return GuideState::Running();
}

int64_t PlayerData::Now()
{
    return TimeTools::GetCurTimeStamp();
}

PlayerData::GameData PlayerData::GetInitData()
{
    // A new player has level 1, no gold and one melee unit in the third cell; MaxCount must
    // therefore be at least 3. FromJson takes its fallbacks from here too.
    GameData d;
    d.level = 1;
    d.gold = "0";
    d.remoteMaxId = UnitConfigId(ArmType::RemoteArm, 1);
    d.meleeMaxId = UnitConfigId(ArmType::MeleeArm, 1);
    d.lastLoginTime = Now();
    d.units.assign(MaxCount, std::nullopt);
    d.units[2] = BattleUnit { UnitConfigId(ArmType::MeleeArm, 1) };
    return d;
}

void PlayerData::InitConfig()
{
    EnsureLoaded();
    PlayerState& s = PlayerStateRef();
    // Assigned as a copy, so SetLevelConfig can replace it without touching the shared table.
    s.levelConfig = ConfigManager::GetLevelConfig(s.data.level);
    engine::Log("InitLevelConfig:" + std::to_string(s.levelConfig.Id));
    // Added up as decimal text, so many strong enemies cannot overflow it. A unit id that stands
    // in three cells is counted three times.
    std::string sum = "0";
    for (const LevelConfig::UnitConfig& entry : s.levelConfig.GetUnitConfigs()) {
        const ArmsConfig* arms = ConfigManager::GetArmsConfig(entry.Id);
        if (!arms) {
            engine::LogError("Level " + std::to_string(s.levelConfig.Id) + ": enemy unit id " + std::to_string(entry.Id)
                + " has no record in arms.json; it counts no hit points");
            continue;
        }
        sum = BigDecimal::Add(sum, std::to_string(arms->Hp));
    }
    s.levelSumHp = BigDecimal(sum);
}

namespace {
// Scopes can nest: with two of them open, three Save calls only set the flag, and the end of the
// outer scope writes once.
int deferredSaveDepth = 0;
bool deferredSaveDue = false;
} // namespace

PlayerData::DeferredSave::DeferredSave()
{
    ++deferredSaveDepth;
}

PlayerData::DeferredSave::~DeferredSave()
{
    // The count falls first, also when nothing is due: Save must find it at 0, or it would only
    // defer itself again.
    if (--deferredSaveDepth > 0 || !deferredSaveDue)
        return;
    deferredSaveDue = false;
    // Save reports its own failures; nothing may leave a destructor.
    try {
        Save();
    } catch (const std::exception& e) {
        engine::LogError(std::string("PlayerData: the deferred save failed: ") + e.what());
    }
}

void PlayerData::Save()
{
    // Deferral is tested before the guide, so what counts is whether the guide is running when the
    // outermost scope ends. A save skipped because of the guide is not repeated; its changes stay
    // in memory for the next write.
    if (deferredSaveDepth > 0) {
        deferredSaveDue = true;
        return;
    }
    EnsureLoaded();
    if (IsGuide())
        return;
    Write();
}

void PlayerData::Write()
{
    EnsureLoaded();
    PlayerState& s = PlayerStateRef();
    std::string path = SaveFilePath();
    // The damaged original is stored before anything replaces it. If that fails the write is given
    // up, and the next one starts here again.
    if (s.asidePending) {
        if (!KeepDamagedSave(s, path)) {
            SaveNotice::Failed("PlayerData", "the damaged save cannot be kept aside");
            return;
        }
        s.asidePending = false;
        s.asideText.clear();
    }
    std::string error;
    if (!engine::WriteFileAtomic(path, ToJson(s.data), &error)) {
        // The operation is complete in memory; the next save writes it all.
        engine::LogError("Save file '" + path + "' cannot be written, the previous save is kept: " + error);
        SaveNotice::Failed("PlayerData", error);
        return;
    }
    SaveNotice::Succeeded("PlayerData");
}

// ---------------------------------------------------------------- properties

BigDecimal PlayerData::gold()
{
    EnsureLoaded();
    return BigDecimal(PlayerStateRef().data.gold).GetIntPart();
}

// A negative value is logged and stored as 0, and a fraction is cut: 7.9 becomes "7".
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

// InitConfig has to follow the assignment, because it reads the new level to refresh the level
// record and the enemy hit points. Clearing the two flags makes both gifts available once more on
// the new level.
void PlayerData::SetLevel(int32_t value)
{
    EnsureLoaded();
    PlayerStateRef().data.level = value;
    InitConfig();
    PlayerStateRef().data.isReceiveFlyDragon = false;
    PlayerStateRef().data.isReceiveGiveUnit = false;
}

// Makes a getter and a setter for plain fields that have no check and nothing derived from them,
// each loading the save first. Gold and level have code of their own because they need more than
// that.
#define MF_PLAYER_MEMBER(Type, Getter, Setter, member)                                                                 \
    Type PlayerData::Getter()                                                                                          \
    {                                                                                                                  \
        EnsureLoaded();                                                                                                \
        return PlayerStateRef().data.member;                                                                           \
    }                                                                                                                  \
    void PlayerData::Setter(Type value)                                                                                \
    {                                                                                                                  \
        EnsureLoaded();                                                                                                \
        PlayerStateRef().data.member = value;                                                                          \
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
    // The state is read directly here, so callers run EnsureLoaded first. The order of the cases
    // counts: the guide's fixed price applies even to a purchase that would otherwise be free.
    if (IsGuide())
        return BigDecimal("2");
    if (count < freeCount)
        return BigDecimal("0");
    // A player without a single unit gets the next one free: nobody is left
    // with neither an army nor a way to buy one (no gold, no video).
    bool anyUnit = false;
    for (const auto& cell : PlayerStateRef().data.units)
        anyUnit = anyUnit || cell.has_value();
    if (!anyUnit)
        return BigDecimal("0");
    // The first paid unit has base 160 and each further one adds 128. With 3 free units and a
    // count of 5 the base is 160 + 128 * 2 = 416; a CostFactor of 1.01 makes 420.16, charged as
    // 421. The 64-bit type keeps large counts from overflowing.
    int64_t base = 160 + 128 * (int64_t(count) - int64_t(freeCount));
    // Gold is whole: the price is rounded up to whole gold here, once, so the
    // button, the comparison with the gold and the charge use one number.
    return CeilWhole(BigDecimal::Multiply(std::to_string(base), PlayerStateRef().levelConfig.CostFactor));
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
    // The dearer of the two prices, so one gift pays for a unit of either kind: prices of 288 and
    // 160 give 288.
    BigDecimal remote = remotePrice();
    BigDecimal melee = meleePrice();
    return remote >= melee ? remote : melee;
}

std::vector<std::optional<PlayerData::BattleUnit>> PlayerData::units()
{
    // Returns a copy, so changing it does not change the army; OnChangeUnits stores a new one.
    EnsureLoaded();
    return PlayerStateRef().data.units;
}

const LevelConfig& PlayerData::levelConfig()
{
    // The reference points into the shared state: SetLevel, SetLevelConfig and Unload change what
    // it shows.
    EnsureLoaded();
    return PlayerStateRef().levelConfig;
}

// levelSumHp is not worked out again here, so a different formation needs a SetLevelSumHp call as
// well. The next InitConfig overwrites both.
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
    // A proportion of 0.5 with a level reward of 300 gives 150. A fraction is kept in the result;
    // SetGold cuts it when the gold is stored.
    return BigDecimal::Multiply(damageProportion.value, levelReward().value);
}

BigDecimal PlayerData::GetRewardByDamage(const BigDecimal& damage)
{
    const BigDecimal& sum = levelSumHp();
    // A level without enemies has nothing to share out (and no divisor).
    if (BigDecimal::CompareTo(sum.value, "0") == 0)
        return BigDecimal("0");
    // Damage of 250 out of 1000 hit points is a share of 0.25, which pays 100 of a level reward of
    // 400.
    std::string share = BigDecimal::Divide(damage.value, sum.value, 100);
    return BigDecimal::Multiply(share, levelReward().value);
}

BigDecimal PlayerData::OnCompleteBattle(const BigDecimal& damageProportion, const BigDecimal& multiple)
{
    int32_t levelBefore = level();
    std::string before = gold().value;
    // Worked out before SetLevel, which replaces the level record the reward is read from. A
    // proportion of 0.4, a reward of 500 and a multiple of 2 give 400.
    BigDecimal reward = BigDecimal::Multiply(GetCurReward(damageProportion).value, multiple.value);
    SetGold(BigDecimal::Add(gold().value, reward.value));
    bool isWin = BigDecimal::CompareTo(damageProportion.value, "1") >= 0;
    if (isWin) {
        // A win on the last level keeps the level, but it still resets the two gift flags and is
        // reported.
        SetLevel(levelBefore < MaxLevel ? levelBefore + 1 : MaxLevel);
        Analytics().Level(level());
        Analytics().Level_N(level());
    }
    // The multiple is a whole number; a fraction is cut for the report.
    int32_t multipleInt = 0;
    // Gold and level have changed by now, so a multiple that cannot be converted must not stop the
    // method before it saves: it is logged and reported as 0.
    try {
        multipleInt = BigDecimal(multiple.getIntPart()).toInt();
    } catch (const std::exception& e) {
        engine::LogError("Battle reward multiple '" + multiple.value + "' is not a whole number: " + e.what());
    }
    Analytics().SummaryReward(levelBefore, isWin, multipleInt, before, gold().value);
    // A won guided level is over: what it earned is written even though the
    // guide flag holds until the next set-up, or a restart would begin the
    // tutorial again with nothing.
    if (isWin)
        Write();
    else
        Save();
    // Returned as computed, with any fraction, while the gold holds only the whole part of the new
    // total.
    return reward;
}

// Shared body of both purchase methods: it charges, reports and counts the purchase but does not
// place the unit; the army is stored through OnChangeUnits.
void PlayerData::BuyUnit(ArmType kind)
{
    EnsureLoaded();
    bool remote = kind == ArmType::RemoteArm;
    std::string before = gold().value;
    // Taken once, before the count rises, because afterwards the same call can give the next,
    // higher price.
    BigDecimal price = remote ? remotePrice() : meleePrice();
    if (gold() < price) {
        engine::LogError("异常购买");
        SetGold(BigDecimal("0"));
    } else {
        SetGold(BigDecimal::Subtract(gold().value, price.value));
    }
    Analytics().BuyUnitByGold(level(), static_cast<int32_t>(kind), before, gold().value, price.value);
    // Guide purchases are not counted, so they use up none of the free units and do not raise
    // later prices.
    if (!IsGuide()) {
        int32_t& count = remote ? PlayerStateRef().data.remoteCount : PlayerStateRef().data.meleeCount;
        if (count < std::numeric_limits<int32_t>::max())
            ++count;
    }
    Save();
}

void PlayerData::OnBuyRemoteUnit()
{
    BuyUnit(ArmType::RemoteArm);
}
void PlayerData::OnBuyMeleeUnit()
{
    BuyUnit(ArmType::MeleeArm);
}

// The map is the whole army by cell number: a cell without an entry becomes empty, and keys
// outside 0 to MaxCount - 1 are dropped.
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
    TakeFutureLoginAsNow();
    int64_t elapsed = 0;
    // The builtin returns true when the difference does not fit 64 bits, where plain signed
    // subtraction would be undefined; such a gap pays nothing.
    if (__builtin_sub_overflow(Now(), PlayerStateRef().data.lastLoginTime, &elapsed))
        return false;
    return elapsed >= OfflineTime;
}

// Pays the level reward times the factor, however long the absence was; whether a reward is due is
// answered by IsExistOfflineReward. Moving lastLoginTime to now starts the wait afresh, otherwise
// the same absence would be offered again.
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
    // Offered only when neither kind can be bought. A free unit of either kind rules it out, since
    // gold is not below a price of 0.
    return g < remotePrice() && g < meleePrice();
}

void PlayerData::ReceiveFlyDragonReward()
{
    EnsureLoaded();
    // Tested here as well as in IsExistFlyDragonReward, so a second call on the same level pays
    // nothing.
    if (PlayerStateRef().data.isReceiveFlyDragon) {
        engine::Log("ReceiveFlyDragonReward: the bonus was already taken on this level; nothing paid");
        return;
    }
    SetGold(BigDecimal::Add(gold().value, FlyDragonReward().value));
    PlayerStateRef().data.isReceiveFlyDragon = true;
    Save();
}

// Only marks the gift as taken until SetLevel clears the mark; the unit itself is not added here.
void PlayerData::ReceiveGiveUnit()
{
    EnsureLoaded();
    PlayerStateRef().data.isReceiveGiveUnit = true;
    Save();
}

// Also records what it finds: an id above the highest one of its kind becomes the new highest and
// gives true, so asking again with the same unit gives false. With a highest id of 5, id 7 gives
// true once. This relies on ids rising within a kind. Types other than the two kinds give false,
// and nothing is saved here.
bool PlayerData::IsUnlockNewUnit(const ArmsConfig& config)
{
    EnsureLoaded();
    const ArmType kind = static_cast<ArmType>(config.Type);
    int32_t* maxId = kind == ArmType::RemoteArm ? &PlayerStateRef().data.remoteMaxId
        : kind == ArmType::MeleeArm             ? &PlayerStateRef().data.meleeMaxId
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
    // The same form as LevelConfig::Formation, without a bar at the end: two empty cells followed
    // by unit 101 begin "0|0|101".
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
    // A negative number is accepted and lowers the gold, with SetGold stopping at 0.
    SetGold(BigDecimal::Add(gold().value, value.value));
}

void PlayerData::ChangeLevel_Debug(int32_t value)
{
    // Goes through SetLevel so that the level record, the hit points and the gift flags follow the
    // new level.
    SetLevel(value);
}

void PlayerData::ClearGold_Debug()
{
    SetGold(BigDecimal("0"));
}

void PlayerData::ClearUnit_Debug()
{
    EnsureLoaded();
    // The purchase counts stay as they are, yet outside the guide the next unit is free, because
    // Price finds no unit left.
    PlayerStateRef().data.units.assign(MaxCount, std::nullopt);
}
