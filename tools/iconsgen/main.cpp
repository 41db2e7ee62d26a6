// mf_iconsgen: writes the generated sprites.
//   mf_iconsgen --config <content/config> --out <generated dir>
//   mf_iconsgen --app-icon <dir> --name <icon name>
// Unit and lock icons for every record of arms.json and level icons for
// level.json go to <out>/uniticon/; the UI sprites go to <out>/ui/Sprites/.
// Only changed files are rewritten. --app-icon writes the application icon
// as <dir>/<n>x<n>/apps/<icon name>.png for each installed size (a hicolor
// icon theme tree).
#include "tools/lib/FileUtil.h"
#include "tools/lib/GameNames.h"
#include "tools/lib/Icons.h"
#include "tools/lib/PageSprites.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    fs::path config, out, appIcon;
    std::string iconName;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string arg = argv[i];
        if (arg == "--config")
            config = argv[i + 1];
        else if (arg == "--out")
            out = argv[i + 1];
        else if (arg == "--app-icon")
            appIcon = argv[i + 1];
        else if (arg == "--name")
            iconName = argv[i + 1];
    }
    if (!appIcon.empty()) {
        if (!tools::IsSafeAssetName(iconName) || iconName.find('/') != std::string::npos) {
            std::fprintf(stderr, "mf_iconsgen: error: --app-icon needs --name with a plain file name\n");
            return 2;
        }
        std::string error;
        for (int size : tools::kAppIconSizes) {
            std::string sz = std::to_string(size);
            fs::path path = appIcon / (sz + "x" + sz) / "apps" / (iconName + ".png");
            if (!tools::WriteIfChanged(path.string(), tools::AppIconPng(size), nullptr, &error)) {
                std::fprintf(stderr, "mf_iconsgen: error: %s\n", error.c_str());
                return 1;
            }
        }
        return 0;
    }
    if (config.empty() || out.empty()) {
        std::fprintf(stderr, "usage: mf_iconsgen --config <content/config> --out <generated dir>\n");
        return 2;
    }
    std::string error;
    std::vector<tools::UnitNames> units;
    tools::LevelIconNames levels;
    bool unitFallback = false, levelFallback = false;
    if (!tools::ReadUnitNames(config / "arms.json", units, unitFallback, error)
        || !tools::ReadLevelIconNames(config / "level.json", levels, levelFallback, error)) {
        std::fprintf(stderr, "mf_iconsgen: error: %s\n", error.c_str());
        return 1;
    }
    if (unitFallback)
        std::printf("mf_iconsgen: no arms.json yet, using the fallback unit list\n");
    if (levelFallback)
        std::printf("mf_iconsgen: no level.json yet, using the fallback level icon list\n");

    // Asset name -> bytes. A name used twice (two grades sharing an icon)
    // keeps the first drawing, in id order.
    std::map<std::string, std::string> icons;
    for (const tools::UnitNames& u : units) {
        if (!u.icon.empty() && !icons.count(u.icon))
            icons[u.icon] = tools::UnitIconPng(u.type, u.grade);
        if (!u.lockIcon.empty() && !icons.count(u.lockIcon))
            icons[u.lockIcon] = tools::LockIconPng(u.type, u.grade);
    }
    for (const std::string& name : levels.small)
        if (!icons.count(name))
            icons[name] = tools::LevelSmallIconPng(name);
    for (const std::string& name : levels.big)
        if (!icons.count(name))
            icons[name] = tools::LevelBigIconPng(name);

    int written = 0, total = 0;
    auto write = [&](const fs::path& path, const std::string& bytes) {
        bool changed = false;
        if (!tools::WriteIfChanged(path.string(), bytes, &changed, &error)) {
            std::fprintf(stderr, "mf_iconsgen: error: %s\n", error.c_str());
            return false;
        }
        written += changed;
        ++total;
        return true;
    };
    for (const auto& [name, png] : icons) {
        if (!tools::IsSafeAssetName(name)) {
            std::fprintf(stderr, "mf_iconsgen: error: icon name '%s' in %s is not a valid asset name\n", name.c_str(),
                config.string().c_str());
            return 1;
        }
        if (!write(out / "uniticon" / (name + ".png"), png))
            return 1;
    }
    for (const auto& [name, png] : tools::UiSpritePngs())
        if (!write(out / "ui" / (name + ".png"), png))
            return 1;
    for (const auto& [name, png] : tools::PageSpritePngs())
        if (!write(out / "ui" / (name + ".png"), png))
            return 1;
    std::printf("mf_iconsgen: %d sprites, %d rewritten\n", total, written);
    return 0;
}
