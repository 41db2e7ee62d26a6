#pragma once
// Helpers shared by the economy tests: load config tables from the source
// tree or from literal texts, and an isolated private-storage folder.
#include "economy/ConfigManager.h"
#include "engine/core/Paths.h"

#include <filesystem>
#include <map>
#include <string>

namespace econtest {

inline std::string SourceTable(const std::string& name)
{
    std::string text;
    engine::ReadFile(std::string(MF_SOURCE_DIR) + "/content/config/" + name, text);
    return text;
}

// Tables from content/config.
inline void UseSourceTables()
{
    ConfigManager::SetTableLoader([](const std::string& name) -> std::optional<std::string> {
        std::string text;
        if (!engine::ReadFile(std::string(MF_SOURCE_DIR) + "/content/config/" + name, text))
            return std::nullopt;
        return text;
    });
}

// Tables from literal texts (missing names give none).
inline void UseTables(const std::map<std::string, std::string>& tables)
{
    ConfigManager::SetTableLoader([tables](const std::string& name) -> std::optional<std::string> {
        auto it = tables.find(name);
        if (it == tables.end())
            return std::nullopt;
        return it->second;
    });
}

// A fresh private-storage folder per test.
inline std::string FreshStorage(const std::string& tag)
{
    auto dir = std::filesystem::temp_directory_path() / ("mf_economy_" + tag + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::SetPersistentDataPath(dir.string());
    return dir.string();
}

} // namespace econtest
