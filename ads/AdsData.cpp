/*
 * Keeps one record of two counters in memory and mirrors it to a JSON file. The first access
 * through adData() runs Load, which turns a file it cannot use into fresh counts, so the caller
 * still gets a record. Each Add method raises its counter in the record and then calls SaveAds,
 * which writes both members together. The record has no lock, so its users must stay on one
 * thread.
 */
#include "ads/AdsData.h"

#include "base/SaveNotice.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {
// Held by pointer so that "not loaded yet" is a state of its own: null makes adData() load, and
// ResetForTests goes back to null.
std::unique_ptr<AdsData::AdData>& Loaded()
{
    static std::unique_ptr<AdsData::AdData> data;
    return data;
}

std::string FilePath()
{
    return engine::PersistentDataPath() + AdsData::AdsPath;
}

// One count: a whole number from 0 to the 32-bit limit (1.0 counts as 1).
// Anything else is 0, with an error naming the file and the member; the
// other member is read on its own.
std::int32_t Count(const nlohmann::json& j, const char* key, const std::string& file)
{
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return 0;
    const nlohmann::json& v = *it;
    double value = 0;
    bool whole = false;
    // is_number_integer() is true for unsigned numbers as well, so this test has to come first.
    if (v.is_number_unsigned()) {
        std::uint64_t u = v.get<std::uint64_t>();
        // Anything above 2^40 is far past the 32-bit limit; 1e300 takes its place and fails the
        // range test below.
        value = u > std::uint64_t(1) << 40 ? 1e300 : static_cast<double>(u);
        whole = true;
    } else if (v.is_number_integer()) {
        std::int64_t i = v.get<std::int64_t>();
        value = i < -(std::int64_t(1) << 40) ? -1e300 : static_cast<double>(i);
        whole = true;
    } else if (v.is_number_float()) {
        value = v.get<double>();
        // 2.0 passes and 2.5 does not. Infinity equals its own trunc, hence the isfinite test.
        whole = std::isfinite(value) && std::trunc(value) == value;
    }
    std::string shown = engine::JsonExcerpt(v, 40);
    // The whole-number test goes first: for a string or an object value is still 0 and would
    // otherwise pass as a valid count.
    const char* problem = !whole                           ? "is not a whole number"
        : value < 0                                        ? "is below 0"
        : value > std::numeric_limits<std::int32_t>::max() ? "is out of range"
                                                           : nullptr;
    if (problem) {
        engine::LogError("Ad counter file '" + file + "': member '" + key + "' holds " + shown + ", which " + problem
            + "; 0 is used");
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

// Stops at 2147483647, because overflowing a signed integer is undefined behaviour.
void Raise(std::int32_t& count)
{
    if (count < std::numeric_limits<std::int32_t>::max())
        ++count;
}
} // namespace

AdsData::AdData AdsData::Load()
{
    std::string path = FilePath();
    try {
        std::error_code ec;
        // With an error_code, exists() returns false on an error instead of throwing.
        if (!std::filesystem::exists(path, ec))
            return GetInitAdsData();
        std::string text;
        if (!engine::ReadFile(path, text))
            throw std::runtime_error(path + ": cannot be read");
        nlohmann::json j;
        std::string error;
        if (!engine::TryParseJsonLimited(text, path, j, error))
            throw std::runtime_error(error);
        if (j.is_null())
            return GetInitAdsData();
        if (!j.is_object())
            throw std::runtime_error(path + ": expected a JSON object");
        AdData data;
        data.sumInterstitialCount = Count(j, "sumInterstitialCount", path);
        data.sumRewardCount = Count(j, "sumRewardCount", path);
        return data;
    } catch (const std::exception& e) {
        engine::LogError(std::string("解析玩家数据错误,重置广告数据：") + e.what());
        return GetInitAdsData();
    }
}

AdsData::AdData& AdsData::adData()
{
    auto& data = Loaded();
    if (!data)
        data = std::make_unique<AdData>(Load());
    return *data;
}

void AdsData::SaveAds()
{
    // ordered_json keeps the members in the order they are assigned here.
    nlohmann::ordered_json j;
    j["sumInterstitialCount"] = adData().sumInterstitialCount;
    j["sumRewardCount"] = adData().sumRewardCount;
    std::string error;
    if (!engine::WriteFileAtomic(FilePath(), j.dump(), &error)) {
        // The counts stay raised in memory; the next count writes both.
        engine::LogError("Ad counter file '" + FilePath() + "' cannot be written, the previous one is kept: " + error);
        SaveNotice::Failed("AdsData", error);
        return;
    }
    SaveNotice::Succeeded("AdsData");
}

void AdsData::AddInterstitialCount()
{
    Raise(adData().sumInterstitialCount);
    SaveAds();
}

void AdsData::AddRewardCount()
{
    Raise(adData().sumRewardCount);
    SaveAds();
}

// References obtained from adData() or the two count accessors dangle after this call.
void AdsData::ResetForTests()
{
    Loaded().reset();
}
