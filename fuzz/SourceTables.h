#pragma once
// Fuzz targets that check unit numbers read the arms and level tables from
// the source tree's content/config (MF_SOURCE_DIR, set for every target).
#include "economy/ConfigManager.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace fuzz {

inline void UseSourceTables()
{
    ConfigManager::SetTableLoader([](const std::string& name) -> std::optional<std::string> {
        std::ifstream in(std::string(MF_SOURCE_DIR) + "/content/config/" + name, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    });
}

} // namespace fuzz
