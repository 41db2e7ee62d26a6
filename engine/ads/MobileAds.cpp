/*
 * Simulates an ad SDK: ad objects request, show and close ads, and handlers hear of it later
 * through queued notifications. One Sdk object holds the settings, random generator, task queues
 * and the ad on screen, guarded by a single mutex. Public calls change state under that mutex and
 * pass handler calls to Schedule; worker threads, or RunDue and the waiting calls when there are
 * no threads, run them with the mutex released. Initialize must precede LoadAd, and a full-screen
 * ad must be loaded before Show, after which Tick advances its countdown. Shutdown drops pending
 * work and lets a later Schedule start afresh.
 */
#include "engine/ads/MobileAds.h"

#include "engine/core/JsonParse.h"
#include "engine/core/Paths.h"
#include "engine/core/Reflection.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace engine::ads {

using Clock = std::chrono::steady_clock;

std::string AdError::ToString() const
{
    return "Code: " + std::to_string(code) + ", Message: " + message + ", Domain: " + domain;
}

// Builds text such as " (HouseAdapter: ready)", with a leading space so it can follow other words;
// an empty map gives " ()".
std::string InitializationStatus::ToString() const
{
    std::string text = " (";
    bool first = true;
    for (auto& [name, status] : adapterStatusMap) {
        if (!first)
            text += ", ";
        first = false;
        text += name + ": " + (status.initializationState == AdapterState::Ready ? "ready" : "not ready");
    }
    return text + ")";
}

const char* AdFormatName(AdFormat format)
{
    switch (format) {
    case AdFormat::Banner:
        return "banner";
    case AdFormat::Interstitial:
        return "interstitial";
    case AdFormat::Rewarded:
        return "rewarded";
    }
    // Reached just for a value outside the enumerators.
    return "?";
}

bool IsValidAdUnitId(const std::string& id)
{
    // mfads-pub-DDDDDDDDDD/DDDD
    static const std::string prefix = "mfads-pub-";
    // The length is fixed at 10 + 15 = 25 characters: the prefix, ten digits, a slash and four
    // digits. Checking it first keeps the loop below within known positions.
    if (id.size() != prefix.size() + 15 || id.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < id.size(); ++i) {
        // Index 20 must hold the slash; indexes 10 to 19 and 21 to 24 must hold digits.
        bool slot = i == prefix.size() + 10;
        if (slot ? id[i] != '/' : (id[i] < '0' || id[i] > '9'))
            return false;
    }
    return true;
}

namespace detail {

// An ad goes from Idle to Loading, then to Loaded or Failed; Failed may load again. A full-screen
// ad goes on from Loaded to Showing and Shown, or straight to Shown when presenting fails. Banners
// stay Loaded while on screen. Destroyed can be entered from each state and is final.
enum class AdState { Idle, Loading, Loaded, Showing, Shown, Failed, Destroyed };

// State shared between an ad object and its queued notifications. Tasks hold it by shared_ptr, so
// it can outlive the object that made it. Format, id, size, position and worker are set in the
// AdObject constructor and not changed later, which is why the getters read them without the lock.
struct AdCore {
    AdFormat format;
    std::string adUnitId;
    AdSize size;
    AdPosition position;
    int worker = 0;
    // Guarded by the SDK mutex.
    AdState state = AdState::Idle;
    // True from the start, so a banner appears as soon as it loads, without a call to Show.
    bool visible = true; // banners
    bool impressed = false; // banners: paid once, on first appearance
    bool testAd = false;
    std::uint64_t order = 0; // creation order (banners on screen)

    AdEvent<> loaded;
    AdEvent<AdError> failedToLoad;
    AdEvent<AdError> failedToShow;
    AdEvent<> closed;
    AdEvent<Reward> rewarded;
    AdEvent<AdValue> paid;
};

} // namespace detail

namespace {

using detail::AdCore;
using detail::AdState;

// Pending notifications of one worker, by due time then scheduling order.
using TaskKey = std::pair<Clock::time_point, std::uint64_t>;

// One delivery thread and its queue. The queue is guarded by the Sdk mutex, which is also the
// mutex that wake waits on.
struct Worker {
    std::map<TaskKey, std::function<void()>> tasks;
    std::condition_variable wake;
    std::thread thread;
};

// The full-screen slot. Show fills both members and closing or destroying resets both, so code
// that sees state.showing can use ad without a null check.
struct Presentation {
    FullScreenState state;
    std::shared_ptr<AdCore> ad;
};

// Holder of all shared state. The mutex is not recursive: code that holds it must not run handlers
// or destroy them, because a handler may call back into the SDK or own an ad whose destructor
// locks again.
class Sdk {
public:
    static Sdk& Get()
    {
        static Sdk* sdk = new Sdk(); // lives for the process; workers end in Shutdown
        return *sdk;
    }

