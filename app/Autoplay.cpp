#include "app/Autoplay.h"

#include "base/GuideState.h"
#include "base/MathTool.h"
#include "battle/Sides.h"
#include "battle/UnitController.h"
#include "battle/UnitManager.h"
#include "economy/ArmType.h"
#include "economy/ConfigManager.h"
#include "economy/PlayerData.h"
#include "engine/ads/AdOverlay.h"
#include "engine/ads/MobileAds.h"
#include "engine/core/Camera.h"
#include "engine/core/Display.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selectable.h"
#include "field/FlyDragonMono.h"
#include "field/GridManager.h"
#include "flow/GameController.h"
#include "tutorial/GuideData.h"
#include "tutorial/GuideFinger.h"
#include "tutorial/LevelGuide.h"
#include "ui/framework/PageManager.h"
#include "ui/framework/PopupPage.h"
#include "ui/pages/BattlePage.h"
#include "ui/pages/PreparePage.h"
#include "ui/pages/RewardPage.h"
#include "ui/popups/FlyDragonPage.h"
#include "ui/popups/GiveUnitPage.h"
#include "ui/popups/ISTip.h"
#include "ui/popups/OfflinePage.h"
#include "ui/popups/SceneUnlockPage.h"
#include "ui/popups/UnitUnlockPage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

// An open page of a class: the pages are the nodes under the page manager's
// root (a walk over the whole world each frame costs more than the game).
template <class T> T* OpenPage(engine::World&)
{
    PageManager* manager = PageManager::I();
    if (!manager || manager->IsDestroying())
        return nullptr;
    engine::Node* root = manager->GetNode();
    for (int i = 0; i < root->ChildCount(); ++i) {
        engine::Node* node = root->GetChild(i);
        T* p = node->GetComponent<T>();
        if (p && !p->IsDestroying() && node->ActiveInHierarchy() && !node->IsDestroying())
            return p;
    }
    return nullptr;
}

// A button a player could press now: active, interactable, enabled.
engine::Button* UsableButton(engine::Node* node)
{
    if (!node || !node->ActiveInHierarchy() || node->IsDestroying())
        return nullptr;
    auto* b = node->GetComponent<engine::Button>();
    return b && b->IsInteractable() && b->IsActiveAndEnabled() && !b->IsDestroying() ? b : nullptr;
}

bool ScreenCentre(engine::Node* node, engine::Vector2& out)
{
    auto* rect = node ? node->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect)
        return false;
    engine::Canvas::ForceUpdateCanvases();
    engine::Rect r = engine::RectTransformUtility::ScreenRect(rect);
    if (r.width <= 0 || r.height <= 0)
        return false;
    out = { r.x + r.width * 0.5f, r.y + r.height * 0.5f };
    return true;
}

bool ScreenOfWorld(engine::Vector3 p, engine::Vector2& out)
{
    engine::Camera* cam = engine::Camera::main();
    if (!cam)
        return false;
    engine::Vector3 s = cam->WorldToScreenPoint(p);
    if (s.z <= 0)
        return false;
    out = { s.x, s.y };
    return s.x >= 0 && s.y >= 0 && s.x <= float(engine::Display::width) && s.y <= float(engine::Display::height);
}

double TeamValue(UnitManager* team)
{
    double v = 0;
    if (!team)
        return v;
    for (UnitController* u : team->UnitControllers())
        v += double(u->config.Hp) * double(u->config.Atk);
    return v;
}

GridManager* PlayerGrid()
{
    return PlayerManager::I() ? PlayerManager::I()->Grid() : nullptr;
}
UnitManager* PlayerTeam()
{
    return PlayerManager::I() ? PlayerManager::I()->GetUnitManager() : nullptr;
}
UnitManager* EnemyTeam()
{
    return EnemyManager::I() ? EnemyManager::I()->GetUnitManager() : nullptr;
}

// Unit per player cell, from the units standing there.
std::map<int, UnitController*> UnitsByCell()
{
    std::map<int, UnitController*> cells;
    GridManager* grid = PlayerGrid();
    UnitManager* team = PlayerTeam();
    if (!grid || !team)
        return cells;
    for (UnitController* u : team->UnitControllers())
        if (!u->GetNode()->IsDestroying()) {
            int i = grid->GetIdx(u->GetNode()->GetPosition());
            if (i >= 0 && i < grid->CellCount())
                cells[i] = u;
        }
    return cells;
}

