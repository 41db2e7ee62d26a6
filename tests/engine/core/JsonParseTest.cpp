// The one parse rule every loader follows: any failure is a DataError (or an
// error text) naming the file and the field with a short excerpt; nesting is
// bounded; numbers are range-checked when read into fields.
#include "engine/core/JsonParse.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/StateMachine.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/render/Engine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Wraps the inner text in that many arrays: Nested(2) gives [[1]], and Nested(0) gives the inner
// text alone.
std::string Nested(int depth, const std::string& inner = "1")
{
    return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
}

// Runs each bad text through both entry points: the throwing one must name the file, the other
// must return false with an error text and a null document.
TEST(ParseJsonLimited, EveryFailureIsADataErrorNamingTheFileWithAShortExcerpt)
{
    const std::string longString = "\"" + std::string(300000, 'x'); // unterminated, 300 KB
    struct Case {
        const char* label;
        std::string text;
        const char* mentions;
    };
    // Byte offsets count from zero. In the syntax case the closing brace stands at offset 9, where
    // a value was due. In the 100000-deep case the 65th bracket, at offset 64, is the first one
    // over the limit.
    const Case cases[] = {
        { "syntax", R"({"name": })", "at byte 9" },
        { "empty", "", "not valid JSON" },
        { "number beyond a double", R"({"gold": 1e400})", "number overflow" },
        { "negative overflow", "[-1e999]", "number overflow" },
        { "too deep", Nested(JsonMaxDepth + 1), "nested deeper than 64 levels" },
        { "far too deep", Nested(100000), "at byte 64" },
        { "unterminated long string", longString, "not valid JSON" },
        { "trailing garbage", "{} x", "not valid JSON" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            ParseJsonLimited(c.text, "data/Thing.json");
            // Reached only if the call above did not throw.
            ADD_FAILURE() << "parsed";
        } catch (const DataError& e) {
            std::string msg = e.what();
            // rfind with position 0 can match only at the start, so this demands a prefix, not
            // just a mention.
            EXPECT_EQ(msg.rfind("data/Thing.json: not valid JSON", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.mentions), std::string::npos) << msg;
            EXPECT_LT(msg.size(), 300u) << "never the whole text";
        }
        // Starts as a number so that the null check below proves a failed parse resets the output
        // rather than leaving the old value.
        nlohmann::json out = 5;
        std::string error;
        EXPECT_FALSE(TryParseJsonLimited(c.text, "x", out, error));
        EXPECT_TRUE(out.is_null());
        EXPECT_FALSE(error.empty());
    }
    // Exactly at the limit parses; brackets inside strings do not count.
    EXPECT_NO_THROW(ParseJsonLimited(Nested(JsonMaxDepth), "f"));
    // 500 brackets would be far over the limit if the depth count did not skip string contents.
    EXPECT_NO_THROW(ParseJsonLimited("[\"" + std::string(500, '[') + "\"]", "f"));
    // The escaped quote does not end the string, so the brackets after it are still text.
    EXPECT_NO_THROW(ParseJsonLimited(R"(["\"[[[[", {"a": [[]]}])", "f"));
}

// Every value as its type and text, all the way down: equal documents with
// differently typed numbers (1 signed against 1 unsigned) compare unequal.
std::string Typed(const nlohmann::json& v)
{
    // The type tag goes in front of the text, so an integer and a float of equal value still give
    // different strings.
    std::string out = std::to_string(int(v.type())) + "(";
    if (v.is_object())
        for (auto it = v.begin(); it != v.end(); ++it)
            out += it.key() + ":" + Typed(*it) + ",";
    else if (v.is_array())
        for (const auto& e : v)
            out += Typed(e) + ",";
    else
        out += v.dump();
    return out + ")";
}

