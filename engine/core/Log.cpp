/*
 * Writes log lines to stderr and hands them to subscribed callbacks on the main thread. LogMessage
 * queues a line that comes from another thread, and DeliverQueuedLogs drains that queue, either
 * before the main thread's next line or when called directly. One mutex guards the queue, the
 * subscribers and the stderr switch, and it is released before a callback runs. LogCapture is a
 * subscriber that records lines for as long as it lives.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
namespace {
struct Sink {
    int handle;
    LogCallback callback;
};
struct LogState {
    std::mutex mutex;
    std::vector<Sink> sinks;
    // Handles count up and are not handed out again, so a stale handle cannot remove a newer
    // callback.
    int nextHandle = 1;
    bool toStderr = true;
    // Lines logged on other threads, waiting for the main thread's callbacks.
    std::deque<std::pair<LogType, std::string>> queued;
};
// The thread that runs static initialisation is the main thread.
const std::thread::id logMainThread = std::this_thread::get_id();
LogState& State()
{
    // Built on first use, so the mutex exists before a thread tries to lock it.
    static LogState state;
    return state;
}
// A callback that fails (a log file that cannot be written) must not turn a
// log line into a failure of the code that logged it: reported on stderr.
void LogRunSink(const Sink& sink, const std::string& text, LogType type)
{
    try {
        sink.callback(text, std::string(), type);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: log callback failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "error: log callback failed\n");
    }
}

const char* Prefix(LogType type)
{
    switch (type) {
    case LogType::Log:
        return "";
    case LogType::Warning:
        return "warning: ";
    case LogType::Error:
        return "error: ";
    case LogType::Assert:
        return "assert: ";
    case LogType::Exception:
        return "exception: ";
    }
    // Reached only by a value outside the enumeration.
    return "";
}
} // namespace

void LogMessage(LogType type, std::string_view message)
{
    LogState& state = State();
    std::string text(message);
    bool onMain = std::this_thread::get_id() == logMainThread;
    bool toStderr = false;
    {
        std::lock_guard lock(state.mutex);
        // Copied under the lock so that the slower write to stderr can happen after it is
        // released.
        toStderr = state.toStderr;
        if (!onMain)
            state.queued.emplace_back(type, text);
    }
    if (toStderr)
        std::fprintf(stderr, "%s%s\n", Prefix(type), text.c_str());
    if (!onMain)
        return; // callbacks run on the main thread only, at its next log line or frame
    // Lines already waiting from other threads go out before this one.
    DeliverQueuedLogs();
    std::vector<Sink> sinks;
    {
        std::lock_guard lock(state.mutex);
        // The callbacks run from a copy, outside the lock. A callback that adds or removes a
        // subscriber would otherwise lock the same mutex twice or change the list under the loop.
        sinks = state.sinks;
    }
    for (auto& sink : sinks)
        LogRunSink(sink, text, type);
}

void DeliverQueuedLogs()
{
    if (std::this_thread::get_id() != logMainThread)
        return;
    LogState& state = State();
    // Takes one line per lock and copies the subscribers again each time, so one added by a
    // callback already receives the next queued line.
    while (true) {
        std::pair<LogType, std::string> line;
        std::vector<Sink> sinks;
        {
            std::lock_guard lock(state.mutex);
            if (state.queued.empty())
                return;
            line = std::move(state.queued.front());
            state.queued.pop_front();
            sinks = state.sinks;
        }
        for (auto& sink : sinks)
            LogRunSink(sink, line.second, line.first);
    }
}

void Log(std::string_view message)
{
    LogMessage(LogType::Log, message);
}
void LogWarning(std::string_view message)
{
    LogMessage(LogType::Warning, message);
}
void LogError(std::string_view message)
{
    LogMessage(LogType::Error, message);
}
void LogException(std::string_view message)
{
    LogMessage(LogType::Exception, message);
}

int AddLogCallback(LogCallback callback)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    int handle = state.nextHandle++;
    state.sinks.push_back({ handle, std::move(callback) });
    return handle;
}

void RemoveLogCallback(int handle)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // An unknown handle matches nothing and is ignored.
    std::erase_if(state.sinks, [handle](const Sink& s) { return s.handle == handle; });
}

void SetLogToStderr(bool enabled)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.toStderr = enabled;
}

LogCapture::LogCapture()
{
    // The callback keeps this object's address, so the object must not be copied or moved and must
    // unsubscribe before it dies.
    handle = AddLogCallback([this](const std::string& m, const std::string&, LogType t) { lines.push_back({ t, m }); });
}
LogCapture::~LogCapture()
{
    RemoveLogCallback(handle);
}
bool LogCapture::Contains(std::string_view text) const
{
    return Count(text) > 0;
}
int LogCapture::Count(std::string_view text) const
{
    int n = 0;
    // Counts lines, not occurrences: a line holding the text twice adds one, and an empty text
    // matches every line.
    for (auto& l : lines)
        if (l.message.find(text) != std::string::npos)
            ++n;
    return n;
}

} // namespace engine