    std::mutex mutex;
    AdsSettings settings;
    // Must stay declared after settings: members initialise in declaration order and this one
    // reads the seed.
    std::mt19937_64 rng { settings.seed };
    std::vector<std::unique_ptr<Worker>> workers;
    bool stopping = false;
    // Notifications being run right now with the lock released; they have left their queue, so
    // Settled needs this count to know of them.
    int running = 0;
    std::condition_variable idle;
    // Starts at 1, so a releasedSeq of nextSeq - 1 = 0 means that nothing has been released.
    std::uint64_t nextSeq = 1;
    // Notifications scheduled after this one wait (manual delivery).
    std::uint64_t releasedSeq = std::numeric_limits<std::uint64_t>::max();
    bool manualDelivery = false;
    std::uint64_t nextAd = 0;
    std::uint64_t requests = 0;
    bool initCalled = false;
    Presentation presentation;
    // Weak, so the list does not keep a banner's state alive; Screen removes expired entries.
    std::vector<std::weak_ptr<AdCore>> banners;

    // Notifications waiting for RunDue when the SDK runs without worker
    // threads (workerThreads 0), by due time then scheduling order.
    std::map<TaskKey, std::function<void()>> inlineTasks;
    bool started = false;
    // Chosen in Start and kept until Shutdown, whatever happens to settings.workerThreads in
    // between.
    bool inlineDelivery = false;

    // Caller holds the lock.
    void Schedule(int worker, int delayMs, std::function<void()> run)
    {
        // Starting on first use lets the host apply settings beforehand; the thread count is read
        // at this moment.
        if (!started)
            Start();
        if (inlineDelivery) {
            // The sequence number keeps keys unique. Two tasks with the same due time would
            // otherwise collide, and emplace would drop the second.
            inlineTasks.emplace(
                TaskKey { Clock::now() + std::chrono::milliseconds(delayMs), nextSeq++ }, std::move(run));
            return;
        }
        // The modulo keeps the index valid when the ad was created under a different workerThreads
        // value from the one the pool was started with.
        Worker& w = *workers[static_cast<size_t>(worker) % workers.size()];
        w.tasks.emplace(TaskKey { Clock::now() + std::chrono::milliseconds(delayMs), nextSeq++ }, std::move(run));
        // Wakes the worker even if it sleeps towards a later due time, since the new task may be
        // due sooner.
        w.wake.notify_one();
    }

    int DrawLatency()
    {
        // The distribution requires min <= max, which ApplySettings enforces.
        std::uniform_int_distribution<int> d(settings.loadLatencyMinMs, settings.loadLatencyMaxMs);
        return d(rng);
    }
    bool Draw(double rate)
    {
        // Rates of 0 and 1 are certain and consume no random number, so moving a rate to or from
        // these ends shifts the draws that follow.
        if (rate <= 0)
            return false;
        if (rate >= 1)
            return true;
        std::uniform_real_distribution<double> d(0.0, 1.0);
        return d(rng) < rate;
    }

    // Caller holds the lock: nothing running and no released notification
    // due before `horizon`.
    bool Settled(Clock::time_point horizon) const
    {
        // A running handler may still schedule more work, so the SDK is not settled until it
        // returns.
        if (running > 0)
            return false;
        for (auto& w : workers)
            if (!SettledTasks(w->tasks, horizon))
                return false;
        return SettledTasks(inlineTasks, horizon);
    }

    bool SettledTasks(const std::map<TaskKey, std::function<void()>>& tasks, Clock::time_point horizon) const
    {
        // The map is sorted by due time, so the first task past the horizon ends the search. Held
        // tasks are skipped and do not count as outstanding.
        for (auto& [key, run] : tasks) {
            if (key.first > horizon)
                break;
            if (key.second <= releasedSeq)
                return false;
        }
        return true;
    }

