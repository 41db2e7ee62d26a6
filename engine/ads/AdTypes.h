#pragma once
// Value types of the simulated mobile advertising SDK (engine::ads) and the
// thread-safe notification list every ad object carries.
//
// Notifications (AdEvent::Invoke) always run on one of the SDK's worker
// threads, never on the main thread; handlers must only hand work over
// (queue it) and return.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine::ads {

// Why a load or a show failed. ToString() is the SDK's error text.
struct AdError {
    int code = 0;
    std::string message;
    std::string domain = "engine.ads";
    std::string ToString() const;
};

// Error codes the SDK reports.
enum AdErrorCode : int {
    InternalError = 0,
    InvalidRequest = 1,
    NetworkError = 2,
    NoFill = 3,
    NotInitialized = 4,
    AlreadyUsed = 5, // the ad was shown (or destroyed) already
    NotReady = 6, // shown before it loaded
    ShowFailed = 7, // the ad could not be presented
    AnotherAdShowing = 8, // a full-screen ad is on screen already
};

// Revenue of one paid impression: an integer amount in millionths of the
// currency unit.
struct AdValue {
    enum class Precision { Unknown = 0, Estimated = 1, PublisherProvided = 2, Precise = 3 };
    std::int64_t value = 0;
    std::string currencyCode = "USD";
    Precision precision = Precision::Estimated;
};

// What a rewarded ad pays when it has been watched to the end.
struct Reward {
    std::string type = "coins";
    double amount = 1;
};

// Banner size in density-independent pixels.
struct AdSize {
    int width = 320;
    int height = 50;
    static AdSize Banner() { return { 320, 50 }; }
    static AdSize LargeBanner() { return { 320, 100 }; }
    bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

// Targeting options of a request; the default request asks for nothing special.
struct AdRequest {
    std::vector<std::string> keywords;
};

// Adapter states in the initialisation report.
enum class AdapterState : int { NotReady = 0, Ready = 1 };

struct AdapterStatus {
    AdapterState initializationState = AdapterState::NotReady;
    std::string description;
    int latencyMillis = 0;
};

// Reported once by MobileAds::Initialize.
struct InitializationStatus {
    std::map<std::string, AdapterStatus> adapterStatusMap;
    std::string ToString() const;
};

// A list of handlers, safe to subscribe to and invoke from any thread.
// Invoke calls a copy of the list taken under the lock, so a handler may
// subscribe or unsubscribe without deadlocking.
template <class... Args> class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    // Returns a token for Unsubscribe.
    int Subscribe(Handler handler)
    {
        std::lock_guard lock(mutex);
        int token = nextToken++;
        handlers.emplace_back(token, std::move(handler));
        return token;
    }
    void Unsubscribe(int token)
    {
        std::lock_guard lock(mutex);
        std::erase_if(handlers, [token](const auto& h) { return h.first == token; });
    }
    void Clear()
    {
        std::lock_guard lock(mutex);
        handlers.clear();
    }
    int Count() const
    {
        std::lock_guard lock(mutex);
        return static_cast<int>(handlers.size());
    }
    void Invoke(const Args&... args) const
    {
        std::vector<std::pair<int, Handler>> copy;
        {
            std::lock_guard lock(mutex);
            copy = handlers;
        }
        for (auto& h : copy)
            if (h.second)
                h.second(args...);
    }

private:
    mutable std::mutex mutex;
    std::vector<std::pair<int, Handler>> handlers;
    int nextToken = 1;
};

} // namespace engine::ads
