/*
 * Appends engine log messages to one of two files chosen by type. Init() deletes the old files and
 * registers HandleLog; gHandle holds the subscription until Shutdown(). The file is opened and
 * closed per message, so no stream stays open between calls.
 */
#include "economy/core/LogHelper.h"

#include "engine/core/Paths.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace {
// 0 means not subscribed.
int gHandle = 0;
}

std::string LogHelper::LogPath() { return engine::PersistentDataPath() + "/Log.txt"; }
std::string LogHelper::ErrorLogPath() { return engine::PersistentDataPath() + "/ErrorLog.txt"; }

void LogHelper::Init()
{
    std::error_code ec;
    std::filesystem::remove(LogPath(), ec);
    std::filesystem::remove(ErrorLogPath(), ec);
    // Drops an earlier subscription, so a repeated Init() doesn't write messages twice.
    Shutdown();
    gHandle = engine::AddLogCallback(&LogHelper::HandleLog);
}

void LogHelper::Shutdown()
{
    if (gHandle)
        engine::RemoveLogCallback(gHandle);
    gHandle = 0;
}

void LogHelper::HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type)
{
    std::string path;
    if (type == engine::LogType::Log)
        path = LogPath();
    else if (type == engine::LogType::Error)
        path = ErrorLogPath();
    else
        return;
    std::string entry = "Message:\n" + message + "\nStackTrace:\n" + stackTrace;
    // Append mode recreates the file Init() removed.
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f)
        throw std::runtime_error("cannot open log file '" + path + "'");
    std::fwrite(entry.data(), 1, entry.size(), f);
    std::fclose(f);
}
