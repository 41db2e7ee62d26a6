/*
 * Holds a folder's lock through an open file descriptor: Acquire stores it only once the lock is
 * taken, and Release closes it.
 */
#include "engine/core/StorageLock.h"

#include "engine/core/Paths.h"
#include "engine/core/Platform.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace engine {

StorageLock::~StorageLock()
{
    Release();
}

StorageLock::Result StorageLock::Acquire(const std::string& dir, std::string* error)
{
    // An flock belongs to the open file, so a second open of the same folder's lock would conflict
    // with the one this object still holds.
    Release();
    if (platform::GetBrowserStorage().busy) {
        if (error)
            *error = "another tab of this page is playing on the browser's storage";
        return Result::HeldElsewhere;
    }
    std::string path = dir + "/" + FileName;
    int f = OpenFileChecked(path, O_RDWR | O_CREAT, 0644, error);
    if (f < 0 && errno == ELOOP) {
        // A link planted at the lock's name is never opened; it is removed
        // (the link only) and a lock file of the folder's own is made.
        ::unlink(path.c_str());
        f = OpenFileChecked(path, O_RDWR | O_CREAT, 0644, error);
    }
    if (f < 0)
        return Result::Failed;
    while (::flock(f, LOCK_EX | LOCK_NB) != 0) {
        // A signal interrupted the call without deciding anything, so try again.
        if (errno == EINTR)
            continue;
        // Saved first, because close may overwrite errno.
        int err = errno;
        ::close(f);
        if (err == EWOULDBLOCK) {
            if (error)
                *error = "another copy of the game is running on it";
            return Result::HeldElsewhere;
        }
        if (error)
            *error = "cannot lock '" + path + "': " + std::strerror(err);
        return Result::Failed;
    }
    fd = f;
    return Result::Acquired;
}

void StorageLock::Release()
{
    // Closing the descriptor drops the lock; the file itself stays in the folder for the next
    // Acquire.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace engine