// The expected document comes from nlohmann::json::parse on the same text, so the two must agree
// on number types, on the duplicate key "k" and on underflow, whatever the library decides there.
TEST(ParseJsonLimited, GivesTheLibrarysDocumentForEveryValidText)
{
    // Plain texts (read by the quick path) and texts only the library reads
    // (escapes, non-ASCII, a byte-order mark, huge integers, underflow).
    const char* cases[] = {
        "0",
        "-0",
        "17",
        "-17",
        "18446744073709551615",
        "-9223372036854775808",
        "1.5",
        "-0.0",
        "2e3",
        "1E-2",
        "3.55",
        "0.1",
        "1e308",
        "true",
        "false",
        "null",
        "\"\"",
        "\"plain text\"",
        "[]",
        "{}",
        " [ 1 , 2 ] ",
        R"({"b":1,"a":[1,-2,3.5,{"c":null}],"d":{"e":{"f":[[]]}}})",
        R"({"k":1,"k":[2]})",
        "\n\t{\r\n\"a\" :\t\"x y\" }\n",
        R"({"s":"tab\tescaped","u":"\u00e9"})",
        "\"caf\xc3\xa9\"",
        "\xef\xbb\xbf[1]",
        "18446744073709551616",
        "-9223372036854775809",
        "1e-400",
        R"([{"a":1},{"a":-1.25e-3}])",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        nlohmann::json got;
        std::string error;
        // ASSERT leaves the whole test at the first text that fails, since comparing an unparsed
        // document would only add noise.
        ASSERT_TRUE(TryParseJsonLimited(text, "case", got, error)) << error;
        EXPECT_EQ(Typed(got), Typed(nlohmann::json::parse(text)));
    }
    // Texts the quick path starts on but must leave to the library, which rejects them.
    for (const char* text : { "[1,]", "{\"a\":1,}", "01", "+1", ".5", "1.", "1e", "1e400", "[1] x", "{\"a\" 1}",
             "[tru]", "\"open", "[\"line\nbreak\"]" }) {
        SCOPED_TRACE(text);
        nlohmann::json got;
        std::string error;
        EXPECT_FALSE(TryParseJsonLimited(text, "case", got, error));
        EXPECT_TRUE(got.is_null());
        EXPECT_NE(error.find("case: not valid JSON"), std::string::npos) << error;
    }
}

// Values that are too deep, too wide or too long must all come out cut to the same bound.
TEST(JsonExcerpt, CutsLongAndDeepValuesWithoutSerialisingThemWhole)
{
    // An empty array wrapped 60 times gives 61 levels. The explicit array call keeps each step a
    // one-element array instead of leaving the braces open to another reading.
    nlohmann::json deep = nlohmann::json::array();
    for (int i = 0; i < 60; ++i)
        deep = nlohmann::json::array({ deep });
    nlohmann::json big = nlohmann::json::array();
    for (int i = 0; i < 100000; ++i)
        big.push_back(i);
    for (const nlohmann::json& v :
        { deep, big, nlohmann::json(std::string(100000, 'y')), nlohmann::json { { "k", std::string(1000, 'z') } } }) {
        std::string e = JsonExcerpt(v);
        // The three extra characters are the dots that mark the cut.
        EXPECT_LE(e.size(), JsonExcerptChars + 3) << e;
        EXPECT_NE(e.find("..."), std::string::npos) << e;
    }
    // A value that fits is given whole, with no dots.
    EXPECT_EQ(JsonExcerpt(nlohmann::json { { "a", 1 }, { "b", "x" } }), R"({"a":1,"b":"x"})");
    // Five characters from offset 0 are a, b, c, the newline and d. The newline shows as a space,
    // and dots follow because text remains.
    EXPECT_EQ(TextExcerpt("abc\ndef", 0, 5), "abc d...");
    // Offset 2 and length 2 pick "cd"; text is left out on both sides, so both get dots.
    EXPECT_EQ(TextExcerpt("abcdef", 2, 2), "...cd...");
    // A cut inside a UTF-8 character is shown, not thrown.
    EXPECT_NO_THROW(JsonExcerpt(nlohmann::json(std::string(60, 'a') + "\xc3\xa9")));
}

