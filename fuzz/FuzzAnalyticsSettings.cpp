// The analytics service settings file and the services' JSON-lines records:
// whatever they hold, the settings are in range (a refusal is never a 2xx
// status, the refused share is 0..1) and reading never throws.
#include "engine/analytics/ServiceSettings.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::WriteScratch(engine::kAnalyticsSettingsFile, bytes);
    engine::AnalyticsServiceSettings s = engine::LoadAnalyticsServiceSettings();
    if ((s.attribution.refuseStatus >= 200 && s.attribution.refuseStatus <= 299)
        || !(s.attribution.refuseShare >= 0 && s.attribution.refuseShare <= 1))
        std::abort();
    fuzz::WriteScratch("Recorded.jsonl", bytes);
    engine::ReadRecordedEventIds("Recorded.jsonl", "event", 64);
    return 0;
}