// The same as UnitsByCell, as the unit id per cell (0 for none), into a
// vector that keeps its room from frame to frame.
void FillUnitIdByCell(std::vector<int>& ids)
{
    ids.clear();
    GridManager* grid = PlayerGrid();
    UnitManager* team = PlayerTeam();
    if (!grid || !team)
        return;
    ids.resize(static_cast<size_t>(std::max(0, grid->CellCount())), 0);
    for (UnitController* u : team->UnitControllers())
        if (!u->GetNode()->IsDestroying()) {
            int i = grid->GetIdx(u->GetNode()->GetPosition());
            if (i >= 0 && i < grid->CellCount())
                ids[static_cast<size_t>(i)] = u->config.Id;
        }
}

// log10 of a whole number held as decimal text (the gold outgrows every float); 0 for 0 and below.
double Log10Of(const BigDecimal& number)
{
    const std::string& t = number.ToString();
    size_t start = t.find_first_not_of("-+0");
    size_t point = t.find('.');
    size_t end = point == std::string::npos ? t.size() : point;
    if (t.empty() || t[0] == '-' || start == std::string::npos || start >= end)
        return 0;
    size_t digits = end - start;
    double lead = std::stod(t.substr(start, std::min<size_t>(digits, 15)));
    return std::log10(lead) + double(digits - std::min<size_t>(digits, 15));
}

} // namespace

bool ParseAutoplayPolicy(const std::string& text, AutoplayPolicy& out)
{
    if (text == "greedy")
        out = AutoplayPolicy::Greedy;
    else if (text == "video")
        out = AutoplayPolicy::Video;
    else if (text == "tutorial")
        out = AutoplayPolicy::Tutorial;
    else
        return false;
    return true;
}

const char* AutoplayPolicyName(AutoplayPolicy policy)
{
    switch (policy) {
    case AutoplayPolicy::Greedy:
        return "greedy";
    case AutoplayPolicy::Video:
        return "video";
    case AutoplayPolicy::Tutorial:
        return "tutorial";
    }
    return "?";
}

std::string LevelLine::Format() const
{
    char buf[512];
    std::snprintf(buf, sizeof buf,
        "autoplay: level %d attempt %d %s share %.3f gold %s -> %s prices %s %s army %.4g enemy %.4g time %.1f s"
        " log10 %.3f %.3f %.3f taps %d cells %s",
        level, attempt, won ? "won" : "lost", static_cast<double>(damageShare), goldBefore.c_str(), goldAfter.c_str(),
        meleePrice.c_str(), remotePrice.c_str(), armyValue, enemyValue, gameSeconds, goldLog, meleeLog, remoteLog, taps,
        formation.c_str());
    return buf;
}

Autoplay::Autoplay(AutoplayOptions o)
    : options(o)
{
}

void Autoplay::Frame(engine::World& world, float dt)
{
    auto started = std::chrono::steady_clock::now();
    struct Timer {
        std::chrono::steady_clock::time_point started;
        double& total;
        ~Timer() { total += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); }
    } timer { started, wallSeconds };
    clock += static_cast<double>(dt);
    if (done || Stuck())
        return;
    Observe(world);
    if (done || Stuck())
        return;
    if (!queue.empty()) {
        for (const PointerStep& s : queue.front()) {
            if (onPointer)
                onPointer(s.kind, s.at);
            if (s.kind == PointerKind::Move)
                engine::Input::Move(s.at);
            else if (s.kind == PointerKind::Press)
                engine::Input::Press(s.at);
            else
                engine::Input::Release(s.at);
        }
        queue.pop_front();
        return;
    }
    if (wait > 0) {
        --wait;
        return;
    }
    Decide(world);
}

// ---- what happened ---------------------------------------------------------------

