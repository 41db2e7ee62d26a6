/*
 * Routes the engine's log callback into one of two files, chosen by message type. Init removes the
 * old files and subscribes HandleLog; gHandle carries that subscription to Shutdown, with 0
 * meaning none. Each message opens, appends to and closes its file, so no descriptor stays open in
 * between.
 */
#include "base/LogHelper.h"

#include "engine/core/Paths.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace {
int gHandle = 0;
}

std::string LogHelper::LogPath()
{
    return engine::PersistentDataPath() + "/Log.txt";
}
std::string LogHelper::ErrorLogPath()
{
    return engine::PersistentDataPath() + "/ErrorLog.txt";
}

void LogHelper::Init()
{
    // With an error code, remove does not throw if a file cannot be deleted.
    std::error_code ec;
    std::filesystem::remove(LogPath(), ec);
    std::filesystem::remove(ErrorLogPath(), ec);
    // Drops an earlier subscription, so a second Init does not leave two behind.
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
    // Never through a link planted at the log's name.
    std::string error;
    int fd = engine::OpenFileChecked(path, O_WRONLY | O_CREAT | O_APPEND, 0644, &error);
    if (fd < 0)
        throw std::runtime_error("cannot open log file: " + error);
    [[maybe_unused]] ssize_t n = ::write(fd, entry.data(), entry.size());
    ::close(fd);
}
