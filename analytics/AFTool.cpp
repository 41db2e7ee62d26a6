#include "analytics/AFTool.h"

#include "analytics/TATools.h"
#include "base/IOTool.h"
#include "base/TimeTool.h"
#include "engine/analytics/AttributionService.h"
#include "engine/analytics/StorageRoom.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

template <class F> std::string ShortestText(F v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool ParseStamp(std::string_view s, std::int64_t& out)
{
    if (s.empty() || s.size() > 18)
        return false;
    for (char ch : s)
        if (ch < '0' || ch > '9')
            return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc {} && r.ptr == s.data() + s.size();
}

bool IsDateName(std::string_view s)
{
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return false;
    for (size_t i : { 0, 1, 2, 3, 5, 6, 8, 9 })
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

std::string Root()
{
    return std::string("/") + AFTool::AF_PATH;
}
std::string DateDir(const std::string& date)
{
    return Root() + "/" + date;
}
std::string GroupDir(const std::string& date, std::int64_t group)
{
    return DateDir(date) + "/" + std::to_string(group);
}
std::string EventPath(const std::string& date, std::int64_t group, std::int64_t stamp)
{
    return GroupDir(date, group) + "/" + std::to_string(stamp);
}

std::string NameOf(const std::string& relPath)
{
    auto slash = relPath.find_last_of('/');
    return slash == std::string::npos ? relPath : relPath.substr(slash + 1);
}

// A store path split into its parts; false when it is not
// "[/]AFData/<date>/<group>/<file>".
struct EventAddress {
    std::string date;
    std::int64_t group = 0;
    std::string file;
};
// For "/AFData/2024-05-01/1714521600000/x.bad" the date, the group number and "x.bad" come out.
// The file part need not be a stamp, so that stray files can be set aside too. Any other depth
// fails, and out may be partly filled then.
bool ParseEventPath(std::string path, EventAddress& out)
{
    if (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    if (parts.size() != 4 || parts[0] != AFTool::AF_PATH || parts[1].empty() || parts[3].empty())
        return false;
    out.date = parts[1];
    out.file = parts[3];
    return ParseStamp(parts[2], out.group);
}

// The group folder that delivery reads from, held open: each event then
// costs one call on it (open, unlink) instead of a walk of its path, and
// what the folder holds cannot be reached through a link put in its path
// later. Closed when the store forgets the group.
class GroupFolder {
public:
    GroupFolder() = default;
    GroupFolder(GroupFolder&& o) noexcept { *this = std::move(o); }
    GroupFolder& operator=(GroupFolder&& o) noexcept
    {
        if (this != &o) {
            Close();
            fd = std::exchange(o.fd, -1);
            date = std::move(o.date);
            group = o.group;
        }
        return *this;
    }
    GroupFolder(const GroupFolder&) = delete;
    GroupFolder& operator=(const GroupFolder&) = delete;
    ~GroupFolder() { Close(); }

    // The folder's descriptor, opened on first use; -1 when it cannot be opened.
    int Get(const std::string& d, std::int64_t g)
    {
        if (fd >= 0 && date == d && group == g)
            return fd;
        Close();
        fd = engine::OpenFolderChecked(IOTool::FullPath(GroupDir(d, g)));
        date = d;
        group = g;
        return fd;
    }
    bool Holds(const std::string& d) const { return fd >= 0 && date == d; }
    bool Holds(const std::string& d, std::int64_t g) const { return Holds(d) && group == g; }
    void Close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

private:
    int fd = -1;
    std::string date;
    std::int64_t group = 0;
};

// What the store remembers between calls, for the private storage folder
// named by `base`.
struct StoreCache {
    std::string base;
    // Set once per private storage folder and process (Recover).
    bool recovered = false;
    std::int64_t reserved = 0; // stamps below this are covered by the NextStamp file
    std::int64_t trackedMark = -1; // the Tracked file's value
    std::int64_t lastTracked = -1; // newest event passed to product analytics since then
    int trackedSinceMark = 0;
    bool trackHeld = false; // a Track failed: the mark stays for the next start
    // Writing: the newest group of writeDate.
    bool writeValid = false;
    std::string writeDate;
    bool hasGroup = false;
    std::int64_t writeGroup = 0;
    int writeCount = 0;
    std::int64_t lastStamp = -1;
    // Reading: every date folder; the groups of the oldest; the files of its oldest group.
    bool readValid = false;
    std::set<std::string> dates;
    bool groupsLoaded = false;
    std::string groupsOf;
    std::set<std::int64_t> groups;
    bool filesLoaded = false;
    std::int64_t filesOf = 0;
    std::set<std::int64_t> files;
    GroupFolder folder; // of the oldest group, while its files are loaded
};

StoreCache& Cache()
{
    static StoreCache cache;
    if (cache.base != engine::PersistentDataPath()) {
        cache = StoreCache {};
        cache.base = engine::PersistentDataPath();
    }
    return cache;
}

bool IsDir(const std::string& rel)
{
    std::error_code ec;
    std::string full = IOTool::FullPath(rel);
    return engine::NoLinkBelowStorage(full) && fs::is_directory(fs::symlink_status(full, ec));
}

bool Exists(const std::string& rel)
{
    std::error_code ec;
    return fs::exists(IOTool::FullPath(rel), ec);
}

// Removes the folder when it holds nothing at all; true when it is gone.
bool RemoveIfEmpty(const std::string& rel)
{
    std::error_code ec;
    std::string full = IOTool::FullPath(rel);
    if (!engine::NoLinkBelowStorage(full) || !fs::is_directory(fs::symlink_status(full, ec)))
        return true;
    if (!fs::is_empty(full, ec) || ec)
        return false;
    return fs::remove(full, ec) && !ec;
}

void ForgetGroup(StoreCache& c, const std::string& date, std::int64_t group)
{
    if (c.folder.Holds(date, group))
        c.folder.Close();
    if (c.groupsLoaded && c.groupsOf == date) {
        c.groups.erase(group);
        if (c.filesLoaded && c.filesOf == group)
            c.filesLoaded = false;
    }
    if (c.writeValid && c.writeDate == date && c.hasGroup && c.writeGroup == group)
        c.writeValid = false;
}

void ForgetDate(StoreCache& c, const std::string& date)
{
    if (c.folder.Holds(date))
        c.folder.Close();
    c.dates.erase(date);
    if (c.groupsOf == date) {
        c.groupsLoaded = false;
        c.filesLoaded = false;
    }
    if (c.writeDate == date)
        c.writeValid = false;
}

// Removes the folder when it holds nothing at all; true when it is gone (or
// was never a folder reached without a link). The removal itself refuses a
// folder that is not empty, so nothing added meanwhile is lost, and its
// parent is opened without following links.
bool RemoveEmptyFolder(const std::string& rel)
{
    std::string full = IOTool::FullPath(rel);
    auto slash = full.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == full.size())
        return RemoveIfEmpty(rel);
    int parent = engine::OpenFolderChecked(full.substr(0, slash));
    if (parent < 0)
        return true;
    int rc = ::unlinkat(parent, full.c_str() + slash + 1, AT_REMOVEDIR);
    int err = errno;
    ::close(parent);
    return rc == 0 || err == ENOENT || err == ENOTDIR;
}

// Removes the group folder and then the date folder when they hold nothing.
void Prune(StoreCache& c, const std::string& date, std::int64_t group)
{
    if (!RemoveEmptyFolder(GroupDir(date, group)))
        return;
    bool wasWriteGroup = c.writeValid && c.writeDate == date && c.hasGroup && c.writeGroup == group;
    ForgetGroup(c, date, group);
    bool dateGone = RemoveEmptyFolder(DateDir(date));
    if (dateGone)
        ForgetDate(c, date);
    if (wasWriteGroup && dateGone) {
        // The date held nothing more: the next event of that date opens a
        // new group without listing the date again.
        c.writeValid = true;
        c.writeDate = date;
        c.hasGroup = false;
        c.writeCount = 0;
    }
}

// Finds the newest group of `date` and how full it is.
void ScanWriteGroup(StoreCache& c, const std::string& date)
{
    c.writeValid = true;
    c.writeDate = date;
    c.hasGroup = false;
    c.writeCount = 0;
    for (const auto& dir : IOTool::AllDirectories(DateDir(date))) {
        std::int64_t g;
        if (ParseStamp(NameOf(dir), g) && (!c.hasGroup || g > c.writeGroup)) {
            c.hasGroup = true;
            c.writeGroup = g;
        }
    }
    if (!c.hasGroup)
        return;
    // The group's name counts as a used stamp even when its files have already been sent and
    // deleted, so later stamps stay above it.
    c.lastStamp = std::max(c.lastStamp, c.writeGroup);
    for (const auto& file : IOTool::AllFiles(GroupDir(date, c.writeGroup))) {
        std::int64_t s;
        if (ParseStamp(NameOf(file), s)) {
            ++c.writeCount;
            c.lastStamp = std::max(c.lastStamp, s);
        }
    }
}

std::int64_t NowStamp()
{
    std::int64_t stamp;
    if (ParseStamp(TimeTool::TimeStamp(), stamp))
        return stamp;
    return std::max<std::int64_t>(0, std::llround(TimeTool::NowMs()));
}

// "yyyy-MM-dd" of a stamp (UTC).
std::string DateOfStamp(std::int64_t stamp)
{
    std::time_t t = static_cast<std::time_t>(stamp / 1000);
    std::tm tm {};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

std::string NextStampPath()
{
    return std::string("/") + AFTool::AF_NEXT_STAMP_FILE;
}
std::string TrackedPath()
{
    return std::string("/") + AFTool::AF_TRACKED_FILE;
}

// A missing file, or text that is no stamp after trailing blanks and newlines are cut, gives the
// fallback.
std::int64_t ReadStampFile(const std::string& rel, std::int64_t fallback)
{
    std::string text;
    std::int64_t v;
    if (!engine::ReadFile(IOTool::FullPath(rel), text))
        return fallback;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return ParseStamp(text, v) ? v : fallback;
}

// The memory changes only after the write succeeded. After a failure the counter stays where it
// was, so the next event passed on by SaveAF tries again if the limit had been reached.
void WriteTrackedMark(StoreCache& c, std::int64_t stamp)
{
    try {
        IOTool::SaveText(TrackedPath(), std::to_string(stamp));
        c.trackedMark = stamp;
        c.trackedSinceMark = 0;
    } catch (const std::exception& e) {
        engine::LogError("AFTool: cannot write '" + IOTool::FullPath(TrackedPath()) + "': " + e.what());
    }
}

// Recover and SaveAF use this id for the same event, and LoadAF rebuilds the same text from the
// path, so a repeat can be recognised by its id.
std::string EventIdOf(const std::string& date, std::int64_t group, std::int64_t stamp)
{
    return date + "/" + std::to_string(group) + "/" + std::to_string(stamp);
}

// Sorts as numbers, because as text "1000" would come before "999".
std::vector<std::int64_t> SortedStamps(const std::vector<std::string>& paths)
{
    std::vector<std::int64_t> out;
    for (const auto& p : paths) {
        std::int64_t v;
        if (ParseStamp(NameOf(p), v))
            out.push_back(v);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Once per private storage folder and process, before the store is used:
//  - the next stamp starts above every stamp an earlier run may have used
//    (the NextStamp reservation, and the newest stored event), so a store
//    name is never given twice and newer events always sort after older ones;
//  - every stored event newer than the Tracked mark is passed to product
//    analytics again: a run killed between storing an event and passing it
//    on has it passed now (the service drops the ones it has seen).
void Recover(StoreCache& c)
{
    c.recovered = true;
    IOTool::CreateDirectoryNotExist(Root());
    c.reserved = ReadStampFile(NextStampPath(), 0);
    c.trackedMark = ReadStampFile(TrackedPath(), -1);
    std::vector<std::string> dates;
    for (const auto& dir : IOTool::AllDirectories(Root()))
        if (IsDateName(NameOf(dir)))
            dates.push_back(NameOf(dir));
    std::sort(dates.rbegin(), dates.rend());
    struct Untracked {
        std::string date;
        std::int64_t group, stamp;
    };
    std::vector<Untracked> untracked;
    std::int64_t newest = -1;
    bool done = false;
    for (const std::string& date : dates) {
        std::vector<std::int64_t> groups = SortedStamps(IOTool::AllDirectories(DateDir(date)));
        for (auto g = groups.rbegin(); g != groups.rend() && !done; ++g) {
            for (std::int64_t stamp : SortedStamps(IOTool::AllFiles(GroupDir(date, *g)))) {
                newest = std::max(newest, stamp);
                if (stamp > c.trackedMark)
                    untracked.push_back({ date, *g, stamp });
            }
            done = *g <= c.trackedMark; // older groups hold older stamps only
        }
        if (done)
            break;
    }
    c.lastStamp = std::max({ c.lastStamp, newest, c.reserved - 1 });
    std::sort(
        untracked.begin(), untracked.end(), [](const Untracked& a, const Untracked& b) { return a.stamp < b.stamp; });
    bool allTracked = true;
    for (const Untracked& u : untracked) {
        // Passed on in its recorded key order; an unreadable file is set
        // aside when delivery reaches it.
        std::string text;
        if (!engine::ReadFile(IOTool::FullPath(EventPath(u.date, u.group, u.stamp)), text))
            continue;
        // Key order is kept (ordered_json); the depth limit is checked first as everywhere.
        if (engine::JsonNestingDepth(text, engine::JsonMaxDepth) > engine::JsonMaxDepth)
            continue;
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
        auto name = j.is_object() ? j.find(AFTool::AF_EVENT_NAME_KEY) : j.end();
        if (!j.is_object() || name == j.end() || !name->is_string())
            continue;
        AFStringMap map;
        for (auto& [k, v] : j.items())
            map.emplace_back(k, v.is_string() ? v.get<std::string>() : v.dump());
        map.emplace_back(AFTool::AF_EVENT_ID_KEY, EventIdOf(u.date, u.group, u.stamp));
        allTracked = TATools::Track(name->get<std::string>(), map) && allTracked;
    }
    if (!untracked.empty() && allTracked)
        WriteTrackedMark(c, untracked.back().stamp);
    c.trackHeld = !allTracked;
}

// Writes the event file. Returns its store name. Throws on file system errors.
std::string Store(StoreCache& c, const AFStringMap& map)
{
    std::int64_t stamp = std::max(NowStamp(), c.lastStamp + 1);
    std::string date = DateOfStamp(stamp);
    // The group folder in use, still a folder reached without a link, means
    // the root and date folders are there: no need to look at them again.
    bool groupInUse = c.writeValid && c.writeDate == date && c.hasGroup && IsDir(GroupDir(date, c.writeGroup));
    if (!groupInUse) {
        IOTool::CreateDirectoryNotExist(Root());
        IOTool::CreateDirectoryNotExist(DateDir(date));
    }
    if (!c.writeValid || c.writeDate != date || (c.hasGroup && !groupInUse)) {
        ScanWriteGroup(c, date);
        stamp = std::max(stamp, c.lastStamp + 1);
    }
    if (stamp >= c.reserved) {
        // Reserve ahead so that the next run starts above every stamp of this one.
        std::int64_t reserve = stamp + AFTool::AF_STAMP_RESERVE;
        IOTool::SaveText(NextStampPath(), std::to_string(reserve));
        c.reserved = reserve;
    }
    if (!c.hasGroup || c.writeCount >= AFTool::AF_GROUP_COUNT) {
        c.hasGroup = true;
        c.writeGroup = stamp;
        c.writeCount = 0;
    }
    if (!groupInUse || c.writeCount == 0)
        IOTool::CreateDirectoryNotExist(GroupDir(date, c.writeGroup));
    while (Exists(EventPath(date, c.writeGroup, stamp)))
        ++stamp; // a file the memory missed: never overwrite a stored event

    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (auto& [key, value] : map)
        j[key] = value;
    IOTool::SaveText(
        EventPath(date, c.writeGroup, stamp), j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));

    ++c.writeCount;
    c.lastStamp = stamp;
    if (c.readValid) {
        c.dates.insert(date);
        if (c.groupsLoaded && c.groupsOf == date) {
            c.groups.insert(c.writeGroup);
            if (c.filesLoaded && c.filesOf == c.writeGroup)
                c.files.insert(stamp);
        }
    }
    return EventIdOf(date, c.writeGroup, stamp);
}

void LoadDates(StoreCache& c)
{
    c.dates.clear();
    for (const auto& dir : IOTool::AllDirectories(Root())) {
        std::string name = NameOf(dir);
        if (IsDateName(name))
            c.dates.insert(name);
    }
    c.readValid = true;
    c.groupsLoaded = false;
    c.filesLoaded = false;
    c.folder.Close();
}

void LoadGroups(StoreCache& c, const std::string& date)
{
    c.groups.clear();
    for (const auto& dir : IOTool::AllDirectories(DateDir(date))) {
        std::int64_t g;
        if (ParseStamp(NameOf(dir), g))
            c.groups.insert(g);
    }
    c.groupsLoaded = true;
    c.groupsOf = date;
    c.filesLoaded = false;
}

// Lists the event files of a group; removes crash leftovers and sets aside
// files that are not events.
void LoadFiles(StoreCache& c, const std::string& date, std::int64_t group)
{
    c.folder.Close();
    c.files.clear();
    std::vector<std::string> strays;
    for (const auto& file : IOTool::AllFiles(GroupDir(date, group))) {
        std::string name = NameOf(file);
        std::int64_t s;
        if (ParseStamp(name, s))
            c.files.insert(s);
        else
            strays.push_back(file);
    }
    c.filesLoaded = true;
    c.filesOf = group;
    for (const auto& file : strays) {
        std::string name = NameOf(file);
        if (name.size() > 4 && name.ends_with(".tmp")) {
            // An event whose write never finished: it was never stored.
            std::error_code ec;
            fs::remove(IOTool::FullPath(file), ec);
            engine::LogWarning("AFTool: removed unfinished event file '" + IOTool::FullPath(file) + "'");
        } else {
            AFTool::SetAsideAF(file, "not an event file name");
        }
    }
}

// True when the group folder holds an entry `stamp` (of any kind: what is
// not a readable event is set aside when it is loaded).
bool EventExists(StoreCache& c, const std::string& date, std::int64_t group, std::int64_t stamp)
{
    int dir = c.folder.Get(date, group);
    if (dir < 0)
        return Exists(EventPath(date, group, stamp));
    struct stat st { };
    return ::fstatat(dir, std::to_string(stamp).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string Find(StoreCache& c)
{
    if (!c.readValid) {
        IOTool::CreateDirectoryNotExist(Root());
        LoadDates(c);
    }
    while (!c.dates.empty()) {
        std::string date = *c.dates.begin();
        if (!c.groupsLoaded || c.groupsOf != date) {
            if (!IsDir(DateDir(date))) {
                ForgetDate(c, date);
                continue;
            }
            LoadGroups(c, date);
        }
        if (c.groups.empty()) {
            // A leftover (e.g. a crash between making the date and its first
            // group): clear it away so newer events are not held up.
            RemoveIfEmpty(DateDir(date));
            ForgetDate(c, date);
            continue;
        }
        std::int64_t group = *c.groups.begin();
        if (!c.filesLoaded || c.filesOf != group) {
            if (!IsDir(GroupDir(date, group))) {
                ForgetGroup(c, date, group);
                continue;
            }
            LoadFiles(c, date, group);
        }
        if (c.files.empty()) {
            RemoveIfEmpty(GroupDir(date, group));
            c.groups.erase(group);
            c.filesLoaded = false;
            if (c.writeValid && c.writeDate == date && c.writeGroup == group && !IsDir(GroupDir(date, group)))
                c.writeValid = false;
            continue;
        }
        std::int64_t stamp = *c.files.begin();
        std::string path = EventPath(date, group, stamp);
        if (!EventExists(c, date, group, stamp)) {
            // Changed behind our back: read the group again.
            c.filesLoaded = false;
            c.files.clear();
            continue;
        }
        return path;
    }
    return "";
}

// Reads an event file whole: through the open group folder when `a` is its
// group, else by its path. False with `why` empty when there is no such file,
// with the reason when it cannot be read.
bool ReadEventText(StoreCache& c, const std::string& path, const EventAddress* a, std::string& text, std::string& why)
{
    const std::string full = IOTool::FullPath(path);
    int dir = a && c.folder.Holds(a->date, a->group) ? c.folder.Get(a->date, a->group) : -1;
    if (dir < 0) {
        if (!Exists(path))
            return false;
        if (!engine::ReadFile(full, text)) {
            why = "cannot read '" + full + "'";
            return false;
        }
        return true;
    }
    // A link, FIFO or device in its place is refused, as everywhere in private storage.
    int fd = ::openat(dir, a->file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            why = "cannot read '" + full + "'";
        return false;
    }
    struct stat st { };
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        && static_cast<std::uint64_t>(st.st_size) <= engine::kStorageFileLimit;
    if (ok) {
        text.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (ok && done < text.size()) {
            ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            done += ok ? static_cast<size_t>(n) : 0;
        }
    }
    ::close(fd);
    if (!ok)
        why = "cannot read '" + full + "'";
    return ok;
}

// filesOf alone does not name a date, so groupsOf is compared with it. Lowering writeCount gives
// the group room for another event; names that are no stamps were not counted and change nothing.
void ForgetFile(StoreCache& c, const EventAddress& a)
{
    std::int64_t s;
    if (c.filesLoaded && c.groupsOf == a.date && c.filesOf == a.group && ParseStamp(a.file, s))
        c.files.erase(s);
    if (c.writeValid && c.writeDate == a.date && c.hasGroup && c.writeGroup == a.group && ParseStamp(a.file, s))
        c.writeCount = std::max(0, c.writeCount - 1);
}

} // namespace

AFValue::AFValue(float v)
    : text(ShortestText(v))
{
}
AFValue::AFValue(double v)
    : text(ShortestText(v))
{
}

bool AFTool::SaveAF(const std::string& eventName, const std::vector<AFValue>& datas)
{
    assert(datas.size() % 2 == 0 && "event data alternates keys and values");
    AFStringMap map;
    map.reserve(3 + datas.size() / 2);
    map.emplace_back(AF_EVENT_NAME_KEY, eventName);
    map.emplace_back(AF_CREATE_TIME_KEY, std::to_string(NowStamp())); // the real time, whatever the file name
    for (size_t i = 0; i + 1 < datas.size(); i += 2)
        map.emplace_back(datas[i].Text(), datas[i + 1].Text());

    std::string id;
    StoreCache& c = Cache();
    // An event file takes at least one block of the file system.
    constexpr std::uint64_t kEventFileBytes = 4096;
    try {
        if (!c.recovered)
            Recover(c);
        if (!engine::AnalyticsMayWrite(kEventFileBytes)) {
            // The room is kept for the save (warned once); product analytics still hears of it.
            TATools::Track(eventName, map);
            return false;
        }
        id = Store(c, map);
    } catch (const std::exception& e) {
        c.writeValid = false;
        c.readValid = false;
        engine::LogError(
            "AFTool: cannot store event '" + eventName + "' under '" + IOTool::FullPath(Root()) + "': " + e.what());
    }
    if (id.empty()) {
        TATools::Track(eventName, map);
        return false;
    }
    map.emplace_back(AF_EVENT_ID_KEY, id);
    bool tracked = TATools::Track(eventName, map);
    c.trackHeld = c.trackHeld || !tracked;
    if (!c.trackHeld) {
        c.lastTracked = c.lastStamp;
        if (++c.trackedSinceMark >= AF_TRACKED_MARK_EVERY)
            WriteTrackedMark(c, c.lastTracked);
    }
    return true;
}

// An empty result stands for an empty store as well as for a read error, which is logged.
std::string AFTool::FindAF()
{
    StoreCache& c = Cache();
    try {
        if (!c.recovered)
            Recover(c);
        return Find(c);
    } catch (const std::exception& e) {
        c.readValid = false;
        engine::LogError("AFTool: cannot read the event store '" + IOTool::FullPath(Root()) + "': " + e.what());
        return "";
    }
}

bool AFTool::LoadAF(const std::string& path, std::map<std::string, std::string>& data)
{
    data.clear();
    StoreCache& c = Cache();
    std::string text, why;
    EventAddress a;
    bool parsed = ParseEventPath(path, a);
    if (!ReadEventText(c, path, parsed ? &a : nullptr, text, why)) {
        if (why.empty()) {
            c.readValid = false; // gone behind the store's back
            return false;
        }
        SetAsideAF(path, why);
        return false;
    }
    try {
        data = engine::ParseJsonLimited(text, IOTool::FullPath(path)).get<std::map<std::string, std::string>>();
    } catch (const std::exception& e) {
        data.clear();
        SetAsideAF(path, e.what());
        return false;
    }
    auto it = data.find(AF_EVENT_NAME_KEY);
    if (it == data.end() || it->second.empty()) {
        data.clear();
        SetAsideAF(path, std::string("no \"") + AF_EVENT_NAME_KEY + "\"");
        return false;
    }
    if (parsed)
        data[AF_EVENT_ID_KEY] = a.date + "/" + std::to_string(a.group) + "/" + a.file;
    return true;
}

// The name is copied before the erase that ends the iterator, and travels apart from the other
// values. The file stays in the store; the caller deletes it once the service has accepted the
// event.
void AFTool::SendAF(std::map<std::string, std::string> data)
{
    auto it = data.find(AF_EVENT_NAME_KEY);
    assert(it != data.end() && "SendAF needs an event loaded by LoadAF");
    if (it == data.end())
        return;
    std::string eventName = it->second;
    data.erase(it);
    engine::AttributionService::Current().SendEvent(eventName, data);
}

void AFTool::DeleteAF(const std::string& path)
{
    EventAddress a;
    if (!ParseEventPath(path, a)) {
        engine::LogError("AFTool: '" + path + "' is not an event of the store; nothing deleted");
        return;
    }
    StoreCache& c = Cache();
    try {
        int dir = c.folder.Holds(a.date, a.group) ? c.folder.Get(a.date, a.group) : -1;
        if (dir < 0)
            IOTool::Delete(path);
        else if (::unlinkat(dir, a.file.c_str(), 0) != 0 && errno != ENOENT)
            throw std::runtime_error(std::strerror(errno));
        ForgetFile(c, a);
        // While the store knows of files left in the group, the folder stays:
        // no need to look.
        bool groupHoldsMore = c.filesLoaded && c.groupsOf == a.date && c.filesOf == a.group && !c.files.empty();
        if (!groupHoldsMore)
            Prune(c, a.date, a.group);
    } catch (const std::exception& e) {
        c.readValid = false;
        c.writeValid = false;
        engine::LogError("AFTool: cannot delete event file '" + IOTool::FullPath(path) + "': " + e.what());
    }
}

void AFTool::SetAsideAF(const std::string& path, const std::string& reason)
{
    EventAddress a;
    if (!ParseEventPath(path, a)) {
        engine::LogError("AFTool: '" + path + "' is not an event of the store; not set aside");
        return;
    }
    StoreCache& c = Cache();
    std::string from = IOTool::FullPath(path);
    std::string asideDir = std::string("/") + AF_SET_ASIDE_PATH;
    std::string to = IOTool::FullPath(asideDir + "/" + a.date + "_" + std::to_string(a.group) + "_" + a.file);
    std::error_code ec;
    if (!engine::NoLinkBelowStorage(from) || !engine::NoLinkBelowStorage(IOTool::FullPath(asideDir)))
        ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    else
        fs::create_directories(IOTool::FullPath(asideDir), ec);
    if (!ec)
        fs::rename(from, to, ec);
    if (ec) {
        // Cannot keep it: drop it rather than block every event behind it.
        std::error_code removeEc;
        fs::remove(from, removeEc);
        engine::LogError("AFTool: event file '" + from + "' cannot be read (" + reason + ") nor moved (" + ec.message()
            + "); removed");
    } else {
        engine::LogError(
            "AFTool: event file '" + from + "' cannot be read (" + reason + "); set aside as '" + to + "'");
    }
    ForgetFile(c, a);
    try {
        Prune(c, a.date, a.group);
    } catch (const std::exception&) {
        c.readValid = false;
    }
}

void AFTool::ForgetCache()
{
    StoreCache& c = Cache();
    std::string base = c.base;
    c = StoreCache {};
    c.base = base;
}
