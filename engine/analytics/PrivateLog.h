#pragma once
// A service's record of received events: a JSON-lines file of private
// storage, kept near a byte limit (TrimPrivateLog) and appended to one whole
// line per write (AppendPrivateLine's rules: never through a link, a line
// left without its newline is closed first).
//
// The file stays open between appends, so an event costs a size check and
// one write instead of a walk of its path, an open, a seek and a read of its
// last byte. It is opened again when the private storage folder changes, when
// the file was cut (replaced) or removed behind it, and after a failed write.
// The lines reach the file at once (no buffering here), so a killed process
// keeps every line whose event it answered. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class PrivateLog {
public:
    // fileName: relative to PersistentDataPath(), such as "AttributionEvents.jsonl".
    explicit PrivateLog(std::string fileName);
    ~PrivateLog();
    PrivateLog(const PrivateLog&) = delete;
    PrivateLog& operator=(const PrivateLog&) = delete;

    // Cuts the file first when the line would pass limitBytes (to its newest
    // half, at least keepLines lines; a failed cut is logged and the line
    // still appended), then appends the line and a newline. False with
    // `error` filled when the line could not be written.
    bool Append(const std::string& line, std::int64_t limitBytes, std::size_t keepLines, std::string* error);
    // Closes the file (the next append opens it again).
    void Close();

    const std::string& FileName() const { return fileName; }

private:
    bool Open(std::string* error);
    std::string fileName;
    std::string openPath; // full path the descriptor was opened for
    int fd = -1;
    std::int64_t endOfOwnLine = -1; // the file's size after our last line, -1 unknown
};

} // namespace engine
