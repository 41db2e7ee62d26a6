// Battle codes: random battles survive the round trip; every kind of damage
// is refused with an error naming it, never read as another battle.
#include "battle/BattleCode.h"

#include "BattleTestSupport.h"
#include "economy/ConfigManager.h"

#include <random>

namespace {

// Every id arms.json knows, and empty cells.
std::vector<int32_t> CellChoices()
{
    // Zero stands for an empty cell. Its three entries give emptiness three times the weight of
    // one config entry when RandomBattle draws evenly from the list.
    std::vector<int32_t> ids { 0, 0, 0 };
    for (const ArmsConfig& a : ConfigManager::GetArmsConfigs())
        ids.push_back(a.Id);
    return ids;
}

// Draws from the caller's generator, so successive calls give different battles. The choices must
// not be empty, since their count is the divisor of the remainder.
BattleCode RandomBattle(std::mt19937_64& rng, const std::vector<int32_t>& choices)
{
    BattleCode c;
    c.seed = rng();
    // The remainder is 0 to 4999, so the level is 1 to 5000. Without the + 1 a draw could give
    // level 0, which Encode refuses.
    c.level = static_cast<int32_t>(rng() % 5000) + 1;
    for (auto* side : { &c.player, &c.enemy })
        for (int32_t& cell : *side)
            cell = choices[rng() % choices.size()];
    return c;
}

// A function that returns a value cannot use ASSERT, so a refused battle is recorded as a failure
// and the caller goes on with an empty text.
std::string EncodeOrFail(const BattleCode& c)
{
    std::string error;
    auto text = c.Encode(error);
    EXPECT_TRUE(text) << error;
    return text.value_or("");
}

// The 6-bit cell values of a battle (player then enemy), as Pack takes them.
std::vector<uint8_t> CellValues(const BattleCode& c)
{
    std::vector<uint8_t> v;
    for (auto* side : { &c.player, &c.enemy })
        for (int32_t id : *side)
            v.push_back(static_cast<uint8_t>(id == 0 ? 0 : id < 2000 ? id - 1000 : id - 2000 + 32));
    return v;
}

class BattleCodes : public ::testing::Test {
protected:
    void SetUp() override { UseTestData(); } // arms.json from the built bundles
};

TEST_F(BattleCodes, RandomBattlesRoundTrip)
{
    // A fixed seed draws the same 200 battles on each run, so a failure can be repeated.
    std::mt19937_64 rng(29);
    const auto choices = CellChoices();
    for (int i = 0; i < 200; ++i) {
        const BattleCode c = RandomBattle(rng, choices);
        const std::string text = EncodeOrFail(c);
        // 56 characters of six bits carry 336 bits, exactly 42 bytes, so the text needs no '='
        // padding.
        EXPECT_EQ(text.size(), 56u);
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos)
            << text;
        std::string error;
        auto back = BattleCode::Decode(text, error);
        // Stops the test here, because the comparison below dereferences the result.
        ASSERT_TRUE(back) << text << ": " << error;
        EXPECT_EQ(*back, c) << text;
    }
}

