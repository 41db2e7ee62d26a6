#include "engine/analytics/ServiceSettings.h"

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>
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
    nlohmann::json j;
    std::string error;
    if (!TryParseJsonLimited(text, file, j, error) || !j.is_object()) {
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
    if (s.attribution.refuseStatus >= 200 && s.attribution.refuseStatus <= 299) {
        // A refusal that reads as success would have refused events deleted as delivered.
        LogError("Analytics service settings '" + file + "': field 'attribution.refuseStatus' is " +
            std::to_string(s.attribution.refuseStatus) + ", a success status; 503 is used");
        s.attribution.refuseStatus = 503;
    }
    if (!(s.attribution.refuseShare >= 0 && s.attribution.refuseShare <= 1)) {
        LogError("Analytics service settings '" + file + "': field 'attribution.refuseShare' must be 0..1; clamped");
        s.attribution.refuseShare = std::clamp(s.attribution.refuseShare, 0.0, 1.0);
    }
    return s;
}

bool AppendPrivateLine(const std::string& fileName, const std::string& line, std::string* error)
{
    std::string full = PersistentDataPath() + "/" + fileName;
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + " '" + full + "': " + std::strerror(errno);
        return false;
    };
    // Never through a link, never a FIFO or device: the line stays in the folder.
    int fd = OpenFileChecked(full, O_RDWR | O_CREAT | O_APPEND, 0644, error);
    if (fd < 0)
        return false;
    std::string bytes;
    bytes.reserve(line.size() + 2);
    off_t size = ::lseek(fd, 0, SEEK_END);
    char last = '\n';
    if (size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n')
        bytes += '\n';
    bytes += line;
    bytes += '\n';
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    int saved = errno;
    ::close(fd);
    if (n != static_cast<ssize_t>(bytes.size())) {
        errno = n < 0 ? saved : ENOSPC;
        return fail("cannot append to");
    }
    return true;
}

std::set<std::string> ReadRecordedEventIds(const std::string& fileName, const char* section)
{
    // Read at every start over a file that only grows: the identifier is
    // picked out of each whole line (the services write it as a plain
    // string) rather than the line parsed.
    const std::string key = std::string("\"") + kEventIdKey + "\":\"";
    const std::string sectionKey = std::string("\"") + section + "\":{";
    std::set<std::string> ids;
    const std::string full = PersistentDataPath() + "/" + fileName;
    // Only a regular file, not through a link: a FIFO would block the start.
    int fd = OpenFileChecked(full, O_RDONLY, 0);
    if (fd < 0)
        return ids;
    ::close(fd);
    std::ifstream in(full, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() != '{' || line.back() != '}')
            continue; // not a whole record
        size_t inSection = line.find(sectionKey);
        size_t at = inSection == std::string::npos ? std::string::npos : line.find(key, inSection);
        if (at == std::string::npos)
            continue;
        at += key.size();
        size_t end = line.find('"', at);
        if (end != std::string::npos && line.find('\\', at) > end)
            ids.insert(line.substr(at, end - at));
    }
    return ids;
}

} // namespace engine
