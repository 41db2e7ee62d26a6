#pragma once
// The balance model of content/BALANCE.md, as code: builds the exact text of
// content/config/arms.json and content/config/level.json. Header-only so that
// the generator and the test that checks the committed tables run the same
// code. Deterministic: integer and fixed decimal arithmetic for everything
// written; the floating-point steps (the gift target and the enemy's share of
// the expected army) are compared or rounded to whole grade-1 units.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace balancegen {

constexpr int Grades = 20; // grades per unit kind: ids 1001..1020, 2001..2020
constexpr int Levels = 1000; // level table 1..1000
constexpr int Cells = 15; // enemy grid cells (rows of five)
constexpr int FreeCount = 2; // lifetime free purchases per kind
constexpr int BuysPerReward = 3; // units a full level reward buys at the expected count

struct Unit {
    int id = 0;
    int type = 0; // 1 melee, 2 ranged
    int grade = 0;
    long long hp = 0;
    long long atk = 0;
    std::string name, prefab, projectile, atkSound, deathSound, icon, lockIcon;
    int moveSpeed100 = 0, obsRadius100 = 0, atkRange100 = 0, uiHeight100 = 0; // hundredths
};

struct Level {
    int id = 0;
    std::array<int, Cells> cells {};
    std::string costFactor, reward, scene, smallIcon, bigIcon;
    int meleeFree = 0, remoteFree = 0, unitLevel = 0, unitCount = 0, freeWarrior = 0, freeUnitCount = 0;
    long long enemyValue = 0; // sum of 2^(grade-1) over the formation
    int baseGrade = 0;
};