TEST_F(BattleCodes, DamagedCodesNameWhatIsWrong)
{
    BattleCode base;
    base.seed = 0x1234567890abcdefull;
    base.level = 42;
    base.player = { 0, 2003, 2003, 0, 0, 0, 0, 0, 0, 0, 1004, 1005, 1004, 0, 0 };
    base.enemy = { 1003, 1003, 1003, 0, 0, 0, 2002, 0, 0, 0, 0, 0, 0, 0, 0 };
    const std::string good = EncodeOrFail(base);
    const std::vector<uint8_t> cells = CellValues(base);

    std::string changed = good;
    // The new character must differ from the old one, or the code would still be good: an 'A'
    // turns into 'B', anything else into 'A'.
    changed[30] = changed[30] == 'A' ? 'B' : 'A';
    std::vector<uint8_t> unknownUnit = cells;
    // The player's cells come first, so index 12 is the player's cell 12, which held 1004. The
    // value 25 fits six bits and Pack builds a whole code around it, so the refusal has to come
    // from looking up the unit.
    unknownUnit[12] = 25; // melee grade 25: 1025
    std::vector<uint8_t> sixteen = cells;
    // Index 15 is where the enemy's cells begin. One zero there and one at the end make 32 values,
    // 16 for each side.
    sixteen.insert(sixteen.begin() + 15, 0);
    sixteen.push_back(0);

    // The first cases damage the finished text. Those made with Pack are well formed around one
    // bad value, so they get past the checksum to the check they name. Character positions in
    // errors count from 1: the '+' at index 20 is character 21.
    struct Case {
        const char* what;
        std::string text;
        const char* error; // a part of the error
    } cases[] = {
        { "empty", "", "empty" },
        { "truncated", good.substr(0, 50), "truncated: 50 characters, a code has 56" },
        { "cut to its header", good.substr(0, 12), "truncated" },
        { "one character more", good + "A", "too long" },
        { "one character changed", changed, "checksum does not match" },
        { "not a code character", good.substr(0, 20) + "+" + good.substr(21), "character 21 ('+')" },
        { "another format version", BattleCode::ToBase64Url(BattleCode::Pack(2, 1, 7, 3, cells)),
            "battle code version 2" },
        { "other battle rules", BattleCode::ToBase64Url(BattleCode::Pack(1, 9, 7, 3, cells)),
            "battle rules version 9" },
        { "level 0", BattleCode::ToBase64Url(BattleCode::Pack(1, 1, 7, 0, cells)), "level 0 is out of range" },
        { "a unit that does not exist", BattleCode::ToBase64Url(BattleCode::Pack(1, 1, 7, 3, unknownUnit)),
            "player formation, cell 12: unit 1025 does not exist" },
        { "16 cells", BattleCode::ToBase64Url(BattleCode::Pack(1, 1, 7, 3, sixteen)),
            "formations have 16 cells; a formation has 15" },
    };
    for (const Case& c : cases) {
        std::string error;
        auto decoded = BattleCode::Decode(c.text, error);
        EXPECT_FALSE(decoded) << c.what << " was read as a battle";
        // Looks for a part of the message, so its other wording may change.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

// Tries all 63 other characters at each of the 56 positions, 3528 texts in all, and none may
// decode.
TEST_F(BattleCodes, NoSingleCharacterChangeReadsAsABattle)
{
    BattleCode base;
    base.player = { 0, 2001, 0, 0, 0, 0, 0, 0, 0, 0, 1001, 1002, 1003, 0, 0 };
    base.enemy = { 1002, 1002, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    const std::string good = EncodeOrFail(base);
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    int accepted = 0;
    for (size_t i = 0; i < good.size(); ++i)
        for (const char* a = alphabet; *a; ++a) {
            if (*a == good[i])
                continue;
            std::string text = good;
            text[i] = *a;
            std::string error;
            if (BattleCode::Decode(text, error)) {
                // Counting on instead of stopping lists each accepted change with its position.
                ++accepted;
                ADD_FAILURE() << "position " << i << " changed to '" << *a << "' still decodes";
            }
        }
    EXPECT_EQ(accepted, 0);
}

TEST_F(BattleCodes, BattlesThatCannotBeWrittenAreRefused)
{
    // 1025 could be written as 25 but arms.json lacks it. 3001 would become 1033, far beyond six
    // bits. The codes start from BattleCode's defaults, and each case spoils one field.
    struct Case {
        const char* what;
        BattleCode code;
        const char* error;
    } cases[3];
    cases[0] = { "an id arms.json lacks", {}, "enemy formation, cell 4: unit 1025 does not exist" };
    cases[0].code.enemy[4] = 1025;
    cases[1] = { "an id beyond the code's range", {}, "player formation, cell 0: unit 3001 cannot be written" };
    cases[1].code.player[0] = 3001;
    cases[2] = { "level 0", {}, "level 0 is not a level" };
    cases[2].code.level = 0;
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(c.code.Encode(error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
    std::array<int32_t, BattleCode::kCells> cells {};
    std::string error;
    // Sixteen zeros, one more than a formation holds.
    EXPECT_FALSE(BattleCode::ParseFormation("0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0", cells, error));
    EXPECT_NE(error.find("has 16 cells, not 15"), std::string::npos) << error;
}

} // namespace
