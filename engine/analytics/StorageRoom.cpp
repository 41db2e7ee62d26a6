/*
 * Grants or refuses analytics writes by comparing free space, from statvfs or an installed probe,
 * with the request plus a reserve.
 */
#include "engine/analytics/StorageRoom.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <sys/statvfs.h>

namespace engine {
namespace {

struct RoomState {
    FreeSpaceProbe probe;
    bool paused = false;
};

RoomState& Room()
{
    static RoomState state;
    return state;
}

std::optional<std::uint64_t> FileSystemFree()
{
    struct statvfs vfs { };
    if (::statvfs(PersistentDataPath().c_str(), &vfs) != 0)
        return std::nullopt;
    // f_bavail leaves out blocks reserved for privileged users, and it counts in units of
    // f_frsize.
    return static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
}

} // namespace

bool AnalyticsMayWrite(std::uint64_t bytes)
{
    RoomState& r = Room();
    std::optional<std::uint64_t> free = r.probe ? r.probe() : FileSystemFree();
    bool room = !free || *free >= bytes + kSaveReserveBytes;
    // `room` is false only when `free` has a value, so reading it is valid. `paused` limits
    // logging to changes of state.
    if (!room && !r.paused)
        LogWarning("Analytics stops writing: " + std::to_string(*free / 1024) + " KB free in '" + PersistentDataPath()
            + "', kept for the save");
    else if (room && r.paused)
        Log("Analytics writes again: there is room in '" + PersistentDataPath() + "'");
    r.paused = !room;
    return room;
}

void SetFreeSpaceProbe(FreeSpaceProbe probe)
{
    Room().probe = std::move(probe);
    // The next refusal warns again under the new probe.
    Room().paused = false;
}

} // namespace engine