    // Without worker threads: runs, on the calling thread, every released
    // notification that is due, scheduled up to `lastSeq`, in due order.
    // Each runs outside the lock. Returns how many ran.
    int RunDueInline(std::unique_lock<std::mutex>& lock, std::uint64_t lastSeq)
    {
        int ran = 0;
        for (;;) {
            const auto now = Clock::now();
            auto next = inlineTasks.end();
            // Each pass searches from the beginning, because the map may have changed while the
            // lock was released. Held tasks are stepped over, not waited for.
            for (auto it = inlineTasks.begin(); it != inlineTasks.end() && it->first.first <= now; ++it)
                if (it->first.second <= releasedSeq && it->first.second <= lastSeq) {
                    next = it;
                    break;
                }
            if (next == inlineTasks.end())
                return ran;
            // Taken out of the queue before unlocking, so a handler that re-enters delivery cannot
            // run the same task twice.
            std::function<void()> run = std::move(next->second);
            inlineTasks.erase(next);
            ++running;
            lock.unlock();
            run();
            // Drops the captures while unlocked; they may hold the last owner of an ad, whose
            // destructor takes the mutex.
            run = nullptr;
            lock.lock();
            --running;
            ++ran;
        }
    }

    // The earliest due time of a released inline notification, if any.
    std::optional<Clock::time_point> NextInlineDue() const
    {
        for (auto& [key, run] : inlineTasks)
            if (key.second <= releasedSeq)
                return key.first;
        return std::nullopt;
    }

    // Stops the workers, discards undelivered notifications and resets the run state, while
    // settings and the sequence counters are kept. A handler already running is allowed to finish.
    // Do not call it from a handler on a worker thread, as a thread cannot join itself.
    void Shutdown()
    {
        std::vector<std::unique_ptr<Worker>> old;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            for (auto& w : workers)
                w->wake.notify_all();
            old.swap(workers);
        }
        // Joined without the lock, since a worker must take the mutex to see stopping and leave
        // Run.
        for (auto& w : old)
            if (w->thread.joinable())
                w->thread.join();
        std::map<TaskKey, std::function<void()>> oldInline;
        {
            std::lock_guard lock(mutex);
            oldInline.swap(inlineTasks);
            started = false;
            inlineDelivery = false;
        }
        old.clear(); // pending tasks (and what they hold) go here, outside the lock
        oldInline.clear();
        Presentation dropped;
        std::vector<std::weak_ptr<AdCore>> droppedBanners;
        {
            std::lock_guard lock(mutex);
            stopping = false;
            running = 0;
            requests = 0;
            initCalled = false;
            manualDelivery = false;
            releasedSeq = std::numeric_limits<std::uint64_t>::max();
            // Restarts the random draws, so the next session with the same seed and calls repeats
            // this one.
            rng.seed(settings.seed);
            // Moved to locals declared outside the lock's scope, so the references are released
            // after the mutex is.
            dropped = std::move(presentation);
            presentation = {};
            droppedBanners.swap(banners);
        }
        idle.notify_all();
    }

private:
    // Caller holds the lock. workerThreads 0: no threads, RunDue delivers.
    void Start()
    {
        started = true;
        inlineDelivery = settings.workerThreads <= 0;
        if (!inlineDelivery)
            StartWorkers();
    }

    // Runs under the caller's lock, so the new threads block at the top of Run until Schedule has
    // queued its task and the lock is freed. Each Worker sits behind a unique_ptr, which keeps the
    // pointer given to its thread valid until Shutdown has joined it.
    void StartWorkers()
    {
        int n = std::clamp(settings.workerThreads, 1, 8);
        for (int i = 0; i < n; ++i)
            workers.push_back(std::make_unique<Worker>());
        for (int i = 0; i < n; ++i)
            workers[static_cast<size_t>(i)]->thread
                = std::thread([this, w = workers[static_cast<size_t>(i)].get()] { Run(*w); });
    }

    // Loop of one worker thread. It holds the lock except while sleeping or running a task, and
    // after each sleep it searches again, because a sooner task, a release or a shutdown may have
    // come.
    void Run(Worker& w)
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if (stopping)
                return;
            // The first released notification; an earlier held one does not block it.
            auto next = w.tasks.end();
            for (auto it = w.tasks.begin(); it != w.tasks.end(); ++it)
                if (it->first.second <= releasedSeq) {
                    next = it;
                    break;
                }
            if (next == w.tasks.end()) {
                // With nothing released there is no due time to sleep towards; Schedule, a release
                // or Shutdown wakes it.
                w.wake.wait(lock);
                continue;
            }
            if (Clock::now() < next->first.first) {
                w.wake.wait_until(lock, next->first.first);
                continue;
            }
            std::function<void()> run = std::move(next->second);
            w.tasks.erase(next);
            ++running;
            lock.unlock();
            run();
            run = nullptr; // release what it held before reporting idle
            lock.lock();
            --running;
            idle.notify_all();
        }
    }
};

