/*
 * Turns a JSON object into validated ad settings and back, and names the file the settings live
 * in. FromJson rejects unknown members, copies the base settings, then lets Reader overwrite the
 * copy member by member; a missing member leaves the copy alone. The first bad value throws
 * DataError with file and member, so a caller gets a complete result or none. ToJson writes the
 * same member names that FromJson accepts.
 */
#include "engine/ads/AdsSettings.h"

#include "engine/core/Paths.h"
#include "engine/core/Reflection.h"

#include <limits>

namespace engine::ads {
namespace {

// Borrows the JSON and the file name by reference, so it must not outlive the FromJson call that
// builds it.
struct Reader {
    const nlohmann::json& j;
    const std::string& file;

    [[noreturn]] void Fail(const std::string& key, const std::string& what) const
    {
        throw DataError(file + ": member '" + key + "': " + what);
    }
    void Rate(const char* key, double& out) const
    {
        if (!j.contains(key))
            return;
        const auto& v = j[key];
        if (!v.is_number())
            Fail(key, "expected a number");
        double d = v.get<double>();
        // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
        if (!(d >= 0.0 && d <= 1.0))
            Fail(key, "expected a value from 0 to 1");
        out = d;
    }
    template <class T> void Int(const char* key, T& out, long long lo, long long hi) const
    {
        if (!j.contains(key))
            return;
        const auto& v = j[key];
        if (!v.is_number_integer())
            Fail(key, "expected an integer");
        // Checked before the signed conversion below: 18446744073709551615 read as long long would
        // turn into -1.
        if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(hi))
            Fail(key, "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
        long long n = v.get<long long>();
        if (n < lo || n > hi)
            Fail(key, "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
        out = static_cast<T>(n);
    }
    void Seconds(const char* key, float& out) const
    {
        if (!j.contains(key))
            return;
        const auto& v = j[key];
        if (!v.is_number())
            Fail(key, "expected a number of seconds");
        double d = v.get<double>();
        if (!(d >= 0.0 && d <= 3600.0))
            Fail(key, "expected seconds from 0 to 3600");
        out = static_cast<float>(d);
    }
    void Bool(const char* key, bool& out) const
    {
        if (!j.contains(key))
            return;
        if (!j[key].is_boolean())
            Fail(key, "expected true or false");
        out = j[key].get<bool>();
    }
};

// One hour, the same ceiling that Seconds applies with 3600.
constexpr long long MaxLatencyMs = 3600LL * 1000;

} // namespace

AdsSettings AdsSettings::FromJson(const nlohmann::json& j, const std::string& file, const AdsSettings& base)
{
    // Needed before the loop: key() on an array element throws the JSON library's own exception,
    // not the DataError that LoadSettingsFile catches.
    if (!j.is_object())
        throw DataError(file + ": expected a JSON object of ad SDK settings");
    // Keep in step with the reads below and with ToJson; a member missing here is refused as
    // unknown before it is read.
    static const char* known[] = { "fillRate", "loadLatencyMinMs", "loadLatencyMaxMs", "initLatencyMs",
        "showFailureRate", "testMode", "seed", "interstitialSeconds", "rewardedSeconds", "autoClose", "workerThreads",
        "bannerValueMicros", "interstitialValueMicros", "rewardedValueMicros" };
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool found = false;
        for (const char* k : known)
            found = found || it.key() == k;
        if (!found)
            throw DataError(file + ": unknown member '" + it.key() + "'");
    }
    AdsSettings s = base;
    Reader r { j, file };
    r.Rate("fillRate", s.fillRate);
    r.Int("loadLatencyMinMs", s.loadLatencyMinMs, 0, MaxLatencyMs);
    r.Int("loadLatencyMaxMs", s.loadLatencyMaxMs, 0, MaxLatencyMs);
    r.Int("initLatencyMs", s.initLatencyMs, 0, MaxLatencyMs);
    r.Rate("showFailureRate", s.showFailureRate);
    r.Bool("testMode", s.testMode);
    if (j.contains("seed")) {
        const auto& v = j["seed"];
        // The library counts unsigned values as integers too, so the sign test is for signed ones:
        // -1 fails, while seeds up to 2^64-1 pass.
        if (!v.is_number_integer() || (v.is_number_integer() && !v.is_number_unsigned() && v.get<long long>() < 0))
            r.Fail("seed", "expected a non-negative integer");
        s.seed = v.get<std::uint64_t>();
    }
    r.Seconds("interstitialSeconds", s.interstitialSeconds);
    r.Seconds("rewardedSeconds", s.rewardedSeconds);
    r.Bool("autoClose", s.autoClose);
    r.Int("workerThreads", s.workerThreads, 0, 8);
    constexpr long long maxValue = std::numeric_limits<std::int32_t>::max();
    r.Int("bannerValueMicros", s.bannerValueMicros, 0, maxValue);
    r.Int("interstitialValueMicros", s.interstitialValueMicros, 0, maxValue);
    r.Int("rewardedValueMicros", s.rewardedValueMicros, 0, maxValue);
    // Compares the merged result, so a file holding just loadLatencyMinMs 2000 over the default
    // maximum of 1500 fails although 2000 is in range by itself.
    if (s.loadLatencyMinMs > s.loadLatencyMaxMs)
        r.Fail("loadLatencyMinMs", "is above loadLatencyMaxMs");
    return s;
}

AdsSettings AdsSettings::FromJson(const nlohmann::json& j, const std::string& file)
{
    return FromJson(j, file, AdsSettings {});
}

// The ordered JSON type keeps insertion order, so the assignments below set the order of members
// in the saved file.
nlohmann::ordered_json AdsSettings::ToJson() const
{
    nlohmann::ordered_json j;
    j["fillRate"] = fillRate;
    j["loadLatencyMinMs"] = loadLatencyMinMs;
    j["loadLatencyMaxMs"] = loadLatencyMaxMs;
    j["initLatencyMs"] = initLatencyMs;
    j["showFailureRate"] = showFailureRate;
    j["testMode"] = testMode;
    j["seed"] = seed;
    j["interstitialSeconds"] = interstitialSeconds;
    j["rewardedSeconds"] = rewardedSeconds;
    j["autoClose"] = autoClose;
    j["workerThreads"] = workerThreads;
    j["bannerValueMicros"] = bannerValueMicros;
    j["interstitialValueMicros"] = interstitialValueMicros;
    j["rewardedValueMicros"] = rewardedValueMicros;
    return j;
}

std::string SettingsPath()
{
    return PersistentDataPath() + "/AdsSdk.json";
}

} // namespace engine::ads
