/*
 * Maps store paths to full paths under the persistent data folder and does the file work there.
 * Listing, creating and deleting first ask NoLinkBelowStorage and throw when it refuses, while
 * FileInfo reports such a path as not existing. Entries serves both listing methods and, like
 * FileInfo, takes its times from BirthTimeNs.
 */
#include "base/IOTool.h"

#include "engine/core/Paths.h"

#include <algorithm>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
// Returns nanoseconds since the epoch, so 2 s and 5 ns give 2000000005. When statx fails the
// result is 0 and *writeNs stays untouched; writeNs may be null.
std::int64_t BirthTimeNs(const std::string& full, std::int64_t* writeNs)
{
    struct statx sx { };
    if (statx(AT_FDCWD, full.c_str(), 0, STATX_BTIME | STATX_MTIME | STATX_CTIME, &sx) != 0)
        return 0;
    if (writeNs)
        *writeNs = static_cast<std::int64_t>(sx.stx_mtime.tv_sec) * 1000000000 + sx.stx_mtime.tv_nsec;
    // The kernel sets this mask bit only if the file system supplied a birth time; without it the
    // change time stands in, which moves when the file's metadata or content changes.
    if (sx.stx_mask & STATX_BTIME)
        return static_cast<std::int64_t>(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
    return static_cast<std::int64_t>(sx.stx_ctime.tv_sec) * 1000000000 + sx.stx_ctime.tv_nsec;
}

std::vector<std::string> Entries(const std::string& path, bool directories)
{
    struct Entry {
        std::int64_t born;
        std::string name;
    };
    std::vector<Entry> entries;
    std::string full = IOTool::FullPath(path);
    if (!engine::NoLinkBelowStorage(full))
        throw std::runtime_error("'" + full + "' is reached through a link; not listed");
    // Links are neither folders nor files of the store.
    for (const auto& e : fs::directory_iterator(full)) {
        // symlink_status does not follow links, so a link to a folder matches neither kind and is
        // skipped.
        fs::file_status st = e.symlink_status();
        bool isDir = fs::is_directory(st);
        if (isDir != directories || (!isDir && !fs::is_regular_file(st)))
            continue;
        entries.push_back({ BirthTimeNs(e.path().string(), nullptr), e.path().filename().string() });
    }
    std::sort(entries.begin(), entries.end(),
        [](const Entry& a, const Entry& b) { return a.born != b.born ? a.born < b.born : a.name < b.name; });
    // Adds a slash only where one is needed: "/AFData" gives "/AFData/0", and "/" gives "/0". The
    // results can go straight back into the other methods.
    std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (auto& e : entries)
        out.push_back(prefix + e.name);
    return out;
}
} // namespace

std::string IOTool::FullPath(const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        return engine::PersistentDataPath() + path;
    return engine::PersistentDataPath() + "/" + path;
}

void IOTool::SaveText(const std::string& path, const std::string& text)
{
    std::string error;
    if (!engine::WriteFileAtomic(FullPath(path), text, &error))
        throw std::runtime_error(error);
}

void IOTool::CreateDirectoryNotExist(const std::string& path)
{
    std::string full = FullPath(path);
    if (!engine::NoLinkBelowStorage(full))
        throw std::runtime_error("'" + full + "' is reached through a link; not created");
    if (!fs::exists(full))
        fs::create_directories(full);
}

std::vector<std::string> IOTool::AllDirectories(const std::string& path)
{
    return Entries(path, true);
}
std::vector<std::string> IOTool::AllFiles(const std::string& path)
{
    return Entries(path, false);
}

void IOTool::Delete(const std::string& path)
{
    std::string full = FullPath(path);
    // Only the parent is checked, because fs::remove deletes a link itself and not its target. A
    // missing file is no error, but a folder that still has entries makes it throw.
    if (!engine::NoLinkBelowStorage(fs::path(full).parent_path().string()))
        throw std::runtime_error("'" + full + "' is reached through a link; not deleted");
    fs::remove(full);
}

IOFileInfo IOTool::FileInfo(const std::string& path)
{
    IOFileInfo info;
    info.fullName = FullPath(path);
    info.name = fs::path(info.fullName).filename().string();
    std::error_code ec;
    info.exists
        = engine::NoLinkBelowStorage(info.fullName) && fs::is_regular_file(fs::symlink_status(info.fullName, ec));
    if (info.exists) {
        info.length = fs::file_size(info.fullName, ec);
        info.creationTimeNs = BirthTimeNs(info.fullName, &info.lastWriteTimeNs);
    }
    return info;
}
