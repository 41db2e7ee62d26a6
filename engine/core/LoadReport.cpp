/*
 * Keeps failure texts in one process-wide list, in the order added. Add searches the list before
 * appending, so an exact repeat is refused and returns false.
 */
#include "engine/core/LoadReport.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<std::string>& LoadReportEntries()
{
    static std::vector<std::string> entries;
    return entries;
}
} // namespace

bool LoadReport::Add(const std::string& what)
{
    if (Contains(what))
        return false;
    LoadReportEntries().push_back(what);
    return true;
}

bool LoadReport::Contains(const std::string& what)
{
    const auto& e = LoadReportEntries();
    return std::find(e.begin(), e.end(), what) != e.end();
}

const std::vector<std::string>& LoadReport::Entries()
{
    return LoadReportEntries();
}

std::string LoadReport::Summary(std::size_t maxItems)
{
    const auto& e = LoadReportEntries();
    std::string out;
    // With ten entries and a maximum of 8, this joins eight and the tail becomes "; and 2 more".
    for (std::size_t i = 0; i < e.size() && i < maxItems; ++i)
        out += (i ? "; " : "") + e[i];
    if (e.size() > maxItems)
        out += "; and " + std::to_string(e.size() - maxItems) + " more";
    return out;
}

void LoadReport::Clear()
{
    LoadReportEntries().clear();
}

} // namespace engine
