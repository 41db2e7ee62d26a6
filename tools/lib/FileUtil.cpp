/*
 * Creates output files only when their bytes differ and vets slash-separated asset names, through
 * two functions that share no state, so a caller must vet a name before joining it to a folder.
 */
#include "tools/lib/FileUtil.h"

#include "engine/core/Paths.h"

#include <filesystem>

namespace tools {

bool WriteIfChanged(const std::string& path, const std::string& bytes, bool* changed, std::string* error)
{
    if (changed)
        *changed = false;
    std::string existing;
    std::error_code ec;
    // A file that is missing or cannot be read falls through to the write below.
    if (std::filesystem::is_regular_file(path, ec) && engine::ReadFile(path, existing) && existing == bytes)
        return true;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ec);
        if (ec) {
            if (error)
                *error = "cannot create folder '" + parent.string() + "': " + ec.message();
            return false;
        }
    }
    if (!engine::WriteFileAtomic(path, bytes, error))
        return false;
    if (changed)
        *changed = true;
    return true;
}

bool IsSafeAssetName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // The test includes equality so that a trailing slash yields one last empty part: "a/" gives
    // "a", then "" at start 2, and is refused.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace tools
