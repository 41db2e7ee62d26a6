#pragma once
// The on-device event store and the door to the attribution service.
//
// Layout under the private storage folder (IOTool paths):
//   /AFData/<yyyy-MM-dd UTC>/<group>/<stamp>
// A group folder is named by the stamp of its first event and holds at most
// AF_GROUP_COUNT event files; an event file is named by its stamp (ms since
// 1970 UTC) and holds one JSON object of strings: "EventName", "CreateTime"
// (the same stamp), then the event's pairs in recording order.
//
// Guarantees:
//  - An event counts as stored only once its file is complete (written under
//    a temporary name, then renamed). A "*.tmp" left by a crash is removed.
//  - Stamps (file names) are unique and rising over all runs: an event in the
//    same millisecond as the previous one, or with the clock set back, takes
//    the previous stamp + 1, and a run starts above the stamps reserved by
//    the runs before it (AF_NEXT_STAMP_FILE). The date folder is the date of
//    the stamp, so the store keeps recording order. "CreateTime" is the real
//    time of the event (it may differ from the file name).
//  - Each event's stable identifier is its store name "<date>/<group>/<stamp>",
//    given to both services under AF_EVENT_ID_KEY (they drop names seen before).
//  - Every stored event reaches product analytics: it is passed on right
//    after its file is complete, and the first use of the store in a run
//    passes on again every stored event newer than the tracked mark
//    (AF_TRACKED_FILE, written every AF_TRACKED_MARK_EVERY events), so a kill
//    between the two writes loses nothing.
//  - An unreadable event file is reported once and moved to /AFBroken
//    (outside the send path); the events behind it go on.
//  - Empty leftover folders are removed when delivery reaches them.
//  - The save comes first: no event is stored while the private storage
//    is short of room (engine::AnalyticsMayWrite, one warning); delivered
//    events are deleted, so the store holds only what is still to be sent.
// Storing and finding cost the same whatever the size of the store: the
// newest group and the oldest date/group/file are remembered in memory
// (re-read when the private storage folder changes or a file vanishes).
//
// All operations are class-wide, main thread only. File system failures are
// logged as errors and never thrown to the caller.
#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One key or value of an event, as the text the store keeps: whole numbers in
// decimal, bools as "True"/"False", floating numbers in their shortest exact
// text ("12.5"), text as is.
class AFValue {
public:
    AFValue(const char* s)
        : text(s ? s : "")
    {
    }
    AFValue(std::string s)
        : text(std::move(s))
    {
    }
    AFValue(std::string_view s)
        : text(s)
    {
    }
    template <std::integral T> AFValue(T v)
    {
        if constexpr (std::is_same_v<T, bool>)
            text = v ? "True" : "False";
        else
            text = std::to_string(v);
    }
    AFValue(float v);
    AFValue(double v);
    const std::string& Text() const { return text; }

private:
    std::string text;
};

// Key and value text in order.
using AFStringMap = std::vector<std::pair<std::string, std::string>>;

class AFTool {
public:
    static constexpr const char* AF_PATH = "AFData";
    static constexpr const char* AF_EVENT_NAME_KEY = "EventName";
    static constexpr const char* AF_CREATE_TIME_KEY = "CreateTime";
    static constexpr int AF_GROUP_COUNT = 100;
    // Where unreadable event files go, as "<date>_<group>_<file>".
    static constexpr const char* AF_SET_ASIDE_PATH = "AFBroken";
    static constexpr const char* AF_EVENT_ID_KEY = "EventId";
    // Beside the store: the stamp reservation and the tracked mark.
    static constexpr const char* AF_NEXT_STAMP_FILE = "AFData.next";
    static constexpr const char* AF_TRACKED_FILE = "AFData.tracked";
    static constexpr std::int64_t AF_STAMP_RESERVE = 10000;
    static constexpr int AF_TRACKED_MARK_EVERY = 32;

    // Stores one event (datas: key, value, key, value, ...) and passes it to
    // the product analytics service. Returns false when the store could not
    // be written (logged) or had no room (see above); the event still goes
    // to product analytics.
    static bool SaveAF(const std::string& eventName, const std::vector<AFValue>& datas);
    // Path of the oldest stored event ("/AFData/date/group/file"), or "" when
    // none is waiting.
    static std::string FindAF();
    // Reads an event file found by FindAF and adds its AF_EVENT_ID_KEY. An
    // unreadable one (or one without "EventName") is set aside and false
    // returned.
    static bool LoadAF(const std::string& path, std::map<std::string, std::string>& data);
    // Sends one loaded event to the attribution service ("EventName" becomes
    // the event's name, the rest its values).
    static void SendAF(std::map<std::string, std::string> data);
    // Deletes one event file and the group and date folders it leaves empty
    // ("AFData" itself stays).
    static void DeleteAF(const std::string& path);
    // Moves an event file out of the send path, logging why.
    static void SetAsideAF(const std::string& path, const std::string& reason);

    // Forgets what the store remembers, as a new run would (for tests that
    // edit the folders behind its back or play a restart).
    static void ForgetCache();
};
