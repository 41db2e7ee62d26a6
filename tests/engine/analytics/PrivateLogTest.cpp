#include "engine/analytics/PrivateLog.h"

#include "engine/core/Paths.h"
#include "tests/engine/analytics/TempStorage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr const char* kFile = "Record.jsonl";
constexpr std::int64_t kLimit = 1 << 20;

std::string FullPath()
{
    return PersistentDataPath() + "/" + kFile;
}

std::vector<std::string> Lines()
{
    std::ifstream in(FullPath());
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::string Record(int i)
{
    return "{\"n\":" + std::to_string(i) + "}";
}

} // namespace

// The record stays open between appends; whatever happens to the file at its
// name between two appends, the next line lands in the file that is there.
TEST(PrivateLog, AppendsToTheFileAtItsNameWhateverHappenedToItBetweenAppends)
{
    struct Case {
        const char* what;
        std::function<void()> meddle;
        std::vector<std::string> expected; // after lines 1 and 2, with the meddling between them
    };
    const Case cases[] = {
        { "nothing", [] {}, { Record(1), Record(2) } },
        { "removed", [] { std::filesystem::remove(FullPath()); }, { Record(2) } },
        { "replaced by a rename",
            [] {
                std::ofstream(FullPath() + ".new") << "{\"other\":1}\n";
                std::filesystem::rename(FullPath() + ".new", FullPath());
            },
            { "{\"other\":1}", Record(2) } },
        { "left with a torn line", [] { std::ofstream(FullPath(), std::ios::app) << "{\"torn\""; },
            { Record(1), "{\"torn\"", Record(2) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempStorage storage;
        PrivateLog log(kFile);
        std::string error;
        ASSERT_TRUE(log.Append(Record(1), kLimit, 64, &error)) << error;
        c.meddle();
        ASSERT_TRUE(log.Append(Record(2), kLimit, 64, &error)) << error;
        EXPECT_EQ(Lines(), c.expected);
    }
}

TEST(PrivateLog, FollowsTheStorageFolderAndCutsAtTheLimit)
{
    TempStorage first;
    PrivateLog log(kFile);
    std::string error;
    ASSERT_TRUE(log.Append(Record(0), kLimit, 64, &error)) << error;
    {
        TempStorage second; // another folder: the record there is a new file
        ASSERT_TRUE(log.Append(Record(1), kLimit, 64, &error)) << error;
        EXPECT_EQ(Lines(), std::vector<std::string> { Record(1) });
    }
    EXPECT_EQ(Lines(), std::vector<std::string> { Record(0) });

    // 4 KB limit: the file is cut to its newest half whenever a line would pass it.
    const std::int64_t limit = 4096;
    for (int i = 1; i <= 400; ++i) {
        ASSERT_TRUE(log.Append(Record(i), limit, 8, &error)) << error;
        ASSERT_LE(std::filesystem::file_size(FullPath()), static_cast<std::uintmax_t>(limit));
    }
    std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines.back(), Record(400));
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], Record(400 - static_cast<int>(lines.size() - 1 - i))) << "newest lines, in order";
}
