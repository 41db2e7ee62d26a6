// balancegen: writes arms.json and level.json from the balance model.
//   balancegen <dir>          write both tables into <dir> (only when changed)
//   balancegen --check <dir>  exit 1 when the tables in <dir> differ
//   balancegen --summary      print the main curve of the balance note
#include "tools/balancegen/BalanceModel.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps the bytes exactly as stored, so callers can compare them with the generated
// text. False means the file could not be opened, and out is then untouched; an empty file gives
// true and an empty string.
bool ReadAll(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// An identical file is never opened for writing, so its modification time stays. A file that
// cannot be read counts as changed and goes on to the write.
bool WriteIfChanged(const std::string& path, const std::string& bytes)
{
    std::string old;
    if (ReadAll(path, old) && old == bytes)
        return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing first brings buffered write errors into the stream state tested below; the
    // destructor would drop them silently.
    out.flush();
    if (!out) {
        std::cerr << "balancegen: cannot write '" << path << "'\n";
        return false;
    }
    return true;
}

// Empty cells hold 0 and match no unit, as ids start at 1001. A repeated id counts once per cell:
// level 2 has two 1001 units, so 120 + 120 = 240.
long long SumHp(const balancegen::Level& lv, const std::vector<balancegen::Unit>& units)
{
    long long sum = 0;
    for (int id : lv.cells)
        for (const auto& u : units)
            if (u.id == id)
                sum += u.hp;
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace balancegen;
    std::vector<Unit> units = BuildUnits();
    std::vector<Level> levels = BuildLevels();
    std::string arms = ArmsJson(units);
    std::string level = LevelJson(levels);
    std::string a1 = argc > 1 ? argv[1] : "";
    if (a1 == "--summary") {
        std::printf("arms.json %zu bytes, level.json %zu bytes\n", arms.size(), level.size());
        std::printf("%6s %-14s %-50s %10s %12s %6s %s\n", "level", "CostFactor", "Reward", "value", "sumHp", "batch",
            "formation");
        for (const Level& lv : levels) {
            int l = lv.id;
            // Any further argument, whatever its text, prints every level.
            if (argc > 2 ? true
                         : (l == 1 || l == 2 || l == 3 || l == 10 || l == 50 || l == 100 || l == 200 || l == 300
                             || l == 500 || l == 700 || l == 900 || l == 1000))
                std::printf("%6d %-14s %-50s %10lld %12lld %3d x%d %s gift %d\n", l, lv.costFactor.c_str(),
                    lv.reward.c_str(), lv.enemyValue, SumHp(lv, units), lv.unitLevel, lv.unitCount,
                    FormationText(lv).c_str(), lv.freeWarrior);
        }
        return 0;
    }
    if (a1 == "--check" && argc == 3) {
        std::string dir = argv[2];
        std::string oldArms, oldLevel;
        // A table that cannot be opened counts as different.
        bool same = ReadAll(dir + "/arms.json", oldArms) && oldArms == arms && ReadAll(dir + "/level.json", oldLevel)
            && oldLevel == level;
        if (!same)
            std::cerr << "balancegen: tables in '" << dir << "' differ from the balance model\n";
        return same ? 0 : 1;
    }
    // Rejecting a leading dash keeps a mistyped option, or --check without its directory, from
    // being used as an output path.
    if (argc != 2 || a1.empty() || a1[0] == '-') {
        std::cerr << "usage: balancegen <dir> | --check <dir> | --summary [all]\n";
        return 2;
    }
    // If arms.json fails, level.json is not attempted. The directory must already exist, since
    // opening a stream does not create it.
    return WriteIfChanged(a1 + "/arms.json", arms) && WriteIfChanged(a1 + "/level.json", level) ? 0 : 1;
}
