/*
 * Holds the process-wide social service, creating an offline one on first use or after a null was
 * set.
 */
#include "engine/analytics/SocialService.h"

namespace engine {
namespace {
std::shared_ptr<SocialService>& SocialCurrentRef()
{
    static std::shared_ptr<SocialService> service;
    return service;
}
} // namespace

SocialService& SocialService::Current()
{
    auto& s = SocialCurrentRef();
    if (!s)
        s = std::make_shared<OfflineSocialService>();
    return *s;
}

void SocialService::SetCurrent(std::shared_ptr<SocialService> service)
{
    SocialCurrentRef() = std::move(service);
}

void OfflineSocialService::Init(std::function<void()> onInitComplete)
{
    ++initCalls;
    // Set before the callback, so code run by it already sees IsInitialized() as true.
    initialized = true;
    if (onInitComplete)
        onInitComplete();
}

} // namespace engine
