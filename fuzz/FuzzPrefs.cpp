// The preference store's file: whatever it holds, every value read back is a
// finite float and reading never throws.
#include "engine/core/Prefs.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>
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
    fuzz::WriteScratch("prefs.json", std::string_view(reinterpret_cast<const char*>(data), size));
    engine::PrefsReload();
    for (const char* key : { "Volume", "Vibrate", "", "x" })
        if (!std::isfinite(engine::PrefsGetFloat(key, 0.5f)))
            std::abort();
    engine::PrefsHasKey("Volume");
    return 0;
}
