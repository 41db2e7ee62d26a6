// The page templates mark their buttons for the window's keys: Esc on every
// close button, Space/Enter on each page's main button (BATTLE, OK,
// COLLECT) and on nothing a player might press by mistake (videos, buying).
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace {

struct Marks {
    bool cancel = false, submit = false;
};

// Button path (below the page) -> its key marks, for every button of a template.
void CollectButtons(const nlohmann::json& node, const std::string& path, std::map<std::string, Marks>& out)
{
    bool button = false;
    Marks marks;
    for (const auto& c : node.value("components", nlohmann::json::array())) {
        if (c.value("type", "") == "Button")
            button = true;
        if (c.value("type", "") == "KeyShortcut") {
            marks.cancel = c["fields"].value("cancel", false);
            marks.submit = c["fields"].value("submit", false);
        }
    }
    if (button)
        out[path] = marks;
    for (const auto& child : node.value("children", nlohmann::json::array()))
        CollectButtons(child,
            path.empty() ? child["name"].get<std::string>() : path + "/" + child["name"].get<std::string>(), out);
}

TEST(PageKeys, CloseButtonsTakeEscAndMainButtonsTakeSpaceAndEnter)
{
    // The one button per page that Space and Enter press.
    const std::map<std::string, std::string> submit = {
        { "PreparePage", "btnBattle" }, { "PopupPage", "content/btnClose" }, // OK
        { "SceneUnlockPage", "content/btnClose" }, // OK
        { "UnitUnlockPage", "content/btnClose" }, // OK
        { "SetPage", "panel/btnOk" }, { "OfflinePage", "content/btnCollect" }, { "GiveUnitPage", "content/btnCollect" },
        { "FlyDragonPage", "content/btnCollect" }, { "RewardPage", "rewardBtn" }, // the plain collect, not the video
    };
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MF_SOURCE_DIR) + "/content/ui")) {
        std::string file = entry.path().filename().string();
        const std::string suffix = ".template.json";
        if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string page = file.substr(0, file.size() - suffix.size());
        if (page == "DemoPage")
            continue; // the engine demo's page
        std::ifstream in(entry.path());
        std::map<std::string, Marks> buttons;
        CollectButtons(nlohmann::json::parse(in), "", buttons);
        ++pages;
        for (const auto& [path, marks] : buttons) {
            bool isClose = path.size() >= 8 && path.compare(path.size() - 8, 8, "btnClose") == 0;
            EXPECT_EQ(marks.cancel, isClose) << page << "/" << path << ": Esc belongs on close buttons only";
            auto main = submit.find(page);
            bool isMain = main != submit.end() && main->second == path;
            EXPECT_EQ(marks.submit, isMain) << page << "/" << path;
        }
        if (auto main = submit.find(page); main != submit.end()) {
            EXPECT_TRUE(buttons.count(main->second)) << page << " has no " << main->second;
        }
    }
    EXPECT_GE(pages, static_cast<int>(submit.size()));
}

} // namespace
