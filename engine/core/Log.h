#pragma once
// The engine's log. Every line goes to stderr (unless muted) at once and to
// each subscribed callback, in subscription order, on the main thread (the
// thread that ran static initialisation): a line logged on another thread
// (an SDK worker) waits until the main thread logs a line or steps a frame
// (DeliverQueuedLogs), so callbacks never run on worker threads. A callback
// that throws is reported on stderr; logging never throws to its caller.
// Game code logs through these three functions; LogHelper subscribes to write
// log files. Callbacks must not log recursively.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Log, Warning, Error, Assert, Exception };

using LogCallback = std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;

void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void LogException(std::string_view message);
void LogMessage(LogType type, std::string_view message);

// Runs the callbacks for lines logged on other threads, in their order
// (main thread; elsewhere it does nothing). World::Step calls it.
void DeliverQueuedLogs();

// Returns a handle for RemoveLogCallback.
int AddLogCallback(LogCallback callback);
void RemoveLogCallback(int handle);

// Stderr sink on by default; tests and benchmarks may mute it.
void SetLogToStderr(bool enabled);

// Records every line for tests: the last N lines with their types.
struct LoggedLine {
    LogType type;
    std::string message;
};
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<LoggedLine>& Lines() const { return lines; }
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear() { lines.clear(); }

private:
    int handle;
    std::vector<LoggedLine> lines;
};

} // namespace engine
