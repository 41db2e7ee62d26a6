/*
 * Turns two JSON tables into records held in one process-wide state and answers lookups on them. A
 * getter first runs EnsureLoaded, which fetches both texts through the installed loader or
 * LoadTable, has ReadConfig fill the vectors, and then walks the level formations once. During
 * that fill ConvertValue turns a JSON value into the kind its field wants, and the Report
 * functions word what went wrong while the field keeps its default. Lookups hand out references
 * and pointers into the vectors, so these last until Unload or SetTableLoader clears them. No lock
 * guards the state.
 */
#include "economy/ConfigManager.h"

#include "assets/ABManager.h"
#include "engine/assets/Bundle.h"
#include "engine/core/FromChars.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace {

struct Tables {
    // Means that a load was started, not that it succeeded: a missing table also leaves it true,
    // with an empty vector.
    bool loaded = false;
    std::vector<LevelConfig> levelConfigs;
    std::vector<ArmsConfig> armsConfigs;
};

Tables& State()
{
    // Built on the first call, so code running during static initialization can't meet an
    // unconstructed table.
    static Tables tables;
    return tables;
}

// An empty function here means that EnsureLoaded falls back to LoadTable.
ConfigManager::TableLoader& Loader()
{
    static ConfigManager::TableLoader loader;
    return loader;
}

std::string Prefix(std::string_view source)
{
    // "level.json" gives "[level.json] "; with no source the message starts directly with the type
    // name.
    return source.empty() ? std::string() : "[" + std::string(source) + "] ";
}

const char* KindName(config_detail::PropertyKind kind)
{
    switch (kind) {
    case config_detail::PropertyKind::Int:
        return "Int32";
    case config_detail::PropertyKind::Float:
        return "Single";
    case config_detail::PropertyKind::Text:
        return "String";
    }
    return "?";
}

std::string_view Trim(std::string_view s)
{
    // The cast matters: isspace is undefined for a negative char, which bytes of UTF-8 text can
    // be. The result is still a view into the caller's text.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool ParseFloat(std::string_view text, float& out)
{
    text = Trim(text);
    // Standard number parsing takes a minus but no leading plus, so "+1.5" is read as "1.5".
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    double value = 0;
    auto [ptr, ec] = engine::FromChars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "1.5x" stops at the x and is refused.
    if (ec != std::errc() || ptr != text.data() + text.size())
        return false;
    // Checked before narrowing, since casting a double beyond the float range is undefined. "1e39"
    // fails here; a parsed infinity or NaN skips the check and is stored as it is.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        return false;
    out = static_cast<float>(value);
    return true;
}

// A JSON number as invariant text: whole numbers without a fraction.
std::string NumberText(const nlohmann::json& v)
{
    if (v.is_number_integer() || v.is_number_unsigned())
        return v.dump();
    double d = v.get<double>();
    // 5.0 becomes "5", while 0.5 goes to dump. The 1e15 limit keeps the cast well inside long
    // long.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return std::to_string(static_cast<long long>(d));
    return v.dump();
}

} // namespace

bool ConfigManager::ConvertValue(
    const nlohmann::json& v, config_detail::PropertyKind kind, Conversion& out, std::string& error)
{
    using config_detail::PropertyKind;
    switch (kind) {
    case PropertyKind::Int:
        // Only this kind reads null and "" as zero. For a float both are conversion errors, and
        // for a text both give an empty string.
        if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) {
            out.intValue = 0;
            return true;
        }
        if (v.is_number_integer()) {
            long long n = v.get<long long>();
            if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) {
                error = "the number " + engine::JsonExcerpt(v) + " does not fit a 32-bit integer";
                return false;
            }
            out.intValue = static_cast<int32_t>(n);
            return true;
        }
        if (v.is_number_unsigned()) {
            error = "the number " + engine::JsonExcerpt(v) + " does not fit a 32-bit integer";
            return false;
        }
        if (v.is_number_float()) {
            double d = v.get<double>();
            // 3.0 is taken as 3 and 3.5 is refused. The range is tested before the cast because
            // converting an out-of-range double to an integer is undefined.
            if (d == std::floor(d) && d >= std::numeric_limits<int32_t>::min()
                && d <= std::numeric_limits<int32_t>::max()) {
                out.intValue = static_cast<int32_t>(d);
                return true;
            }
            error = "the number " + engine::JsonExcerpt(v) + " is not a whole 32-bit number";
            return false;
        }
        if (v.is_string()) {
            if (config_detail::ParseInt32(v.get_ref<const std::string&>(), out.intValue))
                return true;
            error = "the text " + engine::JsonExcerpt(v) + " is not a whole 32-bit number";
            return false;
        }
        error = std::string("a JSON ") + v.type_name() + " is not a number";
        return false;
    case PropertyKind::Float:
        if (v.is_number()) {
            double d = v.get<double>();
            if (std::fabs(d) > std::numeric_limits<float>::max()) {
                error = "the number " + engine::JsonExcerpt(v) + " does not fit a float";
                return false;
            }
            out.floatValue = static_cast<float>(d);
            return true;
        }
        if (v.is_string()) {
            if (ParseFloat(v.get_ref<const std::string&>(), out.floatValue))
                return true;
            error = "the text " + engine::JsonExcerpt(v) + " is not a number";
            return false;
        }
        error = std::string("a JSON ") + v.type_name() + " is not a number";
        return false;
    case PropertyKind::Text:
        if (v.is_string()) {
            out.textValue = v.get<std::string>();
            return true;
        }
        if (v.is_number()) {
            out.textValue = NumberText(v);
            return true;
        }
        if (v.is_null()) {
            out.textValue.clear();
            return true;
        }
        if (v.is_boolean()) {
            out.textValue = v.get<bool>() ? "True" : "False";
            return true;
        }
        error = std::string("a JSON ") + v.type_name() + " is not a text";
        return false;
    }
    // Reached only by a kind value outside the three enumerators, as each case above returns.
    error = "unknown property kind";
    return false;
}

