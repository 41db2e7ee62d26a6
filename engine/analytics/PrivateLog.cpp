/*
 * Appends lines to one private storage file through a descriptor kept open between calls. Append
 * closes a descriptor that no longer fits the file or its limit, and a closed one leads to a trim
 * and a fresh open before the write. Closing also forgets the known file end, so the next append
 * checks the last byte on disk.
 */
#include "engine/analytics/PrivateLog.h"

#include "engine/analytics/ServiceSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

PrivateLog::PrivateLog(std::string name)
    : fileName(std::move(name))
{
}

PrivateLog::~PrivateLog()
{
    Close();
}

void PrivateLog::Close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    openPath.clear();
    endOfOwnLine = -1;
}

bool PrivateLog::Open(std::string* error)
{
    Close();
    std::string full = PersistentDataPath() + "/" + fileName;
    fd = OpenFileChecked(full, O_RDWR | O_CREAT | O_APPEND, 0644, error);
    if (fd < 0)
        return false;
    openPath = full;
    return true;
}

bool PrivateLog::Append(const std::string& line, std::int64_t limitBytes, std::size_t keepLines, std::string* error)
{
    const std::size_t incoming = line.size() + 1;
    struct stat st { };
    // Still the file at its name? (Storage folder moved on, removed or cut behind us.)
    if (fd >= 0 && (openPath != PersistentDataPath() + "/" + fileName || ::fstat(fd, &st) != 0 || st.st_nlink == 0))
        Close();
    // Reaching the limit exactly is allowed: with a limit of 1000 and 990 bytes on disk, a
    // 9-character line plus newline still fits.
    if (fd >= 0 && st.st_size + static_cast<std::int64_t>(incoming) > limitBytes)
        Close(); // the cut replaces the file
    if (fd < 0) {
        std::string cutError;
        if (!TrimPrivateLog(fileName, limitBytes, incoming, keepLines, &cutError))
            LogError("Analytics record '" + fileName + "': " + cutError);
        if (!Open(error))
            return false;
        if (::fstat(fd, &st) != 0)
            st.st_size = 0;
    }
    std::string bytes;
    bytes.reserve(incoming + 1);
    char last = '\n';
    // The read is skipped when the size still equals our own last end. `last` starts as a newline,
    // so a failed read adds nothing.
    if (st.st_size > 0 && st.st_size != endOfOwnLine && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
        bytes += '\n'; // an earlier failure left a line open: close it first
    bytes += line;
    bytes += '\n';
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n == static_cast<ssize_t>(bytes.size())) {
        endOfOwnLine = st.st_size + n;
        return true;
    }
    // A short write sets no errno and is reported as a full disk. errno is saved before Close can
    // change it.
    int saved = n < 0 ? errno : ENOSPC;
    std::string path = openPath;
    Close(); // open again next time, which closes a torn line
    if (error)
        *error = "cannot append to '" + path + "': " + std::strerror(saved);
    return false;
}

} // namespace engine