void Autoplay::Observe(engine::World& world)
{
    auto* controller = GameController::I();
    PreparePage* prepare = OpenPage<PreparePage>(world);
    BattlePage* battle = OpenPage<BattlePage>(world);
    RewardPage* reward = RewardPage::I() && !RewardPage::I()->IsDestroying() ? RewardPage::I() : nullptr;

    if (battle && phaseOpen && !battleSeen) {
        battleSeen = true;
        pending.armyValue = TeamValue(PlayerTeam());
        pending.enemyValue = TeamValue(EnemyTeam());
        pending.formation = PlayerData::GetFormationString();
    }
    if (reward && reward->GetNode()->ActiveInHierarchy() && battleSeen && !rewardSeen && controller) {
        rewardSeen = true;
        pending.damageShare = controller->damageProportion();
        pending.won = pending.damageShare >= 1.0f;
    }
    if (prepare && !reward) {
        int now = PlayerData::level();
        if (phaseOpen && rewardSeen) {
            // The claim is paid and the next prepare phase is open: the battle's line.
            pending.goldAfter = MathTool::GetGameGoldText(PlayerData::gold());
            pending.meleePrice = MathTool::GetGameGoldText(PlayerData::meleePrice());
            pending.remotePrice = MathTool::GetGameGoldText(PlayerData::remotePrice());
            pending.goldLog = Log10Of(PlayerData::gold());
            pending.meleeLog = Log10Of(PlayerData::meleePrice());
            pending.remoteLog = Log10Of(PlayerData::remotePrice());
            pending.gameSeconds = clock - levelStart;
            lines.push_back(pending);
            if (onLine)
                onLine(pending);
            phaseOpen = false;
        }
        if (!phaseOpen) {
            phaseOpen = true;
            battleSeen = false;
            rewardSeen = false;
            videoFailedInPhase = false;
            videoTapsInPhase = 0;
            freeMeleeTaken = false;
            freeRemoteTaken = false;
            dragonTapsInPhase = 0;
            attempt = now == level ? attempt + 1 : 1;
            level = now;
            pending = LevelLine {};
            pending.level = now;
            pending.attempt = attempt;
            pending.goldBefore = MathTool::GetGameGoldText(PlayerData::gold());
            levelStart = clock;
            if (now > options.levels) {
                done = true;
                return;
            }
            if (attempt > options.maxAttempts) {
                stuckReason = "level " + std::to_string(now) + " not won in " + std::to_string(options.maxAttempts)
                    + " attempts";
                return;
            }
        }
    }

    // The failed-video notice: a video asked for did not show.
    ISTip* tip = ISTip::Instance();
    bool tipShown = tip && !tip->IsDestroying() && tip->GetNode()->ActiveInHierarchy();
    if (tipShown && !tipSeen) {
        ++videoFailures;
        videoFailedInPhase = true;
    }
    tipSeen = tipShown;

    // Progress: anything a player would notice changing.
    Progress& mark = progressMark;
    mark.level = PlayerData::level();
    mark.gold = PlayerData::gold().ToString();
    mark.pages = (prepare ? 1 : 0) | (battle ? 2 : 0) | (reward ? 4 : 0);
    FillUnitIdByCell(mark.unitIdByCell);
    UnitManager* enemies = EnemyTeam();
    mark.enemies = enemies ? static_cast<long long>(enemies->UnitControllers().size()) : -1;
    mark.playerDead.clear();
    if (UnitManager* p = PlayerTeam())
        for (UnitController* u : p->UnitControllers())
            mark.playerDead.push_back(u->IsDead());
    if (!(mark == lastProgressMark)) {
        std::swap(lastProgressMark, progressMark);
        lastProgress = clock;
    } else if (clock - lastProgress > static_cast<double>(options.maxIdleSeconds)) {
        stuckReason = "nothing changed for " + std::to_string(int(options.maxIdleSeconds)) + " s of game time on level "
            + std::to_string(PlayerData::level());
    }
}

// ---- what to do --------------------------------------------------------------------

void Autoplay::Decide(engine::World& world)
{
    wait = options.thinkFrames;
    if (HandleAd())
        return;
    if (HandleReward(world))
        return;
    if (HandlePopups(world))
        return;
    if (OpenPage<BattlePage>(world))
        return; // the battle runs on its own
    if (HandleGuide(world))
        return;
    HandlePrepare(world);
}

bool Autoplay::HandleAd()
{
    engine::ads::ScreenState screen = engine::ads::MobileAds::Screen();
    if (!screen.fullScreen.showing) {
        adShownFor = 0;
        return false;
    }
    adShownFor += static_cast<float>(options.thinkFrames) / 60.0f;
    const auto& f = screen.fullScreen;
    // A player watches a rewarded video to its end, and closes an interstitial once it can.
    bool closeNow
        = f.canClose && (f.format != engine::ads::AdFormat::Rewarded || f.rewardEarned || adShownFor > f.length + 5.0f);
    if (closeNow) {
        auto layout = engine::ads::BuildOverlay(screen, float(engine::Display::width), float(engine::Display::height));
        if (layout.fullScreen)
            Tap({ layout.closeButton.x + layout.closeButton.width * 0.5f,
                layout.closeButton.y + layout.closeButton.height * 0.5f });
    }
    return true;
}

