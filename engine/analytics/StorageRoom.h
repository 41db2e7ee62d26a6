#pragma once
// The save comes first: analytics files (the game's event store, the offline
// services' records) grow only while the private storage keeps
// kSaveReserveBytes free beyond what they add, so a small or full disk
// leaves the save, the ad counters and the preferences room to be written.
// The first refusal after there was room logs one warning; analytics writes
// again by itself once there is room. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>

namespace engine {

inline constexpr std::uint64_t kSaveReserveBytes = std::uint64_t { 256 } * 1024;

// True when `bytes` more may be written by analytics. An unknown free
// figure counts as room (the write itself then reports what fails).
bool AnalyticsMayWrite(std::uint64_t bytes);

// Free bytes for an unprivileged writer on the private storage's file
// system, nullopt when unknown.
using FreeSpaceProbe = std::function<std::optional<std::uint64_t>()>;
// Replaces the file system's figure (tests); null restores it.
void SetFreeSpaceProbe(FreeSpaceProbe probe);

} // namespace engine
