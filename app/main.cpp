// mergefront: the game's host. Parses flags, sets up the engine, loads the
// main scene and runs the frame loop in a window or headless.
#include "app/AdsHost.h"
#include "app/Host.h"
#include "app/HostOptions.h"

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MF_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MF_SANITIZED_BUILD 1
#endif
#endif
#ifndef MF_SANITIZED_BUILD
#define MF_SANITIZED_BUILD 0
#endif

int main(int argc, char** argv)
{
    HostOptions options;
    std::optional<std::string> error = ParseHostOptions(argc, argv, options);
    AdsFlags adsFlags;
    if (!error)
        error = ParseAdsFlags(options.extra, adsFlags);
    if (error) {
        std::fprintf(stderr, "mergefront: %s\n%s", error->c_str(), HostUsageLine());
        return 2;
    }
    if (options.version) {
        std::printf("%s\n", HostVersion());
        return 0;
    }
    if (options.help) {
        std::fputs(HostUsage(), stdout);
        std::fputs(AdsHostUsage(), stdout);
        return 0;
    }
    options.runLog = true;
#if !MF_SANITIZED_BUILD
    options.endProcessWhenDone = true;
#endif
    return RunHost(options);
}
