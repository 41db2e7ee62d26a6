#pragma once
// JSON records and folders in the app's private storage. Every path is
// relative to engine::PersistentDataPath() and starts with "/" (for example
// "/PlayerData.json", "/AFData/2026-12-23/0"). Records map to JSON through
// nlohmann's to_json/from_json for T. File system errors reach the caller as
// std::filesystem::filesystem_error or std::runtime_error; a file that does
// not parse raises nlohmann's parse error.
#include "engine/core/JsonParse.h"
#include "engine/core/Paths.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

struct IOFileInfo {
    bool exists = false;
    std::uintmax_t length = 0;
    std::int64_t creationTimeNs = 0; // birth time where the file system keeps it, else change time
    std::int64_t lastWriteTimeNs = 0;
    std::string fullName; // absolute path
    std::string name; // last path component
};

class IOTool {
public:
    static std::string FullPath(const std::string& path);

    template <class T> static T Load(const std::string& path)
    {
        std::string text;
        std::string full = FullPath(path);
        if (!std::filesystem::exists(full))
            return T {};
        if (!engine::ReadFile(full, text))
            throw std::runtime_error("cannot read '" + full + "'");
        return engine::ParseJsonLimited(text, full).get<T>();
    }

    // Writes the record's JSON text whole: a crash leaves the old file or the
    // new one, never a mix.
    template <class T> static void Save(const std::string& path, const T& data)
    {
        nlohmann::json j = data;
        SaveText(path, j.dump());
    }
    static void SaveText(const std::string& path, const std::string& text);

    static void CreateDirectoryNotExist(const std::string& path);
    // Relative paths ("/AFData/2026-12-23"), oldest creation first (name breaks ties).
    static std::vector<std::string> AllDirectories(const std::string& path);
    static std::vector<std::string> AllFiles(const std::string& path);
    static void Delete(const std::string& path);
    static IOFileInfo FileInfo(const std::string& path);
};