// A conversion fails with an error text rather than rounding to infinity, wrapping or dropping a
// fraction.
TEST(JsonNumbers, ReadsAreRangeChecked)
{
    float f = 0;
    double d = 0;
    std::int64_t i = 0;
    std::string error;
    EXPECT_TRUE(JsonToFloat(nlohmann::json(1.5), f, error));
    EXPECT_EQ(f, 1.5f);
    // 1e39 fits a double but is above the largest float, about 3.4e38.
    EXPECT_FALSE(JsonToFloat(nlohmann::json(1e39), f, error));
    EXPECT_NE(error.find("out of range for a 32-bit float"), std::string::npos) << error;
    // A string holding digits is not taken as a number.
    EXPECT_FALSE(JsonToFloat(nlohmann::json("1"), f, error));
    EXPECT_FALSE(JsonToDouble(nlohmann::json(std::numeric_limits<double>::infinity()), d, error));
    // A float value is accepted for an integer when it is whole, so 3.0 gives 3 while 3.5 is
    // refused below.
    EXPECT_TRUE(JsonToInt64(nlohmann::json(3.0), i, error));
    EXPECT_EQ(i, 3);
    EXPECT_FALSE(JsonToInt64(nlohmann::json(3.5), i, error));
    // The largest 64-bit signed value is about 9.22e18, so this whole number is still too big.
    EXPECT_FALSE(JsonToInt64(nlohmann::json(9.3e18), i, error));
    // 2^63 fits the unsigned type but is one more than INT64_MAX; a plain cast would turn it
    // negative.
    EXPECT_FALSE(JsonToInt64(nlohmann::json(std::uint64_t(1) << 63), i, error));
    // The two last arguments narrow the accepted range, here to 0 to 31.
    EXPECT_FALSE(JsonToInt64(nlohmann::json(40), i, error, 0, 31));
    EXPECT_TRUE(JsonToInt64(nlohmann::json(INT64_MIN), i, error));
}

// Gives the loader one field each of float, int and an 8-bit type, so that every width has its own
// range to break.
struct Ranged : Component {
    float speed = 0;
    int count = 0;
    std::uint8_t small = 0;
};

// Registers the types the loaders look up by name, Ranged included, before a test body runs, and
// keeps the expected error lines off stderr.
struct LoaderFixture : ::testing::Test {
    LoaderFixture()
    {
        SetLogToStderr(false);
        RegisterEngineTypes();
        RegisterType<Ranged>("Ranged")
            .Field("speed", &Ranged::speed)
            .Field("count", &Ranged::count)
            .Field("small", &Ranged::small);
    }
    ~LoaderFixture() override
    {
        // The provider set by the machine test captures a local string by reference, so it must
        // not outlive that test.
        SetMachineTextProvider(nullptr);
        SetLogToStderr(true);
    }
    World world;
};