// Ends in a newline because ReadConfig appends these lines into one report and logs it once per
// table.
std::string ConfigManager::MissingKeyLine(
    std::string_view source, const char* typeName, const char* property, const std::string& record)
{
    return Prefix(source) + typeName + ": key \"" + property
        + "\" is missing, the default is kept; record: " + engine::TextExcerpt(record) + "\n";
}

void ConfigManager::ReportMissingKeys(const std::string& report)
{
    engine::Log(report);
}

// Makes three log entries in a fixed order: the value's excerpt, the wanted kind, then the error
// with its reason.
void ConfigManager::ReportConversionError(std::string_view source, const char* typeName, const char* property,
    const nlohmann::json& value, config_detail::PropertyKind kind, const std::string& error)
{
    engine::Log(engine::JsonExcerpt(value));
    engine::Log(KindName(kind));
    engine::LogError(Prefix(source) + typeName + ": the value of \"" + property
        + "\" cannot be converted, the default is kept\n" + error);
}

void ConfigManager::ReportLoadFailure(std::string_view source, const std::string& json, const std::string& error)
{
    // An excerpt only: a broken 300 KB table never lands whole in a log line.
    engine::LogError(Prefix(source) + "Config table cannot be loaded (it must be a JSON array of objects):\n"
        + engine::TextExcerpt(json));
    engine::LogError(error);
}

void ConfigManager::SetTableLoader(TableLoader loader)
{
    Loader() = std::move(loader);
    // Drops what the previous loader supplied; nothing is read until the next getter call.
    Unload();
}

void ConfigManager::Unload()
{
    Tables& t = State();
    t.loaded = false;
    t.levelConfigs.clear();
    t.armsConfigs.clear();
}

// The asset layer's text asset of the "config" bundle.
std::optional<std::string> ConfigManager::LoadTable(const std::string& name)
{
    auto text = ABManager::I().LoadConfig(name);
    if (!text)
        engine::LogError("Config table '" + name + "' cannot be read from bundle 'config'");
    return text;
}

void ConfigManager::EnsureLoaded()
{
    Tables& t = State();
    if (t.loaded)
        return;
    // Set before reading, because CheckConfig below calls GetLevelConfigs, which enters
    // EnsureLoaded again; a later assignment would recurse without end. It also means a failed
    // table isn't retried until Unload.
    t.loaded = true;
    const TableLoader& loader = Loader();
    auto load = [&](const std::string& name) {
        auto text = loader ? loader(name) : LoadTable(name);
        if (!text)
            engine::LogError("Config table '" + name + "' is missing; it stays empty");
        return text;
    };
    if (auto text = load("level.json"))
        ReadConfig(*text, t.levelConfigs, "level.json");
    if (auto text = load("arms.json"))
        ReadConfig(*text, t.armsConfigs, "arms.json");
    CheckConfig();
}

void ConfigManager::CheckConfig()
{
    for (const LevelConfig& level : GetLevelConfigs())
        level.GetUnitConfigs();
}

int32_t ConfigManager::ClampLevel(int32_t level)
{
    if (level <= 1000)
        return level;
    // 1001 gives 901 and 1099 gives 999. 1100 leaves remainder 0 and so gives 1000, then 1101
    // starts again at 901. Zero and negative numbers pass through unchanged above.
    int32_t a = (level - 1000) % 100;
    return a != 0 ? 900 + a : 1000;
}

const LevelConfig& ConfigManager::GetLevelConfig(int32_t id)
{
    EnsureLoaded();
    const auto& levels = State().levelConfigs;
    int32_t mapped = ClampLevel(id);
    for (const LevelConfig& level : levels)
        if (level.Id == mapped)
            return level;
    engine::LogError("找不到该关卡");
    if (levels.empty()) {
        // Static, so the returned reference outlives the call and isn't affected by Unload.
        static const LevelConfig empty = [] {
            LevelConfig c;
            c.unitConfigs.emplace();
            return c;
        }();
        engine::LogError("The level table is empty; level " + std::to_string(id) + " has no record");
        return empty;
    }
    // Last in file order, which need not be the highest Id.
    return levels.back();
}

const std::vector<LevelConfig>& ConfigManager::GetLevelConfigs()
{
    EnsureLoaded();
    return State().levelConfigs;
}

const ArmsConfig* ConfigManager::GetArmsConfig(int32_t id)
{
    EnsureLoaded();
    // A linear search, so with duplicate ids the earlier record wins.
    for (const ArmsConfig& arms : State().armsConfigs)
        if (arms.Id == id)
            return &arms;
    return nullptr;
}

std::vector<const ArmsConfig*> ConfigManager::GetArmsConfigs(int32_t type)
{
    EnsureLoaded();
    std::vector<const ArmsConfig*> out;
    for (const ArmsConfig& arms : State().armsConfigs)
        if (arms.Type == type)
            out.push_back(&arms);
    return out;
}

const std::vector<ArmsConfig>& ConfigManager::GetArmsConfigs()
{
    EnsureLoaded();
    return State().armsConfigs;
}
