/*
 * Turns an optional JSON file into service settings and looks after the JSON-lines logs of
 * received events. Settings begin at their defaults, and a value from the file replaces one only
 * if its JSON kind fits. The log functions share one format, a record per newline-ended line, in
 * files under PersistentDataPath(). TrimPrivateLog is told the size of the coming append, so it
 * belongs before AppendPrivateLine. ReadRecordedEventIds returns identifiers oldest first, the
 * order RecentEventIds::Add needs to forget the oldest first.
 */
#include "engine/analytics/ServiceSettings.h"

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

// T selects the accepted JSON kind at compile time. An absent field returns silently and a wrong
// kind is logged; both leave `out` untouched, so the default already in the struct survives.
template <class T>
void ReadField(
    const nlohmann::json& section, const std::string& sectionName, const char* field, T& out, const std::string& file)
{
    auto it = section.find(field);
    if (it == section.end())
        return;
    bool ok;
    // bool has to be tested first because std::is_integral_v<bool> is true as well. An integer
    // field refuses 3.0, while a floating-point field accepts both 3 and 3.0.
    if constexpr (std::is_same_v<T, bool>)
        ok = it->is_boolean();
    else if constexpr (std::is_integral_v<T>)
        ok = it->is_number_integer();
    else
        ok = it->is_number();
    if (!ok) {
        LogError("Analytics service settings '" + file + "': field '" + sectionName + "." + field
            + "' has the wrong kind; default kept");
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
    // The error_code overload does not throw for a file system error; such an error reads as "no
    // file" and gives the defaults without a message.
    if (!std::filesystem::exists(file, ec))
        return s;
    std::string text;
    if (!ReadFile(file, text)) {
        LogError("Analytics service settings '" + file + "': cannot be read; defaults used");
        return s;
    }
    nlohmann::json j;
    std::string error;
    // Valid JSON such as [] is refused here too; otherwise the lookups below would find nothing
    // and the defaults would apply without a word in the log.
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
    if (auto a = j.find("attribution"); a != j.end() && a->is_object()) {
        ReadField(*a, "attribution", "logLimitBytes", s.attribution.logLimitBytes, file);
        ReadField(*a, "attribution", "rememberIds", s.attribution.rememberIds, file);
    }
    if (auto p = j.find("product"); p != j.end() && p->is_object()) {
        ReadField(*p, "product", "failTrack", s.product.failTrack, file);
        ReadField(*p, "product", "logLimitBytes", s.product.logLimitBytes, file);
        ReadField(*p, "product", "rememberIds", s.product.rememberIds, file);
    }
    // Runs after the fields are read. A value that is too low goes back to the default, not up to
    // the minimum: 1000 bytes becomes 262144, while exactly 4096 is kept.
    auto checkBounds = [&](const char* sectionName, std::int64_t& logLimit, int& remember) {
        if (logLimit < kMinLogLimitBytes) {
            LogError("Analytics service settings '" + file + "': field '" + sectionName + ".logLimitBytes' is below "
                + std::to_string(kMinLogLimitBytes) + "; default kept");
            logLimit = kDefaultLogLimitBytes;
        }
        if (remember < kMinRememberIds) {
            // Fewer would forget events the game may still send again.
            LogError("Analytics service settings '" + file + "': field '" + sectionName + ".rememberIds' is below "
                + std::to_string(kMinRememberIds) + "; default kept");
            remember = kDefaultRememberIds;
        }
    };
    checkBounds("attribution", s.attribution.logLimitBytes, s.attribution.rememberIds);
    checkBounds("product", s.product.logLimitBytes, s.product.rememberIds);
    if (s.attribution.refuseStatus >= 200 && s.attribution.refuseStatus <= 299) {
        // A refusal that reads as success would have refused events deleted as delivered.
        LogError("Analytics service settings '" + file + "': field 'attribution.refuseStatus' is "
            + std::to_string(s.attribution.refuseStatus) + ", a success status; 503 is used");
        s.attribution.refuseStatus = 503;
    }
    if (!(s.attribution.refuseShare >= 0 && s.attribution.refuseShare <= 1)) {
        LogError("Analytics service settings '" + file + "': field 'attribution.refuseShare' must be 0..1; clamped");
        // Unlike the limits above, a share goes to the nearest bound instead of its default: 1.5
        // becomes 1 and -0.2 becomes 0.
        s.attribution.refuseShare = std::clamp(s.attribution.refuseShare, 0.0, 1.0);
    }
    return s;
}

// The file is opened for reading as well, since the last byte decides whether a newline must come
// first. O_APPEND puts the write at the end wherever the file position stands.
bool AppendPrivateLine(const std::string& fileName, const std::string& line, std::string* error)
{
    std::string full = PersistentDataPath() + "/" + fileName;
    // Reads errno when called, so nothing that may change errno can come between the failure and
    // this call.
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
    // Starting as a newline means that an empty file, or a last byte that cannot be read, adds no
    // extra line break.
    char last = '\n';
    // If the file ends in a cut record such as {"a":1 the newline confines the damage to that line
    // and the new record stays whole.
    if (size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n')
        bytes += '\n';
    bytes += line;
    bytes += '\n';
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    int saved = errno;
    ::close(fd);
    if (n != static_cast<ssize_t>(bytes.size())) {
        // A short write, say 40 of 100 bytes, sets no errno, so ENOSPC stands for it. The 40 bytes
        // remain, and the next append ends that line first.
        errno = n < 0 ? saved : ENOSPC;
        return fail("cannot append to");
    }
    return true;
}

namespace {

// The identifier of one whole record line, or "" when it has none.
std::string EventIdOfLine(const std::string& line, const std::string& sectionKey, const std::string& key)
{
    // A record cut short by a failed append normally lacks its closing brace and is dropped here.
    if (line.empty() || line.front() != '{' || line.back() != '}')
        return {}; // not a whole record
    // The services write the identifier as a plain string, so it is picked
    // out of the line rather than the line parsed.
    size_t inSection = line.find(sectionKey);
    // Searching from the section onward skips an equal key placed before it. Both keys are matched
    // as text, so the writer must put no space after the colons: {"s":{"EventId":"a7"}} gives a7
    // for section "s".
    size_t at = inSection == std::string::npos ? std::string::npos : line.find(key, inSection);
    if (at == std::string::npos)
        return {};
    at += key.size();
    size_t end = line.find('"', at);
    // A backslash before the closing quote means an escaped value, which is not decoded. With no
    // backslash at all, find returns npos, the largest size_t, and the comparison is false.
    if (end == std::string::npos || line.find('\\', at) < end)
        return {};
    return line.substr(at, end - at);
}

// Opens a regular file of private storage for reading (never through a
// link, never waiting on a pipe) and tells its size; -1 otherwise.
int OpenRegularForReading(const std::string& full, off_t& size)
{
    int fd = OpenFileChecked(full, O_RDONLY, 0);
    if (fd < 0)
        return -1;
    // The size comes from the open descriptor, not the path, so it belongs to the very file that
    // will be read. On success the caller must close the descriptor.
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return -1;
    }
    size = st.st_size;
    return fd;
}

// Fills `out` with exactly `count` bytes, looping because pread may deliver fewer. Reaching the
// end of the file early counts as failure, as when the file shrank after its size was taken.
bool ReadAt(int fd, off_t from, size_t count, std::string& out)
{
    out.resize(count);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd, out.data() + done, count - done, from + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool TrimPrivateLog(const std::string& fileName, std::int64_t limitBytes, std::size_t incomingBytes,
    std::size_t keepLines, std::string* error)
{
    std::string full = PersistentDataPath() + "/" + fileName;
    struct stat st { };
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return true; // nothing to cut (the append reports what it cannot use)
    // An exact fit is allowed. With a limit of 262144 and 262000 bytes in the file, 144 more pass
    // and 145 lead to a cut.
    if (st.st_size + static_cast<std::int64_t>(incomingBytes) <= limitBytes)
        return true;
    off_t size = 0;
    int fd = OpenRegularForReading(full, size);
    if (fd < 0) {
        if (error)
            *error = "cannot open '" + full + "' to cut it: " + std::strerror(errno);
        return false;
    }
    // The newest half of the limit, reaching further back (up to four
    // limits) while it holds fewer than keepLines whole lines.
    const off_t half = static_cast<off_t>(std::max<std::int64_t>(1, limitBytes / 2));
    // Eight halves make four limits: for 262144, half is 131072 and the furthest reach 1048576, or
    // the whole file if that is shorter.
    const off_t furthest = std::min<off_t>(size, half * 8);
    off_t keep = std::min(size, half);
    std::string tail;
    for (;;) {
        if (!ReadAt(fd, size - keep, static_cast<size_t>(keep), tail)) {
            int saved = errno;
            ::close(fd);
            if (error)
                *error = "cannot read '" + full + "' to cut it: " + std::strerror(saved);
            return false;
        }
        // Unless the tail begins at the start of the file, its first piece may be part of a line,
        // so everything through the first newline goes. A tail without a newline becomes empty and
        // counts no lines.
        if (keep < size) {
            // Start at the first whole line.
            size_t nl = tail.find('\n');
            tail.erase(0, nl == std::string::npos ? tail.size() : nl + 1);
        }
        auto lines = static_cast<size_t>(std::count(tail.begin(), tail.end(), '\n'));
        if (lines >= keepLines || keep >= furthest)
            break;
        // Each round reads the longer tail afresh. With keepLines at 256, a tail of 131072 bytes
        // holding 200 lines is followed by one of 262144.
        keep = std::min(furthest, keep * 2);
    }
    ::close(fd);
    return WriteFileAtomic(full, tail, error);
}

// Walks back through the file in 64 KiB blocks, taking lines from the end of each. A file that
// cannot be opened gives an empty list, and a failed read ends the walk with what was found so
// far.
std::vector<std::string> ReadRecordedEventIds(const std::string& fileName, const char* section, std::size_t limit)
{
    const std::string key = std::string("\"") + kEventIdKey + "\":\"";
    const std::string sectionKey = std::string("\"") + section + "\":{";
    constexpr off_t kBlock = off_t { 64 } * 1024;
    constexpr size_t kLongestLine = 1 << 20; // longer "lines" are no records of ours
    std::vector<std::string> newestFirst;
    if (limit == 0)
        return newestFirst;
    off_t end = 0;
    int fd = OpenRegularForReading(PersistentDataPath() + "/" + fileName, end);
    if (fd < 0)
        return newestFirst;
    std::string rest; // the start of the line that crosses `end`, read with the block after it
    while (end > 0 && newestFirst.size() < limit) {
        off_t start = std::max<off_t>(0, end - kBlock);
        std::string text;
        if (!ReadAt(fd, start, static_cast<size_t>(end - start), text))
            break;
        // `rest` is the piece before the first newline of the later block; joined to the end of
        // this block it completes the line that the block boundary split.
        text += rest;
        size_t lineEnd = text.size();
        while (newestFirst.size() < limit) {
            // The test for 0 keeps lineEnd - 1 from wrapping round, which would search the whole
            // block again.
            size_t nl = lineEnd == 0 ? std::string::npos : text.rfind('\n', lineEnd - 1);
            if (nl == std::string::npos)
                break;
            std::string id = EventIdOfLine(text.substr(nl + 1, lineEnd - nl - 1), sectionKey, key);
            if (!id.empty())
                newestFirst.push_back(std::move(id));
            lineEnd = nl;
        }
        rest = text.substr(0, lineEnd);
        // Without this bound, a file with no newlines would pile up in memory block by block.
        if (rest.size() > kLongestLine)
            rest.clear();
        end = start;
    }
    // The first line of the file has no newline before it, so the loop above leaves it in `rest`.
    // `end` is 0 only when the start was reached, not after a failed read.
    if (end == 0 && newestFirst.size() < limit) {
        std::string id = EventIdOfLine(rest, sectionKey, key);
        if (!id.empty())
            newestFirst.push_back(std::move(id));
    }
    ::close(fd);
    return { newestFirst.rbegin(), newestFirst.rend() };
}

// `order` keeps iterators into `ids`, which std::set leaves valid while other elements come and
// go. Adding a known identifier does not renew its age: with a limit of 2, adding a, b, a, c
// forgets a.
void RecentEventIds::Add(const std::string& id)
{
    if (limit == 0 || ids.count(id))
        return;
    order.push_back(ids.insert(id).first);
    Shrink();
}

void RecentEventIds::Clear()
{
    order.clear();
    ids.clear();
}

// Lowering the limit forgets the oldest at once. A limit of 0 empties the memory and makes Add do
// nothing.
void RecentEventIds::SetLimit(std::size_t newLimit)
{
    limit = newLimit;
    Shrink();
}

// Relies on `order` and `ids` holding the same elements. The set entry is erased through the front
// iterator, so that must happen before the pop.
void RecentEventIds::Shrink()
{
    while (ids.size() > limit) {
        ids.erase(order.front());
        order.pop_front();
    }
}

} // namespace engine
