#pragma once
// File helpers shared by the build-time tools. Tools only rewrite a file when
// its bytes change, so rebuilding leaves unchanged outputs (and their times)
// alone.
#include <string>
#include <string_view>

namespace tools {

// Writes `bytes` to `path` (creating parent folders) unless the file already
// holds exactly those bytes. `changed` tells which happened. Returns false and
// fills `error` when the file cannot be written.
bool WriteIfChanged(
    const std::string& path, const std::string& bytes, bool* changed = nullptr, std::string* error = nullptr);

// True for a name that stays inside its bundle folder when used as a path:
// not empty, relative, no "." or ".." parts, no backslash or empty part.
bool IsSafeAssetName(std::string_view name);

} // namespace tools
