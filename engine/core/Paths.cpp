/*
 * Keeps the two base folders in function-local statics, which are built on first use, and reads
 * and writes whole files. The getters return references to the stored strings, so a reference kept
 * by a caller shows the new folder after a setter runs.
 */
#include "engine/core/Paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace engine {
namespace {
std::string& DataDirRef()
{
    static std::string dir = "data";
    return dir;
}
std::string& PersistentRef()
{
    static std::string dir;
    return dir;
}
std::string DefaultPersistent()
{
    // A variable that is set but empty counts as unset and falls through to the next choice. With
    // neither variable the folder is relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/mergefront";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/mergefront";
    return "mergefront-data";
}
} // namespace

const std::string& DataDir()
{
    return DataDirRef();
}
void SetDataDir(std::string dir)
{
    DataDirRef() = std::move(dir);
}

const std::string& PersistentDataPath()
{
    std::string& dir = PersistentRef();
    // Empty means no folder is set, so setting "" brings the default back at the next call.
    if (dir.empty()) {
        dir = DefaultPersistent();
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
    }
    return dir;
}

void SetPersistentDataPath(std::string dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    PersistentRef() = std::move(dir);
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string* error)
{
    // Reads errno, so the callers below save it before close and unlink, which may change it, and
    // restore it afterwards.
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what + " '" + path + "': " + std::strerror(errno);
        return false;
    };
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail("cannot create temporary file for");
    size_t done = 0;
    while (done < bytes.size()) {
        // One call may write less than asked: if 4 of 10 bytes go out, the next round starts at
        // offset 4 with 6 left.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int saved = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = saved;
            return fail("cannot write");
        }
        done += static_cast<size_t>(n);
    }
    // The bytes must reach the disk before the rename, or a crash could leave the final name on
    // incomplete data.
    if (::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot flush");
    }
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot replace");
    }
    return true;
}

bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad())
        return false;
    // Assigned only on success, so a failed read leaves the caller's string as it was.
    bytes = ss.str();
    return true;
}

} // namespace engine