AdError Error(int code, std::string message)
{
    return AdError { code, std::move(message) };
}

// Takes the mutex itself, so call it from a notification and not with the lock held. Tasks use it
// to stay silent for an ad destroyed after they were queued.
bool Alive(const AdCore& ad)
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    return ad.state != AdState::Destroyed;
}

// Value in millionths, so 12000 is 0.012 dollars. The test flag comes from the ad, fixed when it
// loaded, so switching test mode afterwards does not change what it pays.
std::int64_t PaidValue(const AdsSettings& s, const AdCore& ad)
{
    if (ad.testAd)
        return 0;
    switch (ad.format) {
    case AdFormat::Banner:
        return s.bannerValueMicros;
    case AdFormat::Interstitial:
        return s.interstitialValueMicros;
    case AdFormat::Rewarded:
        return s.rewardedValueMicros;
    }
    return 0;
}

// Caller holds the lock. A banner pays once, when it first appears loaded.
void ImpressBannerLocked(Sdk& sdk, const std::shared_ptr<AdCore>& ad)
{
    // Called both when a load completes and from Show, so either may come last: a banner hidden
    // during loading pays nothing on load and pays at the later Show.
    if (ad->impressed || !ad->visible || ad->state != AdState::Loaded)
        return;
    ad->impressed = true;
    // The value is taken now and carried in the task, so later settings changes do not alter a
    // queued payment.
    AdValue value { PaidValue(sdk.settings, *ad) };
    sdk.Schedule(ad->worker, 0, [ad, value] {
        if (Alive(*ad))
            ad->paid.Invoke(value);
    });
}

// Caller holds the lock: closes the ad on screen and queues its notifications.
void CloseLocked(Sdk& sdk)
{
    // Moved out before the slot is reset, because the state change and the closed notification
    // below still need the ad.
    auto ad = std::move(sdk.presentation.ad);
    sdk.presentation = {};
    if (!ad)
        return;
    ad->state = AdState::Shown;
    sdk.Schedule(ad->worker, 0, [ad] {
        if (Alive(*ad))
            ad->closed.Invoke();
    });
}

} // namespace

// ---- MobileAds ------------------------------------------------------------

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete)
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    // Set at the call, not at completion, so LoadAd is accepted straight after Initialize even
    // while the callback is still pending.
    sdk.initCalled = true;
    InitializationStatus status;
    status.adapterStatusMap["HouseAdapter"] = { AdapterState::Ready, "Ready", sdk.settings.initLatencyMs };
    status.adapterStatusMap["MediationAdapter"] = { AdapterState::NotReady, "Timeout", sdk.settings.initLatencyMs };
    // The status is captured as built here. An empty onComplete is allowed, and each call queues a
    // completion of its own.
    sdk.Schedule(0, sdk.settings.initLatencyMs, [status, onComplete = std::move(onComplete)] {
        if (onComplete)
            onComplete(status);
    });
}

AdsSettings MobileAds::Settings()
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    return sdk.settings;
}

// Forces values into range instead of refusing them, unlike FromJson. A changed workerThreads has
// no effect on running delivery; it is read at the next start after Shutdown.
void MobileAds::ApplySettings(const AdsSettings& settings)
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    // Reseeding just on a changed seed lets other settings be altered in the middle of a run
    // without restarting the random sequence.
    bool reseed = settings.seed != sdk.settings.seed;
    sdk.settings = settings;
    sdk.settings.fillRate = std::clamp(settings.fillRate, 0.0, 1.0);
    sdk.settings.showFailureRate = std::clamp(settings.showFailureRate, 0.0, 1.0);
    sdk.settings.loadLatencyMinMs = std::max(0, settings.loadLatencyMinMs);
    // Compares with the minimum already corrected above: 500 and 200 become 500 and 500, keeping
    // the range valid for DrawLatency.
    sdk.settings.loadLatencyMaxMs = std::max(sdk.settings.loadLatencyMinMs, settings.loadLatencyMaxMs);
    sdk.settings.initLatencyMs = std::max(0, settings.initLatencyMs);
    sdk.settings.workerThreads = std::clamp(settings.workerThreads, 0, 8);
    sdk.settings.interstitialSeconds = std::max(0.0f, settings.interstitialSeconds);
    sdk.settings.rewardedSeconds = std::max(0.0f, settings.rewardedSeconds);
    if (reseed)
        sdk.rng.seed(sdk.settings.seed);
}