bool Autoplay::HandleReward(engine::World&)
{
    RewardPage* page = RewardPage::I();
    if (!page || page->IsDestroying() || !page->GetNode()->ActiveInHierarchy())
        return false;
    if (WantGoldVideo() && page->doubleRewardBtn && TapVideo(page->doubleRewardBtn.Get()->GetNode()))
        return true;
    if (page->rewardBtn && TapButton(page->rewardBtn.Get()->GetNode()))
        return true;
    return true; // the plain claim is not shown yet: wait
}

bool Autoplay::HandlePopups(engine::World& world)
{
    bool video = WantGoldVideo();
    auto tapIn = [&](engine::Node* page, std::initializer_list<const char*> paths) {
        for (const char* p : paths)
            if (std::string(p).find("Ad") != std::string::npos ? TapVideo(page->Find(p)) : TapButton(page->Find(p)))
                return true;
        return true; // a popup is open: nothing else until it is gone
    };
    if (auto* p = OpenPage<UnitUnlockPage>(world))
        return tapIn(p->GetNode(), { "content/btnClose", "mask" });
    if (auto* p = OpenPage<SceneUnlockPage>(world))
        return tapIn(p->GetNode(), { "content/btnClose", "mask" });
    if (auto* p = OpenPage<PopupPage>(world))
        return tapIn(p->GetNode(), { "content/btnClose", "mask" });
    if (auto* p = OpenPage<OfflinePage>(world)) {
        if (video)
            return tapIn(p->GetNode(), { "content/btnAdCollect", "content/btnCollect", "content/btnClose" });
        return tapIn(p->GetNode(), { "content/btnCollect", "content/btnClose" });
    }
    if (auto* p = OpenPage<FlyDragonPage>(world)) {
        if (video)
            return tapIn(p->GetNode(), { "content/btnAdCollect", "content/btnClose" });
        return tapIn(p->GetNode(), { "content/btnClose" });
    }
    if (auto* p = OpenPage<GiveUnitPage>(world)) {
        // The gift's two units must not take the last free cell (see TryBuy).
        if (FreeCells() >= 3)
            return tapIn(p->GetNode(), { "content/btnCollect", "content/btnClose" });
        return tapIn(p->GetNode(), { "content/btnClose", "content/btnCollect" });
    }
    return false;
}

bool Autoplay::HandleGuide(engine::World& world)
{
    if (!GuideState::Running())
        return false;
    // A button step: the guide hides the page's button and puts a working
    // clone of it as the page's last child, with the finger beside it.
    if (GuideFinger* finger = GuideFinger::Instance(); finger && finger->GetNode()->ActiveInHierarchy())
        if (PreparePage* page = OpenPage<PreparePage>(world)) {
            engine::Node* node = page->GetNode();
            if (node->ChildCount() > 0 && TapButton(node->GetChild(node->ChildCount() - 1)))
                return true;
        }
    // A drag step: the arrow on the battlefield shows it; the level's script says which cells.
    auto* controller = GameController::I();
    bool arrow = controller
        && ((controller->DragArrow && controller->DragArrow.Get()->ActiveInHierarchy())
            || (controller->MergeArrow && controller->MergeArrow.Get()->ActiveInHierarchy()));
    if (arrow) {
        int lvl = PlayerData::level();
        auto guide = lvl == 1 ? LevelGuide::GetGuide1() : lvl == 2 ? LevelGuide::GetGuide2() : nullptr;
        auto cells = UnitsByCell();
        if (guide)
            for (const GuideData& g : guide->guideDatas) {
                bool dragStep = g.Type == GuideData::GuideType::DragUnit || g.Type == GuideData::GuideType::MergeUnit;
                if (!dragStep || !cells.count(g.dragUnitIndex))
                    continue;
                if (g.Type == GuideData::GuideType::DragUnit && cells.count(g.dragGridIndex))
                    continue; // already done
                if (DragCell(g.dragUnitIndex, g.dragGridIndex))
                    return true;
            }
    }
    return true; // guided: wait for the guide's next step
}

bool Autoplay::HandlePrepare(engine::World& world)
{
    PreparePage* page = OpenPage<PreparePage>(world);
    if (!page)
        return false;
    // A casual player merges whatever pairs up, as soon as it does.
    if (TryMerge())
        return true;
    if (TryBuy(world))
        return true;
    // The dragon's gold after the free batches: they show only while no unit is affordable.
    if (WantGoldVideo() && TryDragon(world))
        return true;
    if (TapButton(page->btnBattle.Get()))
        return true;
    return false;
}

