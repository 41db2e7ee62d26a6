/*
 * Turns two JSON tables into the name lists the asset generators work from, or makes up a numbered
 * list when a table does not exist. Each reader resets its output, tests for the file, loads it as
 * an array and then pulls fields through two tolerant helpers. A damaged record stops the reader
 * at once, so the output counts only after a true result.
 */
#include "tools/lib/GameNames.h"

#include "engine/core/Paths.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

namespace tools {
namespace {

using nlohmann::json;

// Table values may be strings or numbers (the game's reader accepts both).
std::string Text(const json& record, const char* key)
{
    // A missing or null field becomes an empty string, while a number becomes its JSON text, so
    // 1001 reads as "1001".
    auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    return it->dump();
}

bool Int(const json& record, const char* key, int& out)
{
    // On a false result out keeps its earlier value; a fraction such as 3.5 is refused, while the
    // string "12" gives 12.
    auto it = record.find(key);
    if (it == record.end())
        return false;
    if (it->is_number_integer()) {
        out = it->get<int>();
        return true;
    }
    if (it->is_string()) {
        try {
            std::size_t used = 0;
            out = std::stoi(it->get<std::string>(), &used);
            return used > 0;
        } catch (const std::exception&) {
            return false;
        }
    }
    return false;
}

bool LoadArray(const std::filesystem::path& file, json& table, std::string& error)
{
    std::string text;
    if (!engine::ReadFile(file.string(), text)) {
        error = "cannot read '" + file.string() + "'";
        return false;
    }
    try {
        table = json::parse(text);
    } catch (const std::exception& e) {
        error = "'" + file.string() + "' is not valid JSON: " + e.what();
        return false;
    }
    if (!table.is_array()) {
        error = "'" + file.string() + "' is not a JSON array";
        return false;
    }
    return true;
}

std::vector<std::string> Sorted(std::set<std::string> names)
{
    // Records without an icon field add an empty name, which must not reach the generators; the
    // set has already sorted the rest and dropped duplicates.
    names.erase("");
    return { names.begin(), names.end() };
}

} // namespace

bool ReadUnitNames(
    const std::filesystem::path& armsJson, std::vector<UnitNames>& units, bool& usedFallback, std::string& error)
{
    units.clear();
    std::error_code ec;
    usedFallback = !std::filesystem::exists(armsJson, ec);
    if (usedFallback) {
        for (int type = 1; type <= 2; ++type)
            for (int grade = 1; grade <= 30; ++grade) {
                // Grade 7 of type 2 gives id 2007 and names such as Icon_2007; the loops run in id
                // order, so no sort is needed here.
                std::string id = std::to_string(type * 1000 + grade);
                units.push_back(
                    { type * 1000 + grade, type, grade, "Icon_" + id, "Lock_" + id, "Atk_" + id, "Death_" + id });
            }
        return true;
    }
    json table;
    if (!LoadArray(armsJson, table, error))
        return false;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const json& r = table[i];
        UnitNames u;
        if (!r.is_object() || !Int(r, "Id", u.id)) {
            error = "'" + armsJson.string() + "' record " + std::to_string(i) + " has no integer Id";
            return false;
        }
        // An id alone can supply both values: 2007 gives type 2 and grade 7, and 1000 leaves
        // remainder 0, which is raised to grade 1.
        if (!Int(r, "Type", u.type))
            u.type = u.id / 1000;
        u.grade = std::max(1, u.id % 1000);
        u.icon = Text(r, "Icon");
        u.lockIcon = Text(r, "LockIcon");
        u.atkSound = Text(r, "AtkSound");
        u.deathSound = Text(r, "DeathSound");
        units.push_back(std::move(u));
    }
    // Records sharing an id stay in file order, because the sort is stable.
    std::stable_sort(units.begin(), units.end(), [](const UnitNames& a, const UnitNames& b) { return a.id < b.id; });
    return true;
}

bool ReadLevelIconNames(
    const std::filesystem::path& levelJson, LevelIconNames& names, bool& usedFallback, std::string& error)
{
    names = {};
    std::error_code ec;
    usedFallback = !std::filesystem::exists(levelJson, ec);
    std::set<std::string> small, big;
    if (usedFallback) {
        for (int i = 1; i <= 10; ++i)
            small.insert("LevelIcon_" + std::to_string(i));
        for (int i = 1; i <= 5; ++i)
            big.insert("SceneIcon_" + std::to_string(i));
    } else {
        json table;
        if (!LoadArray(levelJson, table, error))
            return false;
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (!table[i].is_object()) {
                error = "'" + levelJson.string() + "' record " + std::to_string(i) + " is not an object";
                return false;
            }
            small.insert(Text(table[i], "SmallIcon"));
            big.insert(Text(table[i], "BigIcon"));
        }
    }
    names.small = Sorted(std::move(small));
    names.big = Sorted(std::move(big));
    return true;
}

} // namespace tools
