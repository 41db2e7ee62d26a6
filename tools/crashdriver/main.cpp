// mf_crash_driver: plays the game's part in the crash campaign
// (scripts/crash-campaign.sh). It saves progress, counts ads, stores
// settings and records and delivers analytics events in an endless loop
// until the campaign kills it, and writes a journal line after each step has
// returned. At every start it checks that what it loads is the last or the
// step after the last journalled state.
//
//   mf_crash_driver run DIR ROUND   endless; DIR/storage is the private storage
//   mf_crash_driver drain DIR       one more start: delivers every stored event
//   mf_crash_driver check DIR       every file parses; every event seen once
//
// DIR/journal: "P <meleeCount>", "A <sumRewardCount>", "V <volume x 1000>",
// "E <round> <seq>" (the analytics event of that round and step was stored).
// DIR/verify.log: one line per start, "ok" or "lost: ...". DIR/errors.log:
// every error line the game logged. DIR/started: written when the loop
// begins (the campaign aims most kills after it).
#include "ads/AdsData.h"
#include "analytics/AFSender.h"
#include "analytics/AFTool.h"
#include "base/GameSetting.h"
#include "economy/PlayerData.h"
#include "engine/analytics/AttributionService.h"
#include "engine/analytics/ProductAnalyticsService.h"
#include "engine/analytics/ServiceSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string gDir;

// One whole line per write: a kill leaves whole lines.
void AppendLine(const std::string& file, const std::string& line)
{
    int fd = ::open((gDir + "/" + file).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    std::string bytes = line + "\n";
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    (void)n;
    ::close(fd);
}

struct Journal {
    long long melee = -1, rewards = -1, volume = -1;
    // round -> acknowledged event steps
    std::map<long long, std::set<long long>> events;
};

Journal ReadJournal()
{
    Journal j;
    std::ifstream in(gDir + "/journal");
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        char kind = 0;
        long long a = 0, b = 0;
        s >> kind >> a;
        if (kind == 'P')
            j.melee = a;
        else if (kind == 'A')
            j.rewards = a;
        else if (kind == 'V')
            j.volume = a;
        else if (kind == 'E' && (s >> b))
            j.events[a].insert(b);
    }
    return j;
}

// What a start loads must be the last journalled state or the step after it
// (the step in flight when the run was killed).
void VerifyStart(const std::string& round)
{
    Journal j = ReadJournal();
    std::string lost;
    auto check = [&](const char* what, long long loaded, long long last, long long next) {
        if (last < 0)
            return;
        if (loaded != last && loaded != next)
            lost += std::string(" ") + what + " " + std::to_string(loaded) + " (journal " + std::to_string(last) + ")";
    };
    check("meleeCount", PlayerData::meleeCount(), j.melee, j.melee + 1);
    check("sumRewardCount", AdsData::sumRewardCount(), j.rewards, j.rewards + 1);
    check("volume", std::lround(GameSetting::Volume() * 1000.0f), j.volume, (j.volume + 1) % 1001);
    AppendLine("verify.log", lost.empty() ? "ok " + round : "lost " + round + ":" + lost);
}

struct Services {
    engine::World world;
    AFSender* sender = nullptr;
    Services()
    {
        engine::Node* node = world.CreateNode("Services");
        sender = node->AddComponent<AFSender>();
        world.Step(0.0f, 0.0f);
    }
    // A second of game time: the sender sends once per frame while idle.
    void Frame() { world.Step(1.0f, 0.06f); }
};

void Setup(const std::string& dir)
{
    gDir = dir;
    engine::SetLogToStderr(false);
    engine::AddLogCallback([](const std::string& m, const std::string&, engine::LogType t) {
        if (t == engine::LogType::Error || t == engine::LogType::Exception)
            AppendLine("errors.log", m.substr(0, 300));
    });
    engine::SetDataDir(MF_DATA_DIR);
    engine::SetPersistentDataPath(dir + "/storage");
    // The services keep their whole record (the check counts every event in
    // it) but remember only the fewest identifiers they may: exactly-once
    // must hold with that bound.
    std::string settings = engine::PersistentDataPath() + "/" + engine::kAnalyticsSettingsFile;
    if (!fs::exists(settings)) {
        nlohmann::json bounds = { { "logLimitBytes", 1LL << 40 }, { "rememberIds", engine::kMinRememberIds } };
        engine::WriteFileAtomic(settings, nlohmann::json { { "attribution", bounds }, { "product", bounds } }.dump());
    }
}

int Run(const std::string& round)
{
    VerifyStart(round);
    Services services;
    long long volume = std::lround(GameSetting::Volume() * 1000.0f);
    AppendLine("started", round); // the campaign waits for this before most kills
    // Each step changes one store, then records one analytics event.
    for (long long step = 0; step < 200000; ++step) {
        switch (step % 3) {
        case 0:
            PlayerData::AddGold_Debug(PlayerData::meleePrice());
            PlayerData::OnBuyMeleeUnit();
            AppendLine("journal", "P " + std::to_string(PlayerData::meleeCount()));
            break;
        case 1:
            AdsData::AddRewardCount();
            AppendLine("journal", "A " + std::to_string(AdsData::sumRewardCount()));
            break;
        default:
            volume = (volume + 1) % 1001;
            GameSetting::Volume() = static_cast<float>(volume) / 1000.0f;
            GameSetting::Save();
            AppendLine("journal", "V " + std::to_string(volume));
            break;
        }
        if (AFTool::SaveAF("Crash", { "Round", round, "Seq", step }))
            AppendLine("journal", "E " + round + " " + std::to_string(step));
        // Delivery keeps up with recording (one event in flight at a time).
        for (int frame = 0; frame < 3; ++frame)
            services.Frame();
    }
    return 0;
}