namespace detail {

inline std::string Two(int v)
{
    return (v < 10 ? "0" : "") + std::to_string(v);
}

// 1234 -> "12.34", 300 -> "3", 250 -> "2.5"
inline std::string Hundredths(int v)
{
    std::string s = std::to_string(v / 100);
    int f = v % 100;
    if (f == 0)
        return s;
    s += '.';
    s += char('0' + f / 10);
    if (f % 10)
        s += char('0' + f % 10);
    return s;
}

// Keeps the first `digits` significant digits of a positive integer.
inline long long Significant(long long v, int digits)
{
    long long scale = 1;
    while (v / scale >= 1) {
        scale *= 10;
    }
    // scale is 10^len
    long long keep = 1;
    for (int i = 0; i < digits; ++i)
        keep *= 10;
    if (scale <= keep)
        return v;
    long long unit = scale / keep;
    return v / unit * unit;
}

// Decimal text of mantissa * 10^exp10 (mantissa > 0), trailing fraction zeros trimmed.
inline std::string ScaledText(std::string mantissa, int exp10)
{
    if (exp10 >= 0)
        return mantissa + std::string(static_cast<size_t>(exp10), '0');
    size_t frac = static_cast<size_t>(-exp10);
    if (mantissa.size() <= frac)
        mantissa = std::string(frac - mantissa.size() + 1, '0') + mantissa;
    std::string s = mantissa.substr(0, mantissa.size() - frac) + "." + mantissa.substr(mantissa.size() - frac);
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

// Base-1e9 little-endian unsigned big integer, only what the model needs.
struct BigUInt {
    std::vector<uint32_t> limbs { 1 };
    void Multiply(uint32_t f)
    {
        uint64_t carry = 0;
        for (auto& l : limbs) {
            uint64_t cur = uint64_t(l) * f + carry;
            l = uint32_t(cur % 1000000000u);
            carry = cur / 1000000000u;
        }
        while (carry) {
            limbs.push_back(uint32_t(carry % 1000000000u));
            carry /= 1000000000u;
        }
    }
    std::string Text() const
    {
        std::string s = std::to_string(limbs.back());
        for (size_t i = limbs.size() - 1; i-- > 0;) {
            std::string part = std::to_string(limbs[i]);
            s += std::string(9 - part.size(), '0') + part;
        }
        return s;
    }
};

// Fill orders of the enemy grid: melee from the row facing the player (row 0)
// backwards, ranged from the back row (row 2) forwards; middle of a row first.
constexpr std::array<int, Cells> MeleeOrder { 2, 1, 3, 0, 4, 7, 6, 8, 5, 9, 12, 11, 13, 10, 14 };
constexpr std::array<int, Cells> RemoteOrder { 12, 11, 13, 10, 14, 7, 6, 8, 5, 9, 2, 1, 3, 0, 4 };

inline const char* MeleeNames[Grades] = { "Recruit", "Militia", "Footman", "Swordsman", "Spearman", "Shieldbearer",
    "Halberdier", "Veteran", "Man-at-Arms", "Knight", "Templar", "Guardian", "Warlord", "Paladin", "Champion", "Warden",
    "Titan Guard", "Dragon Knight", "Immortal", "Sovereign" };
inline const char* RemoteNames[Grades] = { "Slinger", "Hunter", "Archer", "Crossbowman", "Longbowman", "Ranger",
    "Marksman", "Sharpshooter", "Apprentice Mage", "Fire Mage", "Frost Mage", "Storm Mage", "Sorcerer", "Warlock",
    "Archmage", "Elementalist", "Stormcaller", "Dragon Mage", "Astral Sage", "Arcanist" };

// Projectile and attack-sound families: one per five grades.
inline const char* RemoteProjectiles[4] = { "Arrow_01", "Arrow_02", "Magic_01", "Magic_02" };

} // namespace detail

// Base statistics per kind: melee 120 Hp / 20 Atk, ranged 60 Hp / 40 Atk at
// grade 1. Grade 2 is 1.9 times grade 1 (the tutorial's opponent, see the
// balance note); from grade 3 on Hp and Atk grow by 2.05 a grade, so a merged
// unit (4.2 times the duel strength of one part) is worth a little more than
// its two parts (4 times by the square law). Three significant digits.
constexpr int GrowthPercent = 205;

inline std::vector<Unit> BuildUnits()
{
    using namespace detail;
    std::vector<Unit> units;
    for (int type = 1; type <= 2; ++type) {
        // Exact values in thousandths.
        long long hp = type == 1 ? 120000 : 60000;
        long long atk = type == 1 ? 20000 : 40000;
        for (int g = 1; g <= Grades; ++g) {
            Unit u;
            u.type = type;
            u.grade = g;
            u.id = type * 1000 + g;
            u.hp = Significant((hp + 500) / 1000, 3);
            u.atk = Significant((atk + 500) / 1000, 3);
            int percent = g == 1 ? 190 : GrowthPercent;
            hp = hp * percent / 100;
            atk = atk * percent / 100;
            std::string kind = type == 1 ? "Melee" : "Remote";
            std::string tag = kind + "_" + Two(g);
            u.name = type == 1 ? MeleeNames[g - 1] : RemoteNames[g - 1];
            u.prefab = tag;
            u.icon = "Icon_" + tag;
            u.lockIcon = "Lock_" + tag;
            int family = (g - 1) / 5 + 1;
            u.atkSound = kind + "_Atk_" + Two(family);
            u.deathSound = kind + "_Death";
            u.projectile = type == 2 ? RemoteProjectiles[family - 1] : "";
            if (type == 1) {
                u.moveSpeed100 = 350 + 5 * g;
                u.obsRadius100 = 45 + g;
                u.atkRange100 = 100;
            } else {
                u.moveSpeed100 = 300 + 5 * g;
                u.obsRadius100 = 40 + g;
                u.atkRange100 = 600;
            }
            u.uiHeight100 = 200 + 6 * g;
            units.push_back(u);
        }
    }
    return units;
}

// ---- the expected casual player -------------------------------------------------
//
// The enemy is measured against the army a casual player has on each level:
// one who buys grade-1 units with the reward, merges every equal pair and
// takes the gift. With every pair merged, the army of one kind is a binary
// counter of its value v (in grade-1 units, a grade-g unit counting
// 2^(g-1)): bit g-1 set means one unit of grade g.

constexpr int RewardUnits = 2; // the full reward buys this many units at the expected count
constexpr int ExpectedBuysTenths = 6; // expected paid purchases per kind and level, in tenths
constexpr int GiftEvery = 5; // a gift every five levels, melee and ranged in turn
constexpr int FullGridLevel = 310; // a merging player's grid is full from here on (the lab)
constexpr int LateRewardShare = 6; // from then on the reward is 1/6 of a unit at that count
constexpr double EarlyMargin = 1.05; // enemy value / expected army value, per kind, levels 80-250
constexpr double LateMargin = 0.7; // the same from level 350 on (linear in between)

// Early on the purchases are much of the army, so a lost battle's reward buys
// a unit that wins the retry: the enemy is a little above the expected army
// there (1.1 to level 60, easing to 1.05 by level 80). Later the army is
// mostly its gift units, a retry changes little, and the enemy eases off to
// 0.7 of it between levels 250 and 350.
inline double Margin(int level)
{
    if (level <= 80)
        return EarlyMargin + 0.05 * std::clamp((80 - level) / 20.0, 0.0, 1.0);
    double t = std::clamp((level - 250) / 100.0, 0.0, 1.0);
    return EarlyMargin + (LateMargin - EarlyMargin) * t;
}

// Paid purchases per kind expected by level L (beyond the two free ones): 0.6 a
// level to level 400, 0.3 a level after (by then the grid of a player who
// merges everything is mostly full and purchases slow down).
inline long long ExpectedCount(int level)
{
    if (level <= 3)
        return 0;
    long long early = 2 + ExpectedBuysTenths * (std::min(level, 400) - 3) / 10;
    return early + (level > 400 ? ExpectedBuysTenths * (level - 400) / 20 : 0);
}

// Grades a merged army of value v reaches (the grade of its strongest unit).
inline int TopGrade(long long v)
{
    int g = 0;
    while (v > 0 && g < Grades) {
        ++g;
        v >>= 1;
    }
    return g;
}

// Value one kind gets from paid grade-1 purchases by level L (two free ones, then
// the expected count).
inline long long DustValue(int level)
{
    return level < 3 ? 1 : 2 + ExpectedCount(level);
}

// The value per kind the gifts give: doubling about every 59 levels, from a
// grade-4 unit on level 5 to a grade-20 unit near level 950.
inline double GiftTarget(int level)
{
    return std::exp2(3.0 + 16.0 * (level - 5) / 945.0);
}

inline std::vector<Level> BuildLevels()
{
    using namespace detail;
    std::vector<Level> levels;
    BigUInt pow11; // 11^(level-1)
    long long gifts[2] = { 0, 0 }; // value the gifts gave so far, melee and ranged
    long long lastEnemy[2] = { 0, 0 }; // enemy value per kind on the level before
    int lastGiftGrade = 0; // grade of the latest gift so far, of either kind
    long long rewardMant = 0; // the reward before: rewardMant x 10^rewardExp
    int rewardExp = 0;
    for (int L = 1; L <= Levels; ++L) {
        if (L > 1)
            pow11.Multiply(11);
        Level lv;
        lv.id = L;

        // CostFactor: 1.1^(L-1) to four significant digits.
        std::string p = pow11.Text();
        int len = int(p.size());
        std::string mant = p.substr(0, std::min(len, 4));
        int exp10 = (len - int(mant.size())) - (L - 1);
        while (mant.size() > 1 && mant.back() == '0') {
            mant.pop_back();
            ++exp10;
        }
        lv.costFactor = ScaledText(mant, exp10);

        // Reward: the full reward buys RewardUnits units at the purchase count
        // expected at this level, three significant digits.
        long long expected = ExpectedCount(L);
        long long perUnit = 160 + 128 * expected;
        // Once the grid is full the player buys nothing more and the gold has nothing
        // to buy: the reward eases (1 % a level while the prices grow 10 %) down to a
        // sixth of a unit at the count expected when the grid filled, so the gold settles
        // near 1.4 prices (a unit always affordable) instead of piling up. A player who
        // bought more than that (higher prices) then runs short of a paid unit, and the
        // free batches show (they show only while no paid unit is affordable).
        long long full = std::stoll(mant) * perUnit * RewardUnits;
        long long late = std::stoll(mant) * (160 + 128 * ExpectedCount(FullGridLevel)) / LateRewardShare;
        long long product = full;
        int pexp = exp10;
        if (L >= FullGridLevel && late < full) {
            // prev x 1.01, rounded up to three significant digits, in this level's exponent.
            long long eased = (rewardMant * 101 + 99) / 100;
            int eexp = rewardExp;
            while (eased >= 1000) {
                eased = (eased + 9) / 10;
                ++eexp;
            }
            // Compare late (x 10^exp10) with eased (x 10^eexp) at a shared exponent.
            int lo = std::min(exp10, eexp);
            double lateV = double(late) * std::pow(10.0, exp10 - lo);
            double easedV = double(eased) * std::pow(10.0, eexp - lo);
            if (easedV > lateV) {
                product = eased;
                pexp = eexp;
            } else {
                product = late;
            }
        }
        std::string prodText = std::to_string(product);
        int rexp = pexp;
        if (prodText.size() > 3) {
            rexp += int(prodText.size()) - 3;
            prodText = prodText.substr(0, 3);
        }
        rewardMant = std::stoll(prodText);
        rewardExp = rexp;
        lv.reward = ScaledText(prodText, rexp);
        // A reward of three significant digits at least 320 is a whole number.
        if (lv.reward.find('.') != std::string::npos)
            lv.reward = lv.reward.substr(0, lv.reward.find('.'));

        lv.meleeFree = FreeCount;
        lv.remoteFree = FreeCount;

        // Gift: every GiftEvery levels from level 5, melee and ranged in turn, one
        // unit of the grade of the kind's gift unit once the target has doubled:
        // it merges with that unit, so the gifts of a kind stay one unit whose
        // grade rises by one (the first gift is a grade-4 unit).
        if (L >= 5 && L % GiftEvery == 0) {
            int kind = (L / GiftEvery) % 2 == 1 ? 0 : 1;
            long long& w = gifts[kind];
            long long give = 0;
            if (w == 0)
                give = 8;
            else if (w < (1LL << (Grades - 1)) && GiftTarget(L + 2 * GiftEvery) >= double(2 * w))
                give = w;
            if (give) {
                w += give;
                lv.freeWarrior = (kind == 0 ? 1000 : 2000) + TopGrade(give);
                lv.freeUnitCount = 1;
                lastGiftGrade = TopGrade(give);
            }
        }

        // Formation.
        std::vector<int> melee, remote; // grades
        if (L == 1) {
            melee = { 2 }; // beats a lone 1001, loses to 1001 + 2001
        } else if (L == 2) {
            melee = { 1, 1 }; // loses to 1002 + 2001
        } else {
            // The enemy is a merged army like the player's, worth Margin of the army
            // expected for each kind, kept to its three strongest units: the battle
            // favours many bodies over a few giants, so the enemy takes the giants'
            // side and a player whose units are spread out has the easier fight.
            for (int kind = 0; kind < 2; ++kind) {
                double army = double(DustValue(L) + gifts[kind]);
                if (L < 5) // melee only before level 5, worth both kinds
                    army = kind == 0 ? 2 * army : 0;
                long long v = std::max(lastEnemy[kind], std::llround(Margin(L) * army));
                lastEnemy[kind] = v;
                auto& list = kind == 0 ? melee : remote;
                for (int g = Grades - 1; g >= 1 && list.size() < 3; --g) {
                    long long unit = 1LL << (g - 1);
                    long long count = g == Grades - 1 ? v / unit : (v / unit) & 1;
                    for (long long i = 0; i < count; ++i)
                        list.push_back(g);
                }
            }
            // Strongest first; at most 15 units: the weakest go.
            while (melee.size() + remote.size() > size_t(Cells))
                (melee.size() >= remote.size() ? melee : remote).pop_back();
        }
        lv.cells.fill(0);
        size_t mi = 0;
        for (int cell : MeleeOrder) {
            if (mi == melee.size())
                break;
            lv.cells[size_t(cell)] = 1000 + melee[mi++];
        }
        size_t ri = 0;
        for (int cell : RemoteOrder) {
            if (ri == remote.size())
                break;
            if (lv.cells[size_t(cell)] != 0)
                continue;
            lv.cells[size_t(cell)] = 2000 + remote[ri++];
        }
        int top = 0, topId = 0;
        for (int id : lv.cells) {
            if (!id)
                continue;
            int g = id % 1000;
            lv.enemyValue += 1LL << (g - 1);
            if (g > top || (g == top && id < topId)) {
                top = g;
                topId = id;
            }
        }
        int minGrade = Grades;
        for (int id : lv.cells)
            if (id)
                minGrade = std::min(minGrade, id % 1000);
        lv.baseGrade = minGrade;

        // Ad batch: two units of the latest gift's grade (one grade-1 unit before the
        // first gift). The two pair with each other, so a batch never takes a cell
        // for good; the unit they make is worth the gift unit of a player who merges
        // every gift, and a gift that a stronger army cannot pair with pairs with a
        // batch unit instead.
        lv.unitLevel = std::max(1, lastGiftGrade);
        lv.unitCount = lastGiftGrade ? 2 : 1;

        // Battle scene changes every 50 levels, cycling through three scenes.
        int sceneNo = (L - 1) / 50 % 3 + 1;
        lv.scene = "BattleScene" + std::to_string(sceneNo);
        lv.bigIcon = "BigIcon_BattleScene" + std::to_string(sceneNo);
        // Small icon: the strongest enemy unit's icon.
        lv.smallIcon = std::string("Icon_") + (topId / 1000 == 1 ? "Melee_" : "Remote_") + Two(top);
        levels.push_back(lv);
    }
    return levels;
}

inline std::string ArmsJson(const std::vector<Unit>& units)
{
    using namespace detail;
    std::string s = "[\n";
    for (size_t i = 0; i < units.size(); ++i) {
        const Unit& u = units[i];
        s += "{\"Id\":" + std::to_string(u.id) + ",\"Type\":" + std::to_string(u.type) + ",\"Prefab\":\"" + u.prefab
            + "\",\"Hp\":" + std::to_string(u.hp) + ",\"Atk\":" + std::to_string(u.atk) + ",\"AtkSound\":\""
            + u.atkSound + "\",\"HitSound\":\"\",\"DeathSound\":\"" + u.deathSound
            + "\",\"ShootSound\":\"\",\"ShootHitSound\":\"\",\"ProjectilePrefab\":\"" + u.projectile
            + "\",\"MoveSpeed\":" + Hundredths(u.moveSpeed100) + ",\"ObsRadius\":" + Hundredths(u.obsRadius100)
            + ",\"AtkRange\":" + Hundredths(u.atkRange100) + ",\"UIHeight\":" + Hundredths(u.uiHeight100)
            + ",\"Name\":\"" + u.name + "\",\"Icon\":\"" + u.icon + "\",\"LockIcon\":\"" + u.lockIcon + "\"}";
        s += i + 1 < units.size() ? ",\n" : "\n";
    }
    s += "]\n";
    return s;
}

inline std::string FormationText(const Level& lv)
{
    std::string f;
    for (size_t i = 0; i < lv.cells.size(); ++i) {
        if (i)
            f += '|';
        f += std::to_string(lv.cells[i]);
    }
    return f;
}

inline std::string LevelJson(const std::vector<Level>& levels)
{
    std::string s = "[\n";
    for (size_t i = 0; i < levels.size(); ++i) {
        const Level& lv = levels[i];
        s += "{\"Id\":" + std::to_string(lv.id) + ",\"Formation\":\"" + FormationText(lv) + "\",\"CostFactor\":\""
            + lv.costFactor + "\",\"MeleeFreeCount\":" + std::to_string(lv.meleeFree)
            + ",\"RemoteFreeCount\":" + std::to_string(lv.remoteFree) + ",\"Reward\":\"" + lv.reward + "\",\"Scene\":\""
            + lv.scene + "\",\"SmallIcon\":\"" + lv.smallIcon + "\",\"BigIcon\":\"" + lv.bigIcon + "\",\"UnitLevel\":"
            + std::to_string(lv.unitLevel) + ",\"UnitCount\":" + std::to_string(lv.unitCount) + ",\"FreeWarrior\":"
            + std::to_string(lv.freeWarrior) + ",\"FreeUnitCount\":" + std::to_string(lv.freeUnitCount) + "}";
        s += i + 1 < levels.size() ? ",\n" : "\n";
    }
    s += "]\n";
    return s;
}

} // namespace balancegen
