#pragma once
// The social service: the game only asks whether it is initialised and
// initialises it. Current() is an OfflineSocialService unless replaced.
// Main thread only.
#include <functional>
#include <memory>

namespace engine {

class SocialService {
public:
    virtual ~SocialService() = default;
    static SocialService& Current();
    static void SetCurrent(std::shared_ptr<SocialService> service);

    virtual bool IsInitialized() const = 0;
    // onInitComplete may be empty; it runs once initialisation is done.
    virtual void Init(std::function<void()> onInitComplete = {}) = 0;
};

class OfflineSocialService : public SocialService {
public:
    bool IsInitialized() const override { return initialized; }
    void Init(std::function<void()> onInitComplete = {}) override;
    int InitCalls() const { return initCalls; }

private:
    bool initialized = false;
    int initCalls = 0;
};

} // namespace engine