namespace {
// Edits a copy and applies it whole, so each setter gets the same clamping. Settings and
// ApplySettings lock for themselves, so the caller must not hold the mutex.
template <class F> void Change(F f)
{
    AdsSettings s = MobileAds::Settings();
    f(s);
    MobileAds::ApplySettings(s);
}
} // namespace

void MobileAds::SetFillRate(double rate)
{
    Change([&](AdsSettings& s) { s.fillRate = rate; });
}
// Sets both ends in one change, as ApplySettings would raise the old maximum if a larger minimum
// arrived alone.
void MobileAds::SetLoadLatency(int minMs, int maxMs)
{
    Change([&](AdsSettings& s) {
        s.loadLatencyMinMs = minMs;
        s.loadLatencyMaxMs = maxMs;
    });
}
void MobileAds::SetShowFailureRate(double rate)
{
    Change([&](AdsSettings& s) { s.showFailureRate = rate; });
}
void MobileAds::SetTestMode(bool on)
{
    Change([&](AdsSettings& s) { s.testMode = on; });
}
// Tick reads this flag each time, so it also affects an ad already on screen; one whose countdown
// has ended closes at the next Tick.
void MobileAds::SetAutoClose(bool on)
{
    Change([&](AdsSettings& s) { s.autoClose = on; });
}
// Affects ads shown from now on; Show copies the length, so one already on screen keeps its own.
void MobileAds::SetAdSeconds(float interstitialSeconds, float rewardedSeconds)
{
    Change([&](AdsSettings& s) {
        s.interstitialSeconds = interstitialSeconds;
        s.rewardedSeconds = rewardedSeconds;
    });
}
// Restarts the sequence even when the seed is unchanged, which ApplySettings does not do.
void MobileAds::SetSeed(std::uint64_t seed)
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    sdk.settings.seed = seed;
    sdk.rng.seed(seed);
}

// A missing file counts as success and changes nothing. On a DataError it returns false with the
// message in error, if given, and the current settings stay as they were.
bool MobileAds::LoadSettingsFile(std::string* error)
{
    std::string path = SettingsPath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return true;
    std::string text;
    try {
        if (!ReadFile(path, text))
            throw DataError(path + ": cannot be read");
        nlohmann::json j = ParseJsonLimited(text, path);
        // The current settings are the base, so a file holding just fillRate changes that one
        // value. Parsing finishes before ApplySettings runs, so a bad member leaves nothing half
        // applied.
        ApplySettings(AdsSettings::FromJson(j, path, Settings()));
        return true;
    } catch (const DataError& e) {
        if (error)
            *error = e.what();
        return false;
    }
}

bool MobileAds::SaveSettingsFile(std::string* error)
{
    return WriteFileAtomic(SettingsPath(), Settings().ToJson().dump(2) + "\n", error);
}

// Returns a copy for drawing, taken under the lock. Banners are appended as they are constructed,
// so they come out in creation order.
ScreenState MobileAds::Screen()
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    ScreenState out;
    out.fullScreen = sdk.presentation.state;
    std::erase_if(sdk.banners, [](const std::weak_ptr<AdCore>& w) { return w.expired(); });
    for (auto& w : sdk.banners)
        if (auto b = w.lock(); b && b->visible && b->state == AdState::Loaded)
            out.banners.push_back({ b->adUnitId, b->size, b->position, b->testAd });
    return out;
}

bool MobileAds::IsFullScreenShowing()
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    return sdk.presentation.state.showing;
}

// Advances the countdown of the ad on screen; without one, or with a step of zero or less, it does
// nothing. For a 15 second rewarded ad, two steps of 10 give 10, then 20, which is cut to 15 and
// earns the reward.
void MobileAds::Tick(float seconds)
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    FullScreenState& s = sdk.presentation.state;
    if (!s.showing || seconds <= 0)
        return;
    s.elapsed += seconds;
    if (s.elapsed < s.length)
        return;
    s.elapsed = s.length;
    // An ad waiting for its close control reaches this point at each later Tick; rewardEarned
    // keeps the reward to one.
    if (s.format == AdFormat::Rewarded && !s.rewardEarned) {
        s.rewardEarned = true;
        s.canClose = true;
        auto ad = sdk.presentation.ad;
        sdk.Schedule(ad->worker, 0, [ad] {
            if (Alive(*ad))
                ad->rewarded.Invoke(Reward {});
        });
    }
    // Comes after the reward was queued: both go to the same worker and the reward has the lower
    // sequence number, so its handler runs before the closed one.
    if (sdk.settings.autoClose)
        CloseLocked(sdk);
}