int Autoplay::FreeCells() const
{
    GridManager* grid = PlayerGrid();
    return grid ? grid->CellCount() - static_cast<int>(UnitsByCell().size()) : 0;
}

bool Autoplay::TryMerge()
{
    // Equal pairs of the grades that can still merge (the highest cannot); at one
    // grade the ranged pair comes first.
    std::map<int, std::vector<int>, std::greater<int>> byId;
    for (auto& [cell, u] : UnitsByCell())
        if (ConfigManager::GetArmsConfig(u->config.Id + 1))
            byId[u->config.Id].push_back(cell);
    // The grade decides, not the kind: melee 1005 and ranged 2005 rank alike. Lowest
    // first: many middling units outfight a few giants (a giant's hit is mostly overkill).
    std::vector<std::pair<int, std::vector<int>>> pairs(byId.begin(), byId.end());
    std::stable_sort(
        pairs.begin(), pairs.end(), [](auto& a, auto& b) { return UnitGradeOf(a.first) < UnitGradeOf(b.first); });
    for (auto& [id, cells] : pairs)
        if (cells.size() >= 2 && DragCell(cells[1], cells[0]))
            return true;
    return false;
}

bool Autoplay::TryBuy(engine::World& world)
{
    PreparePage* page = OpenPage<PreparePage>(world);
    GridManager* grid = PlayerGrid();
    if (!page || !grid)
        return false;
    // A full grid without an equal pair can never change again (nothing is sold), so
    // a paid unit leaves the reserved cells free (see ReservedCells) unless it pairs at
    // once (a grade-1 unit of a kind that has one on the grid).
    auto cells = UnitsByCell();
    int freeCells = grid->CellCount() - static_cast<int>(cells.size());
    auto has = [&](int id) {
        for (auto& [cell, u] : cells)
            if (u->config.Id == id)
                return true;
        return false;
    };
    // A batch only when it does not cost a cell: the units it brings (two of the
    // latest gift's grade, or as many as there are free cells) and the units of their
    // kind merge until no pair is left, and that leaves no more units than before. A
    // batch that does not pair up takes a cell for good (a full grid of different
    // grades never changes again, and the gift after it finds no cell).
    auto roomFor = [&](ArmType type, int count) {
        int lands = std::min(count, static_cast<int>(grid->GetEmptyPositions(type).size()));
        if (lands <= 0)
            return false;
        std::map<int, int> grades; // grade -> units of this kind
        int before = 0;
        for (auto& [cell, u] : cells)
            if (UnitKindOf(u->config.Id) == type) {
                ++grades[UnitGradeOf(u->config.Id)];
                ++before;
            }
        grades[std::max(1, PlayerData::levelConfig().UnitLevel)] += lands;
        for (auto it = grades.begin(); it != grades.end(); ++it) {
            if (!ConfigManager::GetArmsConfig(UnitConfigId(type, it->first + 1)))
                continue; // the highest grade does not merge
            if (int pairs = it->second / 2) {
                grades[it->first + 1] += pairs;
                it->second -= 2 * pairs;
            }
        }
        int after = 0;
        for (auto& [grade, n] : grades)
            after += n;
        return after <= before;
    };
    auto roomForPaid = [&](ArmType type) {
        return !grid->GetEmptyPositions(type).empty() && (freeCells > ReservedCells() || has(UnitConfigId(type, 1)));
    };
    bool oneKind = OneKind();
    if (WantVideo()) {
        // One free batch a phase, as a player takes an offer once per level.
        int batch = std::max(1, PlayerData::levelConfig().UnitCount);
        if (!freeMeleeTaken && roomFor(ArmType::MeleeArm, batch) && TapVideo(page->btnMeleeFree.Get())) {
            freeMeleeTaken = true;
            return true;
        }
        if (!oneKind && !freeRemoteTaken && roomFor(ArmType::RemoteArm, batch) && TapVideo(page->btnRemoteFree.Get())) {
            freeRemoteTaken = true;
            return true;
        }
    }
    BigDecimal gold = PlayerData::gold();
    struct Offer {
        BigDecimal price;
        engine::Node* button;
        ArmType type;
    };
    std::vector<Offer> offers { { PlayerData::meleePrice(), page->btnMelee.Get(), ArmType::MeleeArm },
        { PlayerData::remotePrice(), page->btnRemote.Get(), ArmType::RemoteArm } };
    std::stable_sort(offers.begin(), offers.end(), [](const Offer& a, const Offer& b) { return a.price < b.price; });
    for (const Offer& o : offers) {
        if (oneKind && o.type == ArmType::RemoteArm && o.price > BigDecimal("0"))
            continue;
        if (o.price <= gold && roomForPaid(o.type) && TapButton(o.button))
            return true;
    }
    return false;
}

