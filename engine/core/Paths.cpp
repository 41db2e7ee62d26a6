/*
 * Keeps the data and persistent storage folders and does the checked file access. A path is split
 * into folder and name by OpenParent, and the file is then opened relative to that folder's
 * descriptor; below the storage folder no link is followed on the way. Writes go to a temporary
 * file that is flushed and renamed over the target, while reads are limited in size and accept
 * regular files. The storage folder is shared state: until it is set or first asked for, every
 * path counts as outside it.
 */
#include "engine/core/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    // An empty variable counts as unset. With HOME=/home/u and no XDG_DATA_HOME the result is
    // /home/u/.local/share/mergefront; with neither, a folder relative to the working directory.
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
    // The default is worked out on the first call and then kept. A failure to create the folder is
    // not reported here; it shows up when a file in it is opened.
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
    // Done before the move, which leaves dir without its value.
    std::filesystem::create_directories(dir, ec);
    PersistentRef() = std::move(dir);
}

namespace {

// An error that writes pretend to hit. It applies to paths containing pathPart, so an empty
// pathPart matches every path; errnum 0 switches it off.
struct WriteFault {
    int errnum = 0;
    std::string pathPart;
};
std::mutex& FaultMutex()
{
    static std::mutex m;
    return m;
}
WriteFault& Fault()
{
    static WriteFault f;
    return f;
}
int FaultFor(const std::string& path)
{
    std::lock_guard<std::mutex> lock(FaultMutex());
    const WriteFault& f = Fault();
    return f.errnum != 0 && path.find(f.pathPart) != std::string::npos ? f.errnum : 0;
}

// Closes a descriptor on every way out.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1)
        : fd(f)
    {
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Gives up ownership, so the destructor will not close the number again. Used to return a
    // descriptor and to close it early.
    int Release()
    {
        int f = fd;
        fd = -1;
        return f;
    }
};

std::string Reason(int err)
{
    // Opening a link with O_NOFOLLOW fails with ELOOP, whose system text speaks of too many levels
    // of links.
    if (err == ELOOP)
        return "it is a link";
    return std::strerror(err);
}

// The part of `dir` below the private storage folder, or nullopt when `dir`
// lies outside it (or no storage folder is set yet).
std::optional<std::filesystem::path> BelowStorage(const std::filesystem::path& dir)
{
    namespace fs = std::filesystem;
    const std::string& root = PersistentRef();
    if (root.empty())
        return std::nullopt;
    std::error_code ec;
    // Both paths are compared as text, with "." and ".." folded and no link resolved. With storage
    // /s, the folder /s/a/../b gives "b", /s itself gives "." and /t gives "../t", which is
    // outside.
    fs::path r = fs::absolute(fs::path(root), ec).lexically_normal();
    fs::path d = fs::absolute(dir, ec).lexically_normal();
    if (ec)
        return std::nullopt;
    fs::path rel = d.lexically_relative(r);
    if (rel.empty() || *rel.begin() == "..")
        return std::nullopt;
    return rel;
}

// Opens the folder that holds `path` and gives the file's own name. Below
// the storage folder every step is taken without following a link. Returns
// -1 with errno set on failure.
int OpenParent(const std::string& path, std::string& name, bool& inStorage)
{
    namespace fs = std::filesystem;
    fs::path p(path);
    name = p.filename().string();
    fs::path dir = p.parent_path();
    if (dir.empty())
        dir = ".";
    // A path such as "a/" or "a/.." names a folder, not a file in one. ReadFileChecked turns this
    // errno into NotRegular.
    if (name.empty() || name == "." || name == "..") {
        errno = EISDIR;
        return -1;
    }
    std::optional<fs::path> rel = BelowStorage(dir);
    inStorage = rel.has_value();
    if (!rel)
        return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The storage folder itself is opened normally, so it may be a link; the rule starts with the
    // first step below it.
    Fd cur(::open(PersistentRef().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (cur.fd < 0)
        return -1;
    // Each step is opened relative to the folder already held, which is closed once the next is
    // open. Renaming a folder already passed therefore does not redirect the walk.
    for (const fs::path& part : *rel) {
        if (part == "." || part.empty())
            continue;
        int next = ::openat(cur.fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            if (errno == ENOTDIR) {
                // Tell a planted link from a plain file in the way.
                struct stat st { };
                // O_DIRECTORY together with O_NOFOLLOW reports a link as ENOTDIR, so the entry
                // itself is examined and the errno changed to the one Reason explains.
                if (::fstatat(cur.fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                    errno = ELOOP;
            }
            return -1;
        }
        ::close(cur.Release());
        cur.fd = next;
    }
    return cur.Release();
}

std::string TempName(const std::string& name)
{
    static std::mutex m;
    static std::mt19937_64 gen(std::random_device {}() ^ (static_cast<std::uint64_t>(::getpid()) << 32));
    static const char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string out = name + ".";
    // The generator is shared by all callers and advances with each draw, so two threads must not
    // use it at once.
    std::lock_guard<std::mutex> lock(m);
    for (int i = 0; i < 8; ++i)
        out += digits[gen() % (sizeof digits - 1)];
    return out + ".tmp";
}

// True for "<name>.tmp" and the names TempName gives for `name`.
bool IsTempOf(const std::string& entry, const std::string& name)
{
    if (entry == name + ".tmp")
        return true;
    // The 13 extra characters are a dot, eight random ones and ".tmp". For "a", "a.abcdefgh.tmp"
    // has 14 characters and its second dot at 10, which is 1 + 9; a dot among the eight would be
    // found earlier and rule the name out.
    return entry.size() == name.size() + 13 && entry.compare(0, name.size() + 1, name + ".") == 0
        && entry.ends_with(".tmp") && entry.find('.', name.size() + 1) == name.size() + 9;
}

// Removes temporary files of `name` left by a crash (folders and other
// entries at those names are left alone; unlinking never follows a link).
void RemoveLeftovers(int dirFd, const std::string& name)
{
    // closedir also closes the descriptor it was given, and dirFd is still needed for the
    // unlinking and by the caller.
    int copy = ::dup(dirFd);
    if (copy < 0)
        return;
    DIR* d = ::fdopendir(copy);
    if (!d) {
        ::close(copy);
        return;
    }
    // Names are collected first, so the folder is not changed while it is being listed.
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d)) {
        // Some file systems give no entry type. A folder that gets through here still survives,
        // because unlinkat without AT_REMOVEDIR refuses folders.
        if (e->d_type != DT_DIR && IsTempOf(e->d_name, name))
            stale.emplace_back(e->d_name);
    }
    ::closedir(d);
    for (const std::string& s : stale)
        ::unlinkat(dirFd, s.c_str(), 0);
}

int OpenChecked(const std::string& path, int flags, unsigned mode, bool& inStorage)
{
    std::string name;
    Fd dir(OpenParent(path, name, inStorage));
    if (dir.fd < 0)
        return -1;
    // Without O_NONBLOCK, opening a named pipe could wait forever for its other end. The flag is
    // cleared again once the file is known to be regular.
    int extra = O_NONBLOCK | O_CLOEXEC | (inStorage ? O_NOFOLLOW : 0);
    Fd fd(::openat(dir.fd, name.c_str(), flags | extra, static_cast<mode_t>(mode)));
    if (fd.fd < 0)
        return -1;
    struct stat st { };
    // Asks the open descriptor rather than the path, so the answer is about the very file that
    // will be used.
    if (::fstat(fd.fd, &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    int fl = ::fcntl(fd.fd, F_GETFL);
    if (fl >= 0)
        ::fcntl(fd.fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd.Release();
}

// A new file with a unique temporary name for `name` in the folder,
// created exclusively: whatever already sits at a name is never opened, and
// another name is tried. -1 with errno set on failure.
int CreateTemp(int dirFd, const std::string& name, std::string& tmp)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        tmp = TempName(name);
        int fd = ::openat(dirFd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Just a name already taken is worth another try; other errors would come back each time.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

bool ProbeWritable(const std::string& dir, std::string* error)
{
    const std::string probe = dir + "/.mergefront-probe";
    auto fail = [&](const std::string& what, int err) {
        if (error)
            *error = what + " in '" + dir + "': " + Reason(err);
        return false;
    };
    std::string name;
    bool inStorage = false;
    // Takes the same steps as WriteFileAtomic (folder, exclusive temporary file, flush), so it
    // fails for the same reasons. The file is empty and is removed whatever the outcome.
    Fd folder(OpenParent(probe, name, inStorage));
    if (folder.fd < 0)
        return fail("cannot open the folder", errno);
    std::string tmp;
    Fd fd(CreateTemp(folder.fd, name, tmp));
    if (fd.fd < 0)
        return fail("cannot create a file", errno);
    int err = 0;
    if (int fault = FaultFor(probe))
        err = fault;
    else if (::fsync(fd.fd) != 0)
        err = errno;
    ::close(fd.Release());
    ::unlinkat(folder.fd, tmp.c_str(), 0);
    return err == 0 || fail("cannot write a file", err);
}

void SetWriteFaultForTests(int errnum, std::string pathPart)
{
    std::lock_guard<std::mutex> lock(FaultMutex());
    Fault() = WriteFault { errnum, std::move(pathPart) };
}

namespace {
PersistHook& PersistHookRef()
{
    static PersistHook hook;
    return hook;
}
} // namespace

bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string* error)
{
    auto fail = [&](const std::string& what, int err) {
        if (error)
            *error = what + " '" + path + "': " + Reason(err);
        return false;
    };
    std::string name;
    bool inStorage = false;
    Fd dir(OpenParent(path, name, inStorage));
    if (dir.fd < 0)
        return fail("cannot open the folder of", errno);
    std::string tmp;
    Fd fd(CreateTemp(dir.fd, name, tmp));
    if (fd.fd < 0)
        return fail("cannot create temporary file for", errno);
    // The error number is passed in by value, so closing and unlinking cannot change what gets
    // reported.
    auto abandon = [&](const char* what, int err) {
        ::close(fd.Release());
        ::unlinkat(dir.fd, tmp.c_str(), 0);
        return fail(what, err);
    };
    // Placed after the temporary file exists, so a simulated fault also runs the cleanup.
    if (int fault = FaultFor(path))
        return abandon("cannot write", fault);
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked; done moves on by what was accepted and the loop
        // sends the rest.
        ssize_t n = ::write(fd.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon("cannot write", errno);
        }
        done += static_cast<size_t>(n);
    }
    // The content must be on disk before the rename, or a crash could leave the final name
    // pointing at an incomplete file.
    if (::fsync(fd.fd) != 0)
        return abandon("cannot flush", errno);
    // Some file systems report a failed write only at close, so the result is checked while the
    // old file is still in place.
    if (::close(fd.Release()) != 0) {
        int err = errno;
        ::unlinkat(dir.fd, tmp.c_str(), 0);
        return fail("cannot write", err);
    }
    // Both names are in one folder, so the replacement is a single step: readers see the old file
    // or the new one. A link at the target name is replaced, not followed.
    if (::renameat(dir.fd, tmp.c_str(), dir.fd, name.c_str()) != 0) {
        int err = errno;
        ::unlinkat(dir.fd, tmp.c_str(), 0);
        return fail("cannot replace", err);
    }
    // The rename itself reaches the disk only with the folder.
    if (::fsync(dir.fd) != 0 && errno != EINVAL)
        return fail("cannot flush the folder of", errno);
    // Runs after the rename, when this call's own temporary name is gone and cannot match.
    RemoveLeftovers(dir.fd, name);
    if (inStorage) {
        // A platform whose storage lives elsewhere (the browser's store) takes the change now.
        std::string reason;
        // The new content is already at the path by now, so a false result from here does not mean
        // the old file is still there. Without a hook the step is skipped.
        if (const PersistHook& persist = PersistHookRef(); persist && !persist(&reason)) {
            if (error)
                *error = "cannot keep '" + path + "': " + reason;
            return false;
        }
    }
    return true;
}

void SetPersistHook(PersistHook hook)
{
    PersistHookRef() = std::move(hook);
}

bool NoLinkBelowStorage(const std::string& path)
{
    namespace fs = std::filesystem;
    // The whole path is taken, not just its folder, so the last name is checked too. Paths outside
    // the storage folder give true.
    std::optional<fs::path> rel = BelowStorage(fs::path(path));
    if (!rel)
        return true;
    fs::path cur(PersistentRef());
    for (const fs::path& part : *rel) {
        if (part == "." || part.empty())
            continue;
        cur /= part;
        struct stat st { };
        if (::lstat(cur.c_str(), &st) != 0)
            return true; // nothing further exists
        if (S_ISLNK(st.st_mode))
            return false;
    }
    return true;
}

int OpenFolderChecked(const std::string& path)
{
    bool inStorage = false;
    std::string name;
    Fd dir(OpenParent(path, name, inStorage));
    if (dir.fd < 0)
        return -1;
    // The caller owns the returned descriptor. On failure it is -1 and errno tells why.
    return ::openat(dir.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (inStorage ? O_NOFOLLOW : 0));
}

int OpenFileChecked(const std::string& path, int flags, unsigned mode, std::string* error)
{
    bool inStorage = false;
    int fd = OpenChecked(path, flags, mode, inStorage);
    if (fd < 0 && error) {
        // Building the message may change errno, so it is saved and put back for callers that look
        // at it.
        int err = errno;
        *error = "cannot open '" + path + "': " + Reason(err);
        errno = err;
    }
    return fd;
}

ReadStatus ReadFileChecked(const std::string& path, std::string& bytes, std::string* error, std::size_t maxBytes)
{
    auto report = [&](ReadStatus status, const std::string& why) {
        if (error)
            *error = "cannot read '" + path + "': " + why;
        return status;
    };
    bool inStorage = false;
    Fd fd(OpenChecked(path, O_RDONLY, 0, inStorage));
    if (fd.fd < 0) {
        int err = errno;
        if (err == ENOENT)
            return report(ReadStatus::Missing, Reason(err));
        if (err == ELOOP || err == EISDIR || err == EINVAL || err == ENXIO)
            return report(ReadStatus::NotRegular, err == EINVAL ? "not a regular file" : Reason(err));
        return report(ReadStatus::Failed, Reason(err));
    }
    // Files in the storage folder have a ceiling of their own; a caller can lower it but not raise
    // it.
    std::size_t limit = inStorage ? std::min(maxBytes, kStorageFileLimit) : maxBytes;
    struct stat st { };
    if (::fstat(fd.fd, &st) != 0)
        return report(ReadStatus::Failed, Reason(errno));
    if (static_cast<std::uint64_t>(st.st_size) > limit)
        return report(ReadStatus::TooLarge, "larger than " + std::to_string(limit) + " bytes");
    std::string out;
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    for (;;) {
        if (done == out.size()) {
            // The file may be longer than it said (or a /proc file of size 0).
            if (out.size() >= limit && limit != static_cast<std::size_t>(-1)) {
                // The buffer is full and may not grow, so one more byte is tried: end of file
                // means the size is exactly the limit, a byte means it is too large.
                char probe;
                ssize_t n = ::read(fd.fd, &probe, 1);
                if (n == 0)
                    break;
                if (n > 0)
                    return report(ReadStatus::TooLarge, "larger than " + std::to_string(limit) + " bytes");
                if (errno == EINTR)
                    continue;
                return report(ReadStatus::Failed, Reason(errno));
            }
            // A 10-byte file fills its buffer, grows it to 4096, reads 0 and is cut back to 10
            // below. With a limit of 5000, a full 4096 grows to 5000 rather than 8192.
            out.resize(std::min(limit, std::max<std::size_t>(out.size() * 2, 4096)));
        }
        ssize_t n = ::read(fd.fd, out.data() + done, out.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return report(ReadStatus::Failed, Reason(errno));
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    // Assigned on success alone, so after a failure the caller's string still has its old content.
    bytes = std::move(out);
    return ReadStatus::Ok;
}

bool ReadFile(const std::string& path, std::string& bytes)
{
    return ReadFileChecked(path, bytes) == ReadStatus::Ok;
}

} // namespace engine
