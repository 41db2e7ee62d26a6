#pragma once
// The whole game headless (GameFixture) with the moves a player makes around
// a battle: the battle button, a fight decided at once, the reward page's two
// claims, the flying dragon and its popup, and what the save file on disk
// says (gold, level, army).
#include "GameFixture.h"
#include "engine/ads/AdOverlay.h"
#include "engine/ads/MobileAds.h"
#include "field/FlyDragonMono.h"
#include "ui/framework/AnimationPage.h"
#include "ui/framework/PopupPage.h"
#include "ui/pages/PreparePage.h"
#include "ui/pages/RewardPage.h"
#include "ui/popups/FlyDragonPage.h"

#include <filesystem>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

// Counts the times a file in a folder is replaced by a rename (each whole
// write of a save lands that way), from construction to Count().
class FileReplacements {
public:
    FileReplacements(const std::string& dir, std::string name)
        : fd(inotify_init1(IN_NONBLOCK))
        , file(std::move(name))
    {
        if (fd >= 0)
            // Both halves of each rename: the kernel merges an event with an
            // identical one still queued, and the halves alternate.
            inotify_add_watch(fd, dir.c_str(), IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~FileReplacements()
    {
        if (fd >= 0)
            close(fd);
    }
    FileReplacements(const FileReplacements&) = delete;
    FileReplacements& operator=(const FileReplacements&) = delete;
    bool Watching() const { return fd >= 0; }
    int Count()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                if ((e->mask & IN_MOVED_TO) && e->len && file == e->name)
                    ++count;
                p += sizeof(inotify_event) + e->len;
            }
        return count;
    }

private:
    int fd;
    std::string file;
    int count = 0;
};

class PlayFixture : public GameFixture {
public:
    // Unit id per cell (0 = empty) from (cell, id) pairs.
    static std::vector<int> ArmyOf(std::initializer_list<std::pair<int, int>> units)
    {
        std::vector<int> c(PlayerData::MaxCount, 0);
        for (auto [cell, id] : units)
            c[static_cast<size_t>(cell)] = id;
        return c;
    }

protected:
    PreparePage* PrepPage() { return Page<PreparePage>(); }
    RewardPage* Reward() { return RewardPage::I(); }
    bool RewardOpen() { return Reward() && !Reward()->GetNode()->IsDestroyed(); }
    std::vector<FlyDragonMono*> Dragons() { return world->FindObjectsOfType<FlyDragonMono>(); }
    bool InPrepare() { return MainState() == "Prepare" && PrepPage() != nullptr; }
    // The next prepare phase, once the level-change transition has gone.
    bool BackInPrepare() { return InPrepare() && !RewardOpen() && Page<AnimationPage>() == nullptr; }

    void TapBattle()
    {
        ASSERT_NE(PrepPage(), nullptr);
        TapNode(PrepPage()->GetChild("btnBattle"));
    }
    // One side falls at once: a battle decided in its first frames.
    void WipeOut(UnitManager* team)
    {
        for (UnitController* u : team->UnitControllers())
            u->SetHp(0);
    }
    // Starts the battle, decides it and waits for the reward page.
    void FightTo(bool win)
    {
        TapBattle();
        Frames(2);
        WipeOut(win ? Enemies() : Players());
        ASSERT_TRUE(FramesUntil([&] { return RewardOpen(); }, 60 * 20)) << "no reward page";
    }
    void WaitForPlainButton()
    {
        ASSERT_TRUE(FramesUntil([&] { return RewardOpen(); }, 60 * 20));
        Frames(2); // the page hides the plain button when it starts
        ASSERT_TRUE(
            FramesUntil([&] { return RewardOpen() && Reward()->rewardBtn->GetNode()->ActiveInHierarchy(); }, 60 * 5));
    }
    void WaitForPrepare()
    {
        ASSERT_TRUE(FramesUntil([&] { return BackInPrepare(); }, 60 * 20))
            << "state " << MainState() << ", reward page " << RewardOpen() << ", popup "
            << (Page<PopupPage>() != nullptr) << ", ad " << engine::ads::MobileAds::IsFullScreenShowing();
    }

    // The full-screen ad's close control, pressed where it is drawn.
    bool TapAdClose()
    {
        auto layout = engine::ads::BuildOverlay(engine::ads::MobileAds::Screen(), 540, 960);
        if (!layout.fullScreen)
            return false;
        engine::Vector2 p { layout.closeButton.x + layout.closeButton.width * 0.5f,
            layout.closeButton.y + layout.closeButton.height * 0.5f };
        return engine::ads::TapOverlay(layout, p);
    }
    // Rewarded videos of `seconds` that close by themselves at their end.
    void VideosLast(float seconds) { engine::ads::MobileAds::SetAdSeconds(0.5f, seconds); }

    // A dragon in the middle of the screen is tapped and its video watched;
    // true once its gold popup has closed.
    bool TakeDragon(FlyDragonMono* dragon)
    {
        if (!FramesUntil(
                [&] { return !dragon->GetNode()->IsDestroyed() && ScreenOf(dragon->GetNode()->GetPosition()).x < 300; },
                600))
            return false;
        Tap(ScreenOf(dragon->GetNode()->GetPosition()));
        FlyDragonPage* popup = Page<FlyDragonPage>();
        if (!popup)
            return false;
        Tap(ScreenCentre(popup->GetChild("content/btnAdCollect")));
        if (!FramesUntil([&] { return Page<PopupPage>() != nullptr; }, 300))
            return false;
        return FramesUntil([&] { return Page<PopupPage>() == nullptr; }, 300);
    }

    // ---- the save on disk ----------------------------------------------------
    bool SaveExists() { return std::filesystem::exists(dir + PlayerData::SavePath); }
    std::string SavedGold() { return SaveExists() ? SavedData()["gold"].get<std::string>() : "<no save>"; }
    int SavedLevel() { return SaveExists() ? SavedData()["level"].get<int>() : -1; }
};
