// A store that cannot write its file tells the player on screen, once per
// failure streak, and tells again when saving works again: the running game
// with the host's notice, each store's file made unwritable in turn.
#include "base/SaveNotice.h"

#include "GameFixture.h"
#include "ads/AdsData.h"
#include "base/GameEvent.h"
#include "base/GameSetting.h"
#include "ui/pages/PreparePage.h"
#include "ui/popups/UGUITip.h"

#include <algorithm>
#include <functional>

namespace {

using gamefixture::Save;

class SaveNotices : public GameFixture {
protected:
    void SetUp() override
    {
        SaveNotice::ResetForTests();
        UGUITip::ResetCache();
    }
    void TearDown() override
    {
        GameEvent::RemoveEvent(GameEventCode::OnSaveNotice, noticeToken);
        SaveNotice::ResetForTests();
        UGUITip::ResetCache();
    }
    int noticeToken = 0;
    // The game as the host starts it: notices float over the pages.
    void StartWithNotices()
    {
        WriteSave(Save(3, "1000000"));
        Start();
        UGUITip::ResetCache();
        noticeToken = UGUITip::ShowSaveNotices();
    }
    // The notices on screen, oldest first, their lines joined with spaces.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> out;
        for (UGUITip* tip : world->FindObjectsOfType<UGUITip>()) {
            if (tip->IsDestroyed() || !tip->GetNode()->ActiveInHierarchy())
                continue;
            auto* text = tip->GetNode()->GetComponentInChildren<engine::Text>(true);
            std::string s = text ? text->GetText() : "<no text>";
            std::replace(s.begin(), s.end(), '\n', ' ');
            out.push_back(s);
        }
        return out;
    }
    // A directory where the store's file goes: replacing it fails.
    void Block(const std::string& file)
    {
        std::filesystem::remove_all(dir + "/" + file);
        std::filesystem::create_directories(dir + "/" + file + "/held");
    }
    void Unblock(const std::string& file) { std::filesystem::remove_all(dir + "/" + file); }
    nlohmann::json FileJson(const std::string& file)
    {
        std::ifstream in(dir + "/" + file);
        return nlohmann::json::parse(in, nullptr, false);
    }
};

struct StoreCase {
    const char* store;
    const char* file;
    std::function<void()> change; // one change of the store, which writes its file
    std::function<bool()> holdsLast; // the file holds the last change
};

TEST_F(SaveNotices, AFailedWriteIsShownOncePerStreakAndProgressSavedWhenItWritesAgain)
{
    const StoreCase cases[] = {
        { "the save", "PlayerData.json",
            [this] {
                PreparePage* page = Page<PreparePage>();
                ASSERT_NE(page, nullptr);
                TapNode(page->GetChild("btns/btnMelee"));
            },
            [this] {
                auto j = FileJson("PlayerData.json");
                return j.is_object() && j["meleeCount"] == PlayerData::meleeCount();
            } },
        { "the ad counters", "AdsData.json", [] { AdsData::AddRewardCount(); },
            [this] {
                auto j = FileJson("AdsData.json");
                return j.is_object() && j["sumRewardCount"] == AdsData::sumRewardCount();
            } },
        { "the preferences", "prefs.json",
            [] {
                GameSetting::Volume() = GameSetting::Volume() > 0.5f ? 0.25f : 0.75f;
                GameSetting::Save();
            },
            [] {
                float kept = GameSetting::Volume();
                GameSetting::Reload();
                return GameSetting::Volume() == kept;
            } },
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.store);
        StartWithNotices();
        ASSERT_TRUE(Shown().empty());
        Block(c.file);
        c.change();
        Frames(2);
        c.change();
        Frames(2);
        EXPECT_EQ(Shown(), std::vector<std::string> { "Progress could not be saved: Is a directory" })
            << "one notice for the whole streak";
        EXPECT_GE(log.Count("Is a directory"), 2) << "every failure is logged";

        Unblock(c.file);
        c.change();
        Frames(2);
        std::vector<std::string> shown = Shown();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), "Progress saved");
        EXPECT_TRUE(c.holdsLast()) << "the last change is on disk";
        c.change();
        Frames(2);
        shown = Shown();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "Progress saved"), 1) << "said once";
        // The notice rises away after its stay.
        ASSERT_TRUE(FramesUntil([&] { return Shown().empty(); }, 600));
        Stop();
        SaveNotice::ResetForTests();
    }
}

// The notice is a panel of the pages' kind drawn over them, in the upper
// part of the screen, and a long reason is broken into lines that fit it.
TEST_F(SaveNotices, TheNoticeIsAPanelWhoseLinesFitIt)
{
    StartWithNotices();
    UGUITip::Tip("Progress could not be saved: No space left on device");
    auto tips = world->FindObjectsOfType<UGUITip>();
    ASSERT_EQ(tips.size(), 1u);
    engine::Node* tip = tips[0]->GetNode();
    auto* panel = tip->GetComponent<engine::UiImage>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->sprite, "Sprites/UiPanel");
    EXPECT_NE(panel->GetSprite(), nullptr) << "the picture of the pages' panels";
    auto* text = tip->GetComponentInChildren<engine::Text>(true);
    ASSERT_NE(text, nullptr);
    float width = text->GetNode()->GetComponent<engine::RectTransform>()->Size().x;
    std::string lines = text->GetText();
    EXPECT_NE(lines.find('\n'), std::string::npos) << lines;
    size_t start = 0;
    while (start <= lines.size()) {
        size_t nl = lines.find('\n', start);
        std::string line = lines.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        EXPECT_LE(engine::UiFonts::Measure(text->font, text->fontSize, line).x, width) << line;
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    // Over the pages and everything else on screen.
    engine::Canvas::ForceUpdateCanvases();
    std::vector<engine::Canvas*> order = engine::Canvas::DrawOrder();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), tip->GetComponent<engine::Canvas>());
    engine::Vector2 at = ScreenCentre(tip);
    EXPECT_GT(at.y, 960.0f / 2) << "above the middle of the screen";
    EXPECT_LT(at.y, 960.0f);
}

} // namespace