// Returns false when there is nothing to close or a rewarded ad has not yet unlocked its close
// control.
bool MobileAds::PressClose()
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    if (!sdk.presentation.state.showing || !sdk.presentation.state.canClose)
        return false;
    CloseLocked(sdk);
    return true;
}

std::uint64_t MobileAds::RequestCount()
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    return sdk.requests;
}

namespace {
// Waits until no handler runs and no released task is due within horizonMs of the call; timeoutMs
// limits the wait. With a load due in 300 ms, a horizon of 0 returns true at once, while 500 waits
// for the load. Held tasks are ignored, so true does not mean that the queues are empty.
bool WaitSettled(Sdk& sdk, std::unique_lock<std::mutex>& lock, int timeoutMs, int horizonMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto horizon = Clock::now() + std::chrono::milliseconds(horizonMs);
    if (sdk.inlineDelivery) {
        // No thread delivers: run what is due here, sleep until the next due
        // time within the horizon (notifications scheduled meanwhile count).
        for (;;) {
            sdk.RunDueInline(lock, std::numeric_limits<std::uint64_t>::max());
            if (sdk.Settled(horizon))
                return true;
            auto now = Clock::now();
            if (now >= deadline)
                return false;
            // Sleeps to the next due time or the deadline, whichever is sooner, with the lock
            // released so other threads can use the SDK meanwhile.
            auto until = std::min(deadline, sdk.NextInlineDue().value_or(deadline));
            if (until > now) {
                lock.unlock();
                std::this_thread::sleep_for(until - now);
                lock.lock();
            }
        }
    }
    while (!sdk.Settled(horizon)) {
        // Woken whenever a notification ends; the short slice covers those
        // that are due but not picked up yet.
        sdk.idle.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(5)));
        // One last check, so work that finished right at the deadline is still reported as
        // settled.
        if (Clock::now() >= deadline)
            return sdk.Settled(horizon);
    }
    return true;
}
} // namespace

// Not for use inside a handler: that handler counts as running, so the call would be waiting for
// itself.
bool MobileAds::WaitIdle(int timeoutMs, int horizonMs)
{
    Sdk& sdk = Sdk::Get();
    std::unique_lock lock(sdk.mutex);
    return WaitSettled(sdk, lock, timeoutMs, horizonMs);
}

void MobileAds::SetManualDelivery(bool on)
{
    Sdk& sdk = Sdk::Get();
    {
        std::lock_guard lock(sdk.mutex);
        sdk.manualDelivery = on;
        // Tasks queued before the switch stay released: with nextSeq at 8, numbers up to 7 may run
        // and 8 is held. Switching off releases everything.
        sdk.releasedSeq = on ? sdk.nextSeq - 1 : std::numeric_limits<std::uint64_t>::max();
        // Workers whose queues held nothing but unreleased tasks sleep without a due time, so they
        // must be woken to look again.
        for (auto& w : sdk.workers)
            w->wake.notify_all();
    }
}

// Releases what is queued at this moment, then waits as WaitIdle does. In manual mode, tasks that
// handlers schedule during the wait get higher numbers and stay held until the next call. Without
// manual mode it just waits.
bool MobileAds::DeliverPending(int timeoutMs, int horizonMs)
{
    Sdk& sdk = Sdk::Get();
    std::unique_lock lock(sdk.mutex);
    // Workers wake on their own for new tasks and due times; only a task
    // released here needs its worker woken. Waking every worker every frame
    // cost two context switches per worker and frame for nothing.
    const std::uint64_t before = sdk.releasedSeq;
    if (sdk.manualDelivery)
        sdk.releasedSeq = sdk.nextSeq - 1;
    if (sdk.releasedSeq != before)
        for (auto& w : sdk.workers)
            for (auto& [key, run] : w->tasks)
                if (key.second > before && key.second <= sdk.releasedSeq) {
                    w->wake.notify_all();
                    break;
                }
    bool settled = WaitSettled(sdk, lock, timeoutMs, horizonMs);
    return settled;
}

void MobileAds::RunDue()
{
    Sdk& sdk = Sdk::Get();
    std::unique_lock lock(sdk.mutex);
    if (!sdk.inlineDelivery)
        return;
    // Notifications that these ones schedule wait for the next call.
    sdk.RunDueInline(lock, sdk.nextSeq - 1);
}