int Drain()
{
    VerifyStart("drain");
    Services services;
    auto& attribution = dynamic_cast<engine::OfflineAttributionService&>(engine::AttributionService::Current());
    for (int frame = 0; frame < 1000000; ++frame) {
        services.Frame();
        if (services.sender->isSent && attribution.Pending() == 0 && AFTool::FindAF().empty())
            return 0;
    }
    std::fprintf(stderr, "mf_crash_driver: the store did not drain\n");
    return 1;
}

// Counts (round, seq) of the "Crash" events in a services' JSON-lines file;
// a line that does not parse counts as a damaged file.
std::map<std::pair<long long, long long>, int> SeenEvents(const std::string& file, const char* section, int& bad)
{
    std::map<std::pair<long long, long long>, int> seen;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            ++bad;
            continue;
        }
        if (j.value("event", "") != "Crash" || !j.contains(section))
            continue;
        const auto& v = j[section];
        seen[{ std::stoll(v.value("Round", "0")), std::stoll(v.value("Seq", "0")) }]++;
    }
    return seen;
}

int Check()
{
    std::string storage = gDir + "/storage";
    int unparsable = 0, leftover = 0;
    auto parses = [&](const std::string& path, bool json) {
        std::string text;
        if (!engine::ReadFile(path, text)) {
            ++unparsable;
            std::printf("unreadable: %s\n", path.c_str());
            return;
        }
        if (json && nlohmann::json::parse(text, nullptr, false).is_discarded()) {
            ++unparsable;
            std::printf("does not parse: %s\n", path.c_str());
        }
    };
    std::string save;
    engine::ReadFile(storage + "/PlayerData.json", save);
    std::vector<std::string> problems;
    try {
        if (!PlayerData::FromJson(save, &problems) || !problems.empty())
            ++unparsable;
    } catch (const std::exception& e) {
        ++unparsable;
        std::printf("save does not parse: %s\n", e.what());
    }
    parses(storage + "/AdsData.json", true);
    parses(storage + "/prefs.json", true);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(storage + "/AFData", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file()) {
            ++leftover;
            parses(it->path().string(), true);
        }
    }
    for (const auto& e : fs::directory_iterator(storage, ec))
        if (e.path().filename().string().rfind("PlayerData.json.broken-", 0) == 0) {
            std::printf("a save was set aside: %s\n", e.path().c_str());
            ++unparsable;
        }

    Journal journal = ReadJournal();
    auto attribution = SeenEvents(storage + "/" + engine::OfflineAttributionService::kEventsFile, "values", unparsable);
    auto product = SeenEvents(storage + "/" + engine::OfflineProductAnalytics::kEventsFile, "properties", unparsable);
    long long acked = 0, lost = 0, duplicated = 0, inFlight = 0, unexpected = 0;
    std::set<std::pair<long long, long long>> all;
    for (auto& [k, n] : attribution)
        all.insert(k);
    for (auto& [k, n] : product)
        all.insert(k);
    for (auto& [round, seqs] : journal.events)
        for (long long seq : seqs) {
            ++acked;
            int a = attribution.count({ round, seq }) ? attribution[{ round, seq }] : 0;
            int p = product.count({ round, seq }) ? product[{ round, seq }] : 0;
            lost += (a == 0) + (p == 0);
            duplicated += (a > 1) + (p > 1);
        }
    for (const auto& key : all) {
        auto r = journal.events.find(key.first);
        if (r != journal.events.end() && r->second.count(key.second))
            continue;
        // Stored but killed before its journal line: the step after the round's last one.
        long long last = r == journal.events.end() ? -1 : *r->second.rbegin();
        int a = attribution.count(key) ? attribution[key] : 0;
        int p = product.count(key) ? product[key] : 0;
        if (key.second == last + 1 && a == p && a == 1)
            ++inFlight;
        else
            ++unexpected;
    }
    int verified = 0, progressLost = 0;
    std::ifstream in(gDir + "/verify.log");
    for (std::string line; std::getline(in, line);) {
        ++verified;
        if (line.rfind("lost", 0) == 0) {
            ++progressLost;
            std::printf("%s\n", line.c_str());
        }
    }
    int errors = 0;
    std::ifstream err(gDir + "/errors.log");
    for (std::string line; std::getline(err, line);) {
        if (errors < 5)
            std::printf("error logged: %s\n", line.c_str());
        ++errors;
    }
    std::printf("starts that reached the check: %d, progress lost: %d\n", verified, progressLost);
    std::printf("events acknowledged: %lld, lost: %lld, duplicated: %lld, stored in flight: %lld, unexpected: %lld\n",
        acked, lost, duplicated, inFlight, unexpected);
    std::printf("files damaged: %d, events left in the store: %d, errors logged: %d\n", unparsable, leftover, errors);
    bool ok = progressLost == 0 && lost == 0 && duplicated == 0 && unexpected == 0 && unparsable == 0 && leftover == 0
        && errors == 0 && acked > 0;
    return ok ? 0 : 1;
}

} // namespace

static int RunTool(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: mf_crash_driver run DIR ROUND | drain DIR | check DIR\n");
        return 2;
    }
    std::string mode = argv[1];
    Setup(argv[2]);
    if (mode == "run" && argc == 4)
        return Run(argv[3]);
    if (mode == "drain")
        return Drain();
    if (mode == "check")
        return Check();
    std::fprintf(stderr, "usage: mf_crash_driver run DIR ROUND | drain DIR | check DIR\n");
    return 2;
}

int main(int argc, char** argv)
{
    try {
        return RunTool(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", "crashdriver", e.what());
        return 1;
    }
}
