// The quick table reader must give exactly the library's values (and value
// types) for every text it takes, and must refuse every text it cannot read
// the library's way, so that the library's path words those failures.
#include "economy/FlatTableScan.h"

#include "TestTables.h"
#include "economy/ConfigManager.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

// Every field of every record as "key=type:dump", in file order.
std::string Fields(const std::vector<FlatTableScan::Record>& rows)
{
    std::string out;
    for (const auto& row : rows) {
        for (const auto& [key, value] : row.fields)
            out += std::string(key) + "=" + std::to_string(int(value.type())) + ":" + value.dump() + ";";
        out += "|";
    }
    return out;
}

// The same from the library's document (keys in file order are lost there,
// so the comparison goes through ToJson below as well).
std::string LibraryFields(const std::string& text)
{
    std::string out;
    for (const auto& element : nlohmann::json::parse(text)) {
        for (auto it = element.begin(); it != element.end(); ++it)
            out += it.key() + "=" + std::to_string(int(it->type())) + ":" + it->dump() + ";";
        out += "|";
    }
    return out;
}

std::string Sorted(const std::vector<FlatTableScan::Record>& rows)
{
    std::string out;
    for (const auto& row : rows) {
        nlohmann::json j = row.ToJson();
        for (auto it = j.begin(); it != j.end(); ++it)
            out += it.key() + "=" + std::to_string(int(it->type())) + ":" + it->dump() + ";";
        out += "|";
    }
    return out;
}

TEST(FlatTableScan, TakesFlatTablesWithTheLibrarysValuesAndTypes)
{
    const char* cases[] = {
        "[]", " [ ] ", "[{}]", R"([{"Id":1,"Formation":"0|0|1002","CostFactor":"1","Reward":"320"}])",
        R"([{"a":-7,"b":0,"c":-0,"d":18446744073709551615,"e":-9223372036854775808}])",
        R"([{"a":1.5,"b":-0.0,"c":2e3,"d":1E-2,"e":3.55,"f":0.1,"g":1e308}])",
        R"([{"t":true,"f":false,"n":null,"s":""}])", "[\n {\"a\" :\t1 ,\r\n \"b\": \"x y\" } ,{\"a\":2}\n]\n",
        R"([{"Id":1,"Id":2}])", // the last one counts, as in the library
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::vector<FlatTableScan::Record> rows;
        ASSERT_TRUE(FlatTableScan::Scan(text, rows));
        EXPECT_EQ(Sorted(rows), LibraryFields(text));
        for (const auto& row : rows)
            for (const auto& [key, value] : row.fields)
                EXPECT_EQ(row.Find(key)->dump(), nlohmann::json::parse(text)[&row - &rows[0]][std::string(key)].dump());
    }
    std::vector<FlatTableScan::Record> rows;
    ASSERT_TRUE(FlatTableScan::Scan(R"([{"b":1,"a":2}])", rows));
    EXPECT_EQ(Fields(rows), "b=6:1;a=6:2;|"); // 6: unsigned, as the library types them
    EXPECT_EQ(rows[0].Find("c"), nullptr);
}

TEST(FlatTableScan, RefusesWhatOnlyTheLibraryReadsOrRejects)
{
    const char* cases[] = {
        "",
        "{}",
        "[1]",
        R"([{"a":1}] x)",
        R"([{"a":1},])",
        R"([{"a":1,}])",
        R"([{"a":01}])",
        R"([{"a":+1}])",
        R"([{"a":.5}])",
        R"([{"a":1.}])",
        R"([{"a":1e}])",
        R"([{"a":1e400}])",
        R"([{"a":-9223372036854775809}])",
        R"([{"a":18446744073709551616}])",
        R"([{"a":"tab\tescaped"}])",
        R"([{"a\"b":1}])",
        "[{\"a\":\"caf\xc3\xa9\"}]",
        "[{\"a\":\"line\nbreak\"}]",
        "\xef\xbb\xbf[]",
        R"([{"a":[1]}])",
        R"([{"a":{"b":1}}])",
        R"([{"a":tru}])",
        R"([{"a":1})",
        R"([{"a" 1}])",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::vector<FlatTableScan::Record> rows;
        EXPECT_FALSE(FlatTableScan::Scan(text, rows));
        EXPECT_TRUE(rows.empty());
    }
}

// The shipped tables take the quick path and read into the same records as
// the library's path (forced here by a table the quick path refuses: the
// same text with one string escaped).
TEST(FlatTableScan, ShippedTablesReadAlikeOnBothPaths)
{
    engine::SetLogToStderr(false);
    for (const char* name : { "level.json", "arms.json" }) {
        SCOPED_TRACE(name);
        std::string text = econtest::SourceTable(name);
        ASSERT_FALSE(text.empty());
        std::vector<FlatTableScan::Record> rows;
        ASSERT_TRUE(FlatTableScan::Scan(text, rows));
        std::string escaped = text;
        size_t quote = escaped.find(":\"");
        ASSERT_NE(quote, std::string::npos);
        escaped.insert(quote + 2, "\\u0041");
        ASSERT_FALSE(FlatTableScan::Scan(escaped, rows));
        std::string unescaped = text;
        unescaped.insert(quote + 2, "A");
        if (std::string(name) == "level.json") {
            std::vector<LevelConfig> quick, library;
            ConfigManager::ReadConfig(unescaped, quick);
            ConfigManager::ReadConfig(escaped, library);
            ASSERT_EQ(quick.size(), library.size());
            for (size_t i = 0; i < quick.size(); ++i) {
                EXPECT_EQ(quick[i].Id, library[i].Id);
                EXPECT_EQ(quick[i].Formation, library[i].Formation);
                EXPECT_EQ(quick[i].CostFactor, library[i].CostFactor);
                EXPECT_EQ(quick[i].Reward, library[i].Reward);
                EXPECT_EQ(quick[i].Scene, library[i].Scene);
                EXPECT_EQ(quick[i].FreeWarrior, library[i].FreeWarrior);
            }
        } else {
            std::vector<ArmsConfig> quick, library;
            ConfigManager::ReadConfig(unescaped, quick);
            ConfigManager::ReadConfig(escaped, library);
            ASSERT_EQ(quick.size(), library.size());
            for (size_t i = 0; i < quick.size(); ++i) {
                EXPECT_EQ(quick[i].Id, library[i].Id);
                EXPECT_EQ(quick[i].Prefab, library[i].Prefab);
                EXPECT_EQ(quick[i].MoveSpeed, library[i].MoveSpeed);
                EXPECT_EQ(quick[i].ObsRadius, library[i].ObsRadius);
                EXPECT_EQ(quick[i].UIHeight, library[i].UIHeight);
                EXPECT_EQ(quick[i].Hp, library[i].Hp);
            }
        }
    }
}

} // namespace
