#include "engine/analytics/ServiceSettings.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

template <class T>
void ReadField(const nlohmann::json& section, const std::string& sectionName, const char* field, T& out,
    const std::string& file)
{
    auto it = section.find(field);
    if (it == section.end())
        return;
    bool ok;
    if constexpr (std::is_same_v<T, bool>)
        ok = it->is_boolean();
    else if constexpr (std::is_integral_v<T>)
        ok = it->is_number_integer();
    else
        ok = it->is_number();
    if (!ok) {
        LogError("Analytics service settings '" + file + "': field '" + sectionName + "." + field +
            "' has the wrong kind; default kept");
        return;
    }
    out = it->get<T>();
}

} // namespace

AnalyticsServiceSettings LoadAnalyticsServiceSettings()
{
    AnalyticsServiceSettings s;
    std::string file = PersistentDataPath() + "/" + kAnalyticsSettingsFile;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return s;
    std::string text;
    if (!ReadFile(file, text)) {
        LogError("Analytics service settings '" + file + "': cannot be read; defaults used");
        return s;
    }
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        LogError("Analytics service settings '" + file + "': not a JSON object; defaults used");
        return s;
    }
    if (auto a = j.find("attribution"); a != j.end() && a->is_object()) {
        ReadField(*a, "attribution", "refuseShare", s.attribution.refuseShare, file);
        ReadField(*a, "attribution", "refuseStatus", s.attribution.refuseStatus, file);
        ReadField(*a, "attribution", "answerDelaySeconds", s.attribution.answerDelaySeconds, file);
        ReadField(*a, "attribution", "answerDelayFrames", s.attribution.answerDelayFrames, file);
    }
    if (auto p = j.find("product"); p != j.end() && p->is_object())
        ReadField(*p, "product", "failTrack", s.product.failTrack, file);
    if (s.attribution.refuseShare < 0 || s.attribution.refuseShare > 1) {
        LogError("Analytics service settings '" + file + "': field 'attribution.refuseShare' must be 0..1; clamped");
        s.attribution.refuseShare = std::clamp(s.attribution.refuseShare, 0.0, 1.0);
    }
    return s;
}

bool AppendPrivateLine(const std::string& fileName, const std::string& line, std::string* error)
{
    std::string full = PersistentDataPath() + "/" + fileName;
    std::ofstream out(full, std::ios::binary | std::ios::app);
    if (out)
        out << line << '\n';
    if (out)
        out.flush();
    if (!out) {
        if (error)
            *error = "cannot append to '" + full + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace engine