// Feeds bad values through the tree loader, then through the scene loader, where a failure must
// also leave the world as it was.
TEST_F(LoaderFixture, TemplatesAndScenesNameTheFileNodeAndFieldOfEveryBadValue)
{
    // Puts one raw JSON value into one field of a Ranged component on Kid under Root, which is why
    // the messages are expected to say Root/Kid. The value is inserted unquoted, so strings must
    // bring their own quotes.
    auto field = [](const char* f, const char* v) {
        return std::string(R"({"name":"Root","children":[{"name":"Kid","components":[{"type":"Ranged","fields":{")") + f
            + "\":" + v + "}}]}]}";
    };
    // An empty list of mentions marks a text that must load; otherwise each entry must appear in
    // the error.
    struct Case {
        std::string json;
        std::vector<const char*> mentions;
    };
    // The values sit just past a limit or would look harmless after a cast: 256 is one over the
    // 8-bit maximum, and 4294967299 is 2^32 + 3, which would wrap to layer 3 in 32 bits. 3e38 is
    // still within a float, so that case loads.
    const Case cases[] = {
        { R"({"name":"N","position":[1e400,0,0]})", { "number overflow" } },
        { field("speed", "1e39"), { "Root/Kid", "'Ranged'", "'speed'", "out of range" } },
        { field("speed", "-1e300"), { "'speed'", "out of range" } },
        { field("count", "1e10"), { "'count'", "out of range" } },
        { field("count", "2.5"), { "'count'", "whole number" } },
        { field("small", "256"), { "'small'", "out of range" } },
        { field("count", ("\"" + std::string(5000, 'q') + "\"").c_str()), { "'count'" } },
        { R"({"name":"N","layer":4294967299})", { "unknown layer" } },
        { R"({"name":"N","scale":[1,1,3e38]})", {} },
        { R"({"name":"N","rotation":[0,1e39,0]})", { "out of range" } },
        { Nested(70, R"({"name":"N"})"), { "nested deeper" } },
    };
    for (const Case& c : cases) {
        // Shortened because one case carries a string of 5000 characters.
        SCOPED_TRACE(c.json.substr(0, 80));
        bool valid = c.mentions.empty();
        try {
            LoadTreeFromText(c.json, "ui:Thing");
            EXPECT_TRUE(valid) << "loaded";
        } catch (const DataError& e) {
            std::string msg = e.what();
            EXPECT_FALSE(valid) << msg;
            EXPECT_EQ(msg.rfind("ui:Thing", 0), 0u) << msg;
            for (const char* m : c.mentions)
                EXPECT_NE(msg.find(m), std::string::npos) << msg;
            // Bounds the message even for the 5000-character value, so the value can only be
            // quoted as an excerpt.
            EXPECT_LT(msg.size(), 400u) << msg.substr(0, 200);
        }
    }
    // Taken before the failing loads, so the check below compares against the world's own starting
    // count.
    std::size_t scenes = world.Scenes().size();
    EXPECT_THROW(
        LoadSceneFromText(world, R"({"scene":"S","roots":[{"name":"A","position":[0,1e500,0]}]})", "scene 'S'", "S"),
        DataError);
    // The first root is good and the second is not, so the failure comes when part of the scene
    // has already been read.
    EXPECT_THROW(LoadSceneFromText(world, R"({"scene":"S","roots":[{"name":"A"},{"name":"B","scale":[1e39,1,1]}]})",
                     "scene 'S'", "S"),
        DataError);
    EXPECT_EQ(world.Scenes().size(), scenes) << "nothing half-loaded enters the world";
    EXPECT_EQ(world.GetSceneByName("S"), nullptr);
}

TEST_F(LoaderFixture, MachineAssetsWithOverflowingOrDeepTextBreakTheMachineWithOneMessage)
{
    std::string text;
    // Hands out whatever text holds at the moment of the call, so the loop changes the asset by
    // assigning to that string.
    SetMachineTextProvider([&](const std::string&, std::string& out) {
        out = text;
        return true;
    });
    // Three different failures: 1e400 overflows a double, 1e39 is valid JSON but too large for a
    // float, and the last text nests beyond the limit of 64.
    const std::string cases[] = {
        R"({"start":"S","states":[{"name":"S","actions":[{"wait":1e400,"send":"E"}]}]})",
        R"({"start":"S","states":[{"name":"S","actions":[{"wait":1e39,"send":"E"}]}]})",
        R"({"start":"S","states":[)" + Nested(100) + "]}",
    };
    for (const std::string& c : cases) {
        text = c;
        // A new capture for each case keeps the counts separate.
        LogCapture log;
        Node* n = world.CreateNode("M");
        // The node stays inactive while the component is added and its asset is set, so the
        // machine does not become active without an asset name.
        n->SetActive(false);
        auto* m = n->AddComponent<StateMachine>();
        m->asset = "Machines/Broken";
        n->SetActive(true);
        world.Step(0.1f);
        EXPECT_TRUE(m->IsBroken()) << c;
        // Exactly one line may name the asset: none would hide the fault, and more would repeat
        // it.
        EXPECT_EQ(log.Count("Machines/Broken"), 1) << c;
    }
}

} // namespace