bool MobileAds::DeliversWithoutThreads()
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    // Before the first notification the mode is not chosen yet, so the answer is what Start would
    // pick from the current settings.
    return sdk.started ? sdk.inlineDelivery : sdk.settings.workerThreads <= 0;
}

void MobileAds::Shutdown()
{
    Sdk::Get().Shutdown();
}

// ---- ad objects -------------------------------------------------------------

AdObject::AdObject(AdFormat format, std::string adUnitId, AdSize size, AdPosition position)
    : core(std::make_shared<AdCore>())
{
    // The core is filled without the lock because no other thread can reach it until it joins the
    // banner list below.
    Sdk& sdk = Sdk::Get();
    core->format = format;
    core->adUnitId = std::move(adUnitId);
    core->size = size;
    core->position = position;
    std::lock_guard lock(sdk.mutex);
    core->order = sdk.nextAd++;
    // Tying an ad to one worker keeps its notifications in order and off two threads at once. Ad 5
    // with two workers goes to 5 % 2 = 1; the max avoids a division by zero when workerThreads is
    // 0.
    core->worker = static_cast<int>(core->order % static_cast<std::uint64_t>(std::max(1, sdk.settings.workerThreads)));
    if (format == AdFormat::Banner)
        sdk.banners.push_back(core);
}

AdObject::~AdObject()
{
    Destroy();
}

const std::string& AdObject::AdUnitId() const
{
    return core->adUnitId;
}
AdFormat AdObject::Format() const
{
    return core->format;
}

bool AdObject::IsLoaded() const
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    return core->state == AdState::Loaded;
}

bool AdObject::IsDestroyed() const
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    return core->state == AdState::Destroyed;
}

bool AdObject::IsTestAd() const
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    return core->testAd;
}

// Checks the request and queues its outcome; even immediate failures arrive as notifications, so
// no handler runs inside this call or under its lock.
void AdObject::LoadAd(const AdRequest&)
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    auto ad = core;
    auto fail = [&](const AdError& e) {
        sdk.Schedule(ad->worker, 0, [ad, e] {
            if (Alive(*ad))
                ad->failedToLoad.Invoke(e);
        });
    };
    if (ad->state == AdState::Destroyed)
        return; // a destroyed ad says nothing more
    // A failed ad may be requested again on the same object. In the other states this reports an
    // error but leaves the state alone, so a loaded ad stays usable.
    if (ad->state != AdState::Idle && ad->state != AdState::Failed)
        return fail(Error(InvalidRequest, "The ad was already requested."));
    if (!sdk.initCalled)
        return fail(Error(NotInitialized, "The mobile ads SDK is not initialised."));
    // Counted before the id check, so requests with an invalid id are included, while the refusals
    // above are not.
    ++sdk.requests;
    ad->state = AdState::Loading;
    if (!IsValidAdUnitId(ad->adUnitId)) {
        ad->state = AdState::Failed;
        return fail(Error(InvalidRequest, "Invalid ad unit id '" + ad->adUnitId + "'."));
    }
    // Decided at the request and carried in the task, so switching test mode during the latency
    // does not affect this load.
    bool test = sdk.settings.testMode || ad->adUnitId.compare(0, 20, "mfads-pub-0000000000") == 0;
    bool fill = sdk.Draw(sdk.settings.fillRate);
    // Drawn even when there is no fill, so the number of draws per request does not depend on the
    // outcome.
    int latency = sdk.DrawLatency();
    sdk.Schedule(ad->worker, latency, [ad, fill, test] {
        Sdk& s = Sdk::Get();
        {
            std::lock_guard l(s.mutex);
            if (ad->state != AdState::Loading)
                return; // destroyed meanwhile
            ad->state = fill ? AdState::Loaded : AdState::Failed;
            ad->testAd = test;
            // Queued while this task still runs on the ad's own worker, so the paid handler
            // follows the loaded one.
            if (fill && ad->format == AdFormat::Banner)
                ImpressBannerLocked(s, ad);
        }
        // Invoked after the inner lock is released, so a handler can call Show or LoadAd directly.
        if (fill)
            ad->loaded.Invoke();
        else
            ad->failedToLoad.Invoke(Error(NoFill, "No fill."));
    });
}

