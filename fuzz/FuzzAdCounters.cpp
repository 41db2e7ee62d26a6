// The ad counter file: whatever the file holds, loading gives two counts of
// 0..2^31-1 and never throws.
#include "ads/AdsData.h"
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
    fuzz::WriteScratch(
        std::string(AdsData::AdsPath).substr(1), std::string_view(reinterpret_cast<const char*>(data), size));
    AdsData::ResetForTests();
    if (AdsData::sumInterstitialCount() < 0 || AdsData::sumRewardCount() < 0)
        std::abort();
    return 0;
}
