#pragma once
// Where the game reads and writes files.
//  - DataDir(): read-only folder that holds the bundle files ("ui", "unit", ...).
//  - PersistentDataPath(): the app's private storage (save file, ad counters,
//    analytics store, log files, preferences). Default:
//    $XDG_DATA_HOME/mergefront, else $HOME/.local/share/mergefront. Created on
//    first use. The host overrides both from its flags before anything reads them.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace engine {

const std::string& DataDir();
void SetDataDir(std::string dir);

const std::string& PersistentDataPath();
void SetPersistentDataPath(std::string dir);

// Files inside PersistentDataPath() are opened without following links:
// every folder below it and the file itself must be real (a planted link
// makes the open fail, so nothing outside the folder is read or written).
// Paths outside it are opened as given.

// Writes `bytes` to `path` so that a crash leaves either the old file or the
// new one, never a torn one: a new temporary file with a unique name in the
// same folder (created exclusively, never through a link), write, fsync,
// rename over `path`, fsync the folder. Whatever sits at a temporary name
// (a file, a folder, a link) is never opened: another name is taken. Leftover
// temporary files of `path` from an earlier crash are removed after a
// success. Returns false (and fills `error`, ending in ": <system reason>")
// when any step fails; the old file is then untouched.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string* error = nullptr);

// Called after every successful WriteFileAtomic inside private storage,
// on the writing thread: the browser build pushes the folder to the
// browser's persistent store there. A hook that returns false (with its
// reason) makes the write report failure with "cannot keep '<path>':
// <reason>" (the file is written, but will not outlive the run). Empty: no
// hook (desktop). Set once at start, before any write.
using PersistHook = std::function<bool(std::string* reason)>;
void SetPersistHook(PersistHook hook);

// Whether a file can be created and flushed in `dir`: an empty file with
// a unique temporary name is made and removed (nothing at any fixed name is
// touched). False with `error` (ending in ": <system reason>") otherwise.
bool ProbeWritable(const std::string& dir, std::string* error = nullptr);

// What ReadFile found.
enum class ReadStatus {
    Ok,
    Missing, // nothing at the path
    NotRegular, // a link (in private storage), a folder, a FIFO, a device...
    TooLarge, // larger than the limit; not read
    Failed, // opened but could not be read, or another open failure
};

// The most a file of private storage may hold to be read (4 MB, far above
// any save or record the game writes).
inline constexpr std::size_t kStorageFileLimit = std::size_t { 4 } << 20;

// Reads a whole regular file without ever blocking on a FIFO or device. In
// private storage links are refused and files over kStorageFileLimit are
// refused unread; `maxBytes` lowers the limit (anywhere). `error` names the
// path and the reason.
ReadStatus ReadFileChecked(const std::string& path, std::string& bytes, std::string* error = nullptr,
    std::size_t maxBytes = static_cast<std::size_t>(-1));

// Reads a whole file. Returns false when it cannot be opened or read, or
// ReadFileChecked refuses it.
bool ReadFile(const std::string& path, std::string& bytes);

// Opens a regular file under the rule above (open(2) `flags`, plus
// O_NOFOLLOW in private storage, O_NONBLOCK while opening, O_CLOEXEC).
// Anything but a regular file is refused. Returns the descriptor (owned by
// the caller) or -1 with `error` filled.
int OpenFileChecked(const std::string& path, int flags, unsigned mode, std::string* error = nullptr);

// Opens a folder under the same rule (in private storage no step, the
// folder itself included, is a link), for *at calls on what it holds.
// Returns the descriptor (owned by the caller) or -1 with errno set.
int OpenFolderChecked(const std::string& path);

// True when neither `path` nor any folder between the private storage folder
// and it is a link (missing parts count as no link). Always true outside
// private storage. For listing, making and removing folders and files there.
bool NoLinkBelowStorage(const std::string& path);

// Test hook: while set, WriteFileAtomic of a path containing `pathPart`
// fails at the write step with `errnum` (its temporary file is removed).
// 0 clears it.
void SetWriteFaultForTests(int errnum, std::string pathPart = "");

// The hook for one scope.
struct ScopedWriteFault {
    ScopedWriteFault(int errnum, std::string pathPart) { SetWriteFaultForTests(errnum, std::move(pathPart)); }
    ~ScopedWriteFault() { SetWriteFaultForTests(0); }
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

} // namespace engine
