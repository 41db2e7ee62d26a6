#pragma once
// Autoplay: a player that plays the real game through pointer input only.
//
// Once per frame, before the world steps, the host calls Frame(): the bot
// reads what a player sees (the open pages and their buttons, the gold, the
// prices, the units on the player grid, the flying dragon, the ad on screen)
// and feeds engine::Input exactly as the window does: a tap is a move, press
// and release at the centre of a widget's screen rectangle, a drag is a press
// on a unit's screen position, a few frames of movement and a release over
// the goal cell. It never calls a game operation; state is only read.
//
// Policies:
//   greedy   a casual player: merge every equal pair at once (lowest grade
//            first), buy the cheaper affordable unit while two cells stay
//            free for the next gift (or the unit pairs at once), fight,
//            claim the plain reward; offers of rewarded videos are declined.
//   video    greedy, plus the rewarded-video offers: free units (a batch
//            whose units merge away without costing a cell), and, while the
//            gold can still buy a unit, the reward multiplier, the offline
//            bonus and the dragon (tapped at most twice a phase, after the
//            free units). Once a video has shown it builds up melee only
//            (paid units and batches; ranged units are the free purchases and
//            the gifts) and keeps three cells free instead of two.
//   tutorial does what the guide asks on the guided levels, then greedy.
// On a guided level every policy follows the guide (it is the only way on).
//
// One line per finished battle on stdout (see LevelLine). The bot stops when
// the player reaches level `levels` + 1 (Done), or gives up (Stuck) after
// `maxAttempts` attempts at one level or `maxIdleSeconds` of game time in
// which nothing it can do changes the game.
#include "engine/core/Math.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class World;
class Node;
}

enum class AutoplayPolicy { Greedy, Video, Tutorial };

// "greedy", "video", "tutorial"; false for anything else.
bool ParseAutoplayPolicy(const std::string& text, AutoplayPolicy& out);
const char* AutoplayPolicyName(AutoplayPolicy policy);

struct AutoplayOptions {
    AutoplayPolicy policy = AutoplayPolicy::Greedy;
    int levels = 10; // play until the player stands on level `levels` + 1
    int maxAttempts = 10; // attempts at one level before the bot is stuck
    float maxIdleSeconds = 120; // game seconds without progress before the bot is stuck
    int thinkFrames = 6; // frames between two decisions (a player's reaction time)
};

// One finished battle.
struct LevelLine {
    int level = 0;
    int attempt = 0;
    bool won = false;
    float damageShare = 0; // share of the enemy army's hit points destroyed, 0..1
    std::string goldBefore; // gold text when the level's prepare phase began
    std::string goldAfter; // gold text after the reward was claimed
    std::string meleePrice; // price texts of the next melee and ranged purchase after the claim
    std::string remotePrice;
    double goldLog = 0; // log10 of the gold after the claim and of the two prices (0 for 0)
    double meleeLog = 0;
    double remoteLog = 0;
    double armyValue = 0; // sum of hit points x attack of the player's units
    double enemyValue = 0; // the same for the enemy formation
    double gameSeconds = 0; // game time from the prepare phase to the claim
    std::string formation; // the player's cells when the battle began, "|" separated (0 = empty)
    int taps = 0; // taps and drags of the bot from the prepare phase to the claim, ads included

    std::string Format() const;
};

class Autoplay {
public:
    explicit Autoplay(AutoplayOptions options);

    // Reads the game and feeds this frame's pointer input. Call after
    // engine::Input::BeginFrame and before World::Step. `dt` is the step the
    // world is about to take (game seconds).
    void Frame(engine::World& world, float dt);

    bool Done() const { return done; }
    bool Stuck() const { return !stuckReason.empty(); }
    const std::string& StuckReason() const { return stuckReason; }
    const std::vector<LevelLine>& Lines() const { return lines; }
    // Called with each finished battle's line (the host prints it).
    std::function<void(const LevelLine&)> onLine;
    // Wall-clock seconds spent inside Frame() (what the bot itself costs).
    double WallSeconds() const { return wallSeconds; }
    // Rewarded videos that failed to show (the failed-video notice appeared).
    int VideoFailures() const { return videoFailures; }

    enum class PointerKind { Move, Press, Release };
    // Called with every pointer step the bot feeds, as it feeds it (tests watch the bot's hands).
    std::function<void(PointerKind, engine::Vector2)> onPointer;

private:
    struct PointerStep {
        PointerKind kind;
        engine::Vector2 at;
    };
    using FrameSteps = std::vector<PointerStep>;

    void Decide(engine::World& world);
    bool HandleAd();
    bool HandlePopups(engine::World& world);
    bool HandleReward(engine::World& world);
    bool HandleGuide(engine::World& world);
    bool HandlePrepare(engine::World& world);
    bool TryMerge();
    int FreeCells() const;
    bool TryBuy(engine::World& world);
    bool TryDragon(engine::World& world);
    // Videos are worth asking for: the video policy, and none failed in this phase.
    bool WantVideo() const;
    // Gold videos (multiplier, dragon, offline bonus): only while the gold can still buy a unit.
    bool WantGoldVideo() const;
    // Cells a paid unit leaves free.
    int ReservedCells() const;
    // The video player, once a video has shown, builds up melee only.
    bool OneKind() const;
    bool TapVideo(engine::Node* node);
    void Observe(engine::World& world);

    void Tap(engine::Vector2 at);
    // Taps the centre of a usable button node; false when it is not on screen.
    bool TapButton(engine::Node* node);
    void DragScreen(engine::Vector2 from, engine::Vector2 to);
    bool DragCell(int fromCell, int toCell);

    AutoplayOptions options;
    std::deque<FrameSteps> queue; // pointer steps of the coming frames
    int wait = 0; // frames until the next decision
    bool done = false;
    std::string stuckReason;
    std::vector<LevelLine> lines;

    // Tracking of the current level and battle.
    int level = 0;
    int attempt = 0;
    bool phaseOpen = false; // a prepare phase is being recorded in `pending`
    bool battleSeen = false;
    bool rewardSeen = false;
    LevelLine pending;
    double clock = 0; // game seconds since the start
    double levelStart = 0;
    double lastProgress = 0;
    // What a player would notice changing, compared frame by frame (filled
    // in place: no text is built for it).
    struct Progress {
        int level = 0;
        std::string gold;
        int pages = 0; // bits: prepare, battle, reward page open
        std::vector<int> unitIdByCell; // player grid, 0 for an empty cell
        long long enemies = -1; // units in the enemy team, -1 without one
        std::vector<bool> playerDead; // per player unit, in team order
        bool operator==(const Progress&) const = default;
    };
    Progress lastProgressMark, progressMark;
    float adShownFor = 0;
    int videoFailures = 0;
    int videoTaps = 0; // rewarded videos asked for; more than failed ones: some showed
    double wallSeconds = 0;
    bool videoFailedInPhase = false; // after a failed video the bot takes the plain options until the next phase
    int videoTapsInPhase = 0;
    bool freeMeleeTaken = false; // the free batch of each kind was asked for in this phase
    bool freeRemoteTaken = false;
    bool tipSeen = false;
    int dragonTapsInPhase = 0; // a dragon that opens nothing (no video to offer) is not tapped forever
};
