#include "ads/AdsData.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {
std::unique_ptr<AdsData::AdData>& Loaded()
{
    static std::unique_ptr<AdsData::AdData> data;
    return data;
}

std::string FilePath() { return engine::PersistentDataPath() + AdsData::AdsPath; }

std::int32_t Count(const nlohmann::json& j, const char* key, const std::string& file)
{
    if (!j.contains(key))
        return 0;
    const auto& v = j[key];
    if (!v.is_number_integer())
        throw std::runtime_error(file + ": member '" + key + "': expected an integer");
    if (v.is_number_unsigned() ? v.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                               : (v.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                  v.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
        throw std::runtime_error(file + ": member '" + key + "': out of range");
    return static_cast<std::int32_t>(v.get<std::int64_t>());
}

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
        if (!std::filesystem::exists(path, ec))
            return GetInitAdsData();
        std::string text;
        if (!engine::ReadFile(path, text))
            throw std::runtime_error(path + ": cannot be read");
        nlohmann::json j;
        try {
            j = nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception& e) {
            throw std::runtime_error(path + ": " + e.what());
        }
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
    nlohmann::ordered_json j;
    j["sumInterstitialCount"] = adData().sumInterstitialCount;
    j["sumRewardCount"] = adData().sumRewardCount;
    std::string error;
    if (!engine::WriteFileAtomic(FilePath(), j.dump(), &error))
        throw std::runtime_error("cannot write the ad counters '" + FilePath() + "': " + error);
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

void AdsData::ResetForTests() { Loaded().reset(); }
