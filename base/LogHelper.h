#pragma once
// Two log files in private storage: ordinary messages go to "/Log.txt",
// errors to "/ErrorLog.txt"; warnings, assertions and exceptions are not
// written. Init() empties both and subscribes to the engine's log.
#include "engine/core/Log.h"

#include <string>

class LogHelper {
public:
    static std::string LogPath();
    static std::string ErrorLogPath();
    static void Init();
    // Stops writing (tests; the game never unsubscribes).
    static void Shutdown();
    static void HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type);
};
