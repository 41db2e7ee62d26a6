/*
 * Turns the formation text of a level into a list of enemy cells. GetUnitConfigs cuts the text at
 * each bar, lets ParseInt32 read the pieces and keeps the list in the record, so later calls
 * return the same vector. One unreadable piece voids the whole formation.
 */
#include "economy/LevelConfig.h"

#include "engine/core/Log.h"

#include <cctype>
#include <charconv>

namespace config_detail {

bool ParseInt32(std::string_view text, int32_t& out)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    // std::from_chars takes a leading minus but no plus, so the plus is stepped over here.
    if (begin < end && text[begin] == '+')
        ++begin;
    if (begin == end)
        return false;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last)
        return false;
    out = value;
    return true;
}

} // namespace config_detail

const std::vector<LevelConfig::UnitConfig>& LevelConfig::GetUnitConfigs() const
{
    if (unitConfigs)
        return *unitConfigs;
    // Set before parsing, so a failed formation leaves an empty list that later calls return
    // without logging again.
    unitConfigs.emplace();
    std::string failure;
    if (Formation.empty()) {
        failure = "the formation is empty or missing";
    } else {
        std::vector<UnitConfig> parsed;
        size_t start = 0;
        int32_t index = 0;
        while (true) {
            size_t bar = Formation.find('|', start);
            std::string_view piece(
                Formation.data() + start, (bar == std::string::npos ? Formation.size() : bar) - start);
            int32_t id = 0;
            if (!config_detail::ParseInt32(piece, id)) {
                failure = "entry " + std::to_string(index) + " (\"" + std::string(piece)
                    + "\") is not a whole 32-bit number";
                break;
            }
            // The index counts empty cells too: "0|5|0|7" gives cell 1 with id 5 and cell 3 with
            // id 7.
            if (id != 0)
                parsed.push_back({ index, id });
            if (bar == std::string::npos)
                break;
            start = bar + 1;
            ++index;
        }
        if (failure.empty())
            *unitConfigs = std::move(parsed);
    }
    if (!failure.empty()) {
        engine::Log(failure);
        engine::LogError("Level " + std::to_string(Id) + ": formation \"" + Formation
            + "\" cannot be read; the level has no enemies");
    }
    return *unitConfigs;
}
