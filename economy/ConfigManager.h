#pragma once
// ConfigManager: the game's balance tables, "level.json" (LevelConfig) and
// "arms.json" (ArmsConfig), read once from the "config" bundle on first use
// and kept read-only for the run. Every formation is parsed (and reported
// when broken) at load. Class-wide; main thread only.
//
// Level numbers above 1000 replay levels 901..1000 (ClampLevel).
#include "economy/ArmType.h"
#include "economy/ArmsConfig.h"
#include "economy/FlatTableScan.h"
#include "economy/LevelConfig.h"
#include "engine/core/JsonParse.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ConfigManager {
public:
    // Returns a table's text by asset name ("level.json"), or none.
    using TableLoader = std::function<std::optional<std::string>(const std::string& name)>;

    // The record of a level number, mapped by ClampLevel. A number with no
    // record logs "找不到该关卡" and gives the last record (an empty default
    // record when the table is empty).
    static const LevelConfig& GetLevelConfig(int32_t id);
    static int32_t ClampLevel(int32_t level);
    static const std::vector<LevelConfig>& GetLevelConfigs();
    // First record with that id, or null.
    static const ArmsConfig* GetArmsConfig(int32_t id);
    // Records of one Type, in file order.
    static std::vector<const ArmsConfig*> GetArmsConfigs(int32_t type);
    static std::vector<const ArmsConfig*> GetArmsConfigs(ArmsType type) { return GetArmsConfigs(int32_t(type)); }
    static std::vector<const ArmsConfig*> GetArmsConfigs(ArmType type) { return GetArmsConfigs(int32_t(type)); }
    static const std::vector<ArmsConfig>& GetArmsConfigs();
    // Parses every level's formation (done by loading).
    static void CheckConfig();

    // Fills `list` from a table text: a JSON array of objects whose keys are
    // matched to T's properties by name. Missing keys, unconvertible values
    // and a text that is not an array of objects are logged (see the .cpp);
    // `source` names the table in those messages.
    template <class T>
    static void ReadConfig(const std::string& json, std::vector<T>& list, std::string_view source = {});

    // The asset layer's table loader; tests replace it. Setting a loader
    // drops the loaded tables; the next use loads again.
    static void SetTableLoader(TableLoader loader);
    // Default loader: the text asset `name` of the "config" bundle.
    static std::optional<std::string> LoadTable(const std::string& name);
    // Forgets the loaded tables (tests).
    static void Unload();

    struct Conversion {
        int32_t intValue = 0;
        float floatValue = 0;
        std::string textValue;
    };
    // Converts one table value to a property kind; on failure returns false
    // and says why in `error`. Integer properties take "" and null as 0.
    static bool ConvertValue(
        const nlohmann::json& value, config_detail::PropertyKind kind, Conversion& out, std::string& error);
    static void ReportMissingKeys(const std::string& report);
    static void ReportConversionError(std::string_view source, const char* typeName, const char* property,
        const nlohmann::json& value, config_detail::PropertyKind kind, const std::string& error);
    static void ReportLoadFailure(std::string_view source, const std::string& json, const std::string& error);
    static std::string MissingKeyLine(
        std::string_view source, const char* typeName, const char* property, const std::string& record);

private:
    static void EnsureLoaded();
};

template <class T>
void ConfigManager::ReadConfig(const std::string& json, std::vector<T>& list, std::string_view source)
{
    using config_detail::PropertyKind;
    list.clear();
    std::string missing;
    // One element into a record; `find` looks a key up, `dump` gives the
    // element's text for the report of missing keys.
    auto read = [&](auto find, auto dump) {
        T record;
        for (const auto& property : T::Properties()) {
            const nlohmann::json* found = find(property.name);
            if (!found) {
                missing += MissingKeyLine(source, T::TypeName, property.name, dump());
                continue;
            }
            Conversion value;
            std::string error;
            if (!ConvertValue(*found, property.kind, value, error)) {
                ReportConversionError(source, T::TypeName, property.name, *found, property.kind, error);
                continue;
            }
            switch (property.kind) {
            case PropertyKind::Int:
                record.*(property.intMember) = value.intValue;
                break;
            case PropertyKind::Float:
                record.*(property.floatMember) = value.floatValue;
                break;
            case PropertyKind::Text:
                record.*(property.textMember) = std::move(value.textValue);
                break;
            }
        }
        list.push_back(std::move(record));
    };
    // The shipped tables take the quick path; anything else is read through
    // the JSON library, which also words every failure.
    std::vector<FlatTableScan::Record> rows;
    if (FlatTableScan::Scan(json, rows)) {
        list.reserve(rows.size());
        for (const FlatTableScan::Record& row : rows)
            read([&](const char* key) { return row.Find(key); }, [&] { return row.ToJson().dump(); });
        if (!missing.empty())
            ReportMissingKeys(missing);
        return;
    }
    nlohmann::json doc;
    std::string parseError;
    if (!engine::TryParseJsonLimited(json, std::string(source), doc, parseError)) {
        ReportLoadFailure(source, json, parseError);
        return;
    }
    if (!doc.is_array()) {
        ReportLoadFailure(source, json, "the table is not a JSON array");
        return;
    }
    list.reserve(doc.size());
    size_t index = 0;
    for (const nlohmann::json& element : doc) {
        if (!element.is_object()) {
            ReportLoadFailure(source, json, "element " + std::to_string(index) + " is not a JSON object");
            return;
        }
        read(
            [&](const char* key) -> const nlohmann::json* {
                auto it = element.find(key);
                return it == element.end() ? nullptr : &*it;
            },
            [&] { return element.dump(); });
        ++index;
    }
    if (!missing.empty())
        ReportMissingKeys(missing);
}