bool Autoplay::TryDragon(engine::World& world)
{
    if (dragonTapsInPhase >= 2)
        return false;
    for (FlyDragonMono* d : world.FindObjectsOfType<FlyDragonMono>()) {
        if (d->IsDestroying() || !d->GetNode()->ActiveInHierarchy())
            continue;
        engine::Vector2 at;
        if (ScreenOfWorld(d->GetNode()->GetPosition(), at)) {
            ++dragonTapsInPhase;
            Tap(at);
            return true;
        }
    }
    return false;
}

bool Autoplay::WantVideo() const
{
    // The cap stops a bot whose videos neither show nor fail visibly from asking forever.
    return options.policy == AutoplayPolicy::Video && !videoFailedInPhase && videoTapsInPhase < 12;
}

bool Autoplay::WantGoldVideo() const
{
    // Gold is worth a video only while it can still buy a unit: a paid unit needs
    // more free cells than the reserve, or a grade-1 unit of its kind to pair with
    // (as TryBuy).
    if (!WantVideo())
        return false;
    int free = 0;
    bool single = false;
    for (const auto& cell : PlayerData::units()) {
        if (!cell)
            ++free;
        else if (cell->id == UnitConfigId(ArmType::MeleeArm, 1)
            || (cell->id == UnitConfigId(ArmType::RemoteArm, 1) && !OneKind()))
            single = true;
    }
    return free > ReservedCells() || single;
}

bool Autoplay::OneKind() const
{
    // The video player builds up one kind, melee, once its videos show: its paid units
    // and its batches are melee, its ranged units the free purchases and the gifts. The
    // batches run its melee army ahead of the gifts, so each melee gift waits for the
    // lone batch unit that pairs with it; the free buttons show only while no unit is
    // affordable, and a player whose purchases all went to one kind is short of that
    // kind's price once the late rewards ease off. Its ranged army stays with the
    // gifts, which then always pair. A player whose videos never show plays greedy.
    return options.policy == AutoplayPolicy::Video && videoTaps > videoFailures;
}

int Autoplay::ReservedCells() const
{
    // One cell for the next gift and one to buy into. A player who watches videos runs
    // ahead of the melee gifts, so a melee gift may wait on the grid for the lone batch
    // unit that pairs with it: one cell more.
    return OneKind() ? 3 : 2;
}

bool Autoplay::TapVideo(engine::Node* node)
{
    if (!WantVideo() || !TapButton(node))
        return false;
    ++videoTapsInPhase;
    ++videoTaps;
    return true;
}

// ---- pointer -------------------------------------------------------------------------

void Autoplay::Tap(engine::Vector2 at)
{
    // Held for a frame as a finger is: the drag machine, which also sees a press over a unit
    // under a widget, must see the release in a later frame to let the unit go.
    ++pending.taps;
    queue.push_back({ { PointerKind::Move, at }, { PointerKind::Press, at } });
    queue.push_back({});
    queue.push_back({ { PointerKind::Release, at } });
}

bool Autoplay::TapButton(engine::Node* node)
{
    engine::Vector2 at;
    if (!UsableButton(node) || !ScreenCentre(node, at))
        return false;
    Tap(at);
    return true;
}

void Autoplay::DragScreen(engine::Vector2 from, engine::Vector2 to)
{
    ++pending.taps;
    queue.push_back({ { PointerKind::Move, from }, { PointerKind::Press, from } });
    for (int i = 0; i < 3; ++i)
        queue.push_back({}); // held while the unit is picked and lifted
    const int moves = 8;
    for (int i = 1; i <= moves; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(moves);
        queue.push_back({ { PointerKind::Move, from + (to - from) * t } });
    }
    queue.push_back({ { PointerKind::Release, to } });
}

bool Autoplay::DragCell(int fromCell, int toCell)
{
    GridManager* grid = PlayerGrid();
    auto cells = UnitsByCell();
    auto it = cells.find(fromCell);
    if (!grid || it == cells.end())
        return false;
    engine::Vector2 from;
    engine::Vector2 to;
    if (!ScreenOfWorld(it->second->GetNode()->GetPosition(), from) || !ScreenOfWorld(grid->GetPos(toCell), to))
        return false;
    DragScreen(from, to);
    return true;
}
