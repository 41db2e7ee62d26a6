#pragma once
// StorageLock: one running game per private storage folder. Acquire takes an
// exclusive flock(2) on the folder's ".mergefront.lock" (created when
// missing, never through a link) and holds it until the object is destroyed
// or the process ends, so a crash releases it too. A second copy on the same
// folder is refused at once, without writing anything there. In the browser
// each tab runs in its own memory, so the page takes a tab lock before the
// game starts (app/web/pre.js): a tab that did not get it is refused here.
// Main thread; not copyable.
#include <string>

namespace engine {

class StorageLock {
public:
    static constexpr const char* FileName = ".mergefront.lock";

    enum class Result {
        Acquired,
        HeldElsewhere, // another game holds the folder
        Failed, // the lock file cannot be opened (`error` says why)
    };

    StorageLock() = default;
    ~StorageLock();
    StorageLock(const StorageLock&) = delete;
    StorageLock& operator=(const StorageLock&) = delete;

    Result Acquire(const std::string& dir, std::string* error = nullptr);
    void Release();
    bool Held() const { return fd >= 0; }

private:
    int fd = -1;
};

} // namespace engine