// Can be called repeatedly; later calls return early. An ad on screen vanishes without a closed
// notification, and queued tasks find the state Destroyed and stay silent. Handlers are cleared
// after unlocking, because dropping them may destroy another ad, which locks the mutex.
void AdObject::Destroy()
{
    Sdk& sdk = Sdk::Get();
    {
        std::lock_guard lock(sdk.mutex);
        if (core->state == AdState::Destroyed)
            return;
        core->state = AdState::Destroyed;
        core->visible = false;
        if (sdk.presentation.ad == core)
            sdk.presentation = {};
    }
    // Handlers often hold the ad's owner; dropping them breaks such cycles.
    core->loaded.Clear();
    core->failedToLoad.Clear();
    core->failedToShow.Clear();
    core->closed.Clear();
    core->rewarded.Clear();
    core->paid.Clear();
}

AdEvent<>& AdObject::OnAdLoaded()
{
    return core->loaded;
}
AdEvent<AdError>& AdObject::OnAdFailedToLoad()
{
    return core->failedToLoad;
}
AdEvent<AdValue>& AdObject::OnAdPaid()
{
    return core->paid;
}

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : AdObject(AdFormat::Banner, std::move(adUnitId), size, position)
{
}

void BannerView::Show()
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    if (core->state == AdState::Destroyed)
        return;
    core->visible = true;
    ImpressBannerLocked(sdk, core);
}

void BannerView::Hide()
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    // Leaves the impressed flag set, so hiding and showing a paid banner again does not pay twice.
    core->visible = false;
}

bool BannerView::IsVisible() const
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    return core->visible && core->state == AdState::Loaded;
}

AdSize BannerView::Size() const
{
    return core->size;
}
AdPosition BannerView::Position() const
{
    return core->position;
}

// Takes the screen if the ad is loaded and the slot is free. Each refusal is queued for the
// failed-to-show handler instead of being returned.
void FullScreenAd::Show()
{
    Sdk& sdk = Sdk::Get();
    std::lock_guard lock(sdk.mutex);
    auto ad = core;
    auto fail = [&](const AdError& e) {
        sdk.Schedule(ad->worker, 0, [ad, e] {
            if (Alive(*ad))
                ad->failedToShow.Invoke(e);
        });
    };
    switch (ad->state) {
    case AdState::Destroyed:
        return fail(Error(AlreadyUsed, "The ad was destroyed."));
    case AdState::Showing:
    case AdState::Shown:
        return fail(Error(AlreadyUsed, "The ad has already been shown."));
    case AdState::Loaded:
        break;
    // Idle, Loading and Failed end here.
    default:
        return fail(Error(NotReady, "The ad is not ready to be shown."));
    }
    // Tested before the failure draw and without touching the state, so the ad stays Loaded and
    // can be shown once the screen is free.
    if (sdk.presentation.state.showing)
        return fail(Error(AnotherAdShowing, "Another full-screen ad is showing."));
    if (sdk.Draw(sdk.settings.showFailureRate)) {
        ad->state = AdState::Shown; // a failed presentation uses the ad up
        return fail(Error(ShowFailed, "The ad failed to present."));
    }
    ad->state = AdState::Showing;
    FullScreenState& s = sdk.presentation.state;
    s = {};
    s.showing = true;
    s.format = ad->format;
    s.adUnitId = ad->adUnitId;
    s.testAd = ad->testAd;
    // Copied into the presentation, so Tick keeps this length if the settings change during the
    // ad.
    s.length = ad->format == AdFormat::Rewarded ? sdk.settings.rewardedSeconds : sdk.settings.interstitialSeconds;
    // As on a phone: a rewarded video offers its close control only once the
    // reward is earned, so a closed video has always been watched.
    s.canClose = ad->format != AdFormat::Rewarded || s.length <= 0;
    sdk.presentation.ad = ad;
    AdValue value { PaidValue(sdk.settings, *ad) };
    // Payment is queued as soon as the ad is presented, and does not depend on the countdown or
    // the reward.
    sdk.Schedule(ad->worker, 0, [ad, value] {
        if (Alive(*ad))
            ad->paid.Invoke(value);
    });
}

AdEvent<AdError>& FullScreenAd::OnAdFailedToShow()
{
    return core->failedToShow;
}
AdEvent<>& FullScreenAd::OnAdClosed()
{
    return core->closed;
}

InterstitialAd::InterstitialAd(std::string adUnitId)
    : FullScreenAd(AdFormat::Interstitial, std::move(adUnitId))
{
}

RewardedAd::RewardedAd(std::string adUnitId)
    : FullScreenAd(AdFormat::Rewarded, std::move(adUnitId))
{
}

AdEvent<Reward>& RewardedAd::OnUserEarnedReward()
{
    return core->rewarded;
}

} // namespace engine::ads
