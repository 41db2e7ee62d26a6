// Files of the private storage folder: writes never go through a link or
// stop at a leftover, reads never hang on a FIFO or swallow a huge file, and
// one game holds the folder at a time.
#include "engine/core/Paths.h"

#include "engine/core/StorageLock.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes. It follows links, and a file that cannot be opened gives an
// empty string.
std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a fresh private storage folder beside an "outside" folder with one known file.
// Tests plant links from the first into the second, then check that nothing outside changed.
class StorageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart; the removal after
        // it clears what an earlier run with the same id may have left.
        root = fs::temp_directory_path() / ("mf-paths-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "outside");
        // The unnamed stream closes at the end of the statement, so the bytes are in the file
        // before a test reads them.
        std::ofstream(root / "outside" / "target") << "outside bytes";
        // Saved before the path is replaced, so that TearDown can put it back.
        previous = PersistentDataPath();
        // Only the outside folder is created above. Several tests put entries straight into
        // storage, so the folder has to exist once this call returns.
        SetPersistentDataPath((root / "storage").string());
        storage = root / "storage";
    }
    void TearDown() override
    {
        SetPersistentDataPath(previous);
        fs::remove_all(root);
    }
    // Nothing in the outside folder changed: the one file keeps its bytes.
    void ExpectOutsideUntouched()
    {
        EXPECT_EQ(Slurp(root / "outside" / "target"), "outside bytes");
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(root / "outside"))
            ++entries;
        EXPECT_EQ(entries, 1u) << "nothing new outside";
    }
    fs::path root, storage;
    std::string previous;
};

// Plants an obstacle at the final name or at the fixed ".tmp" name, then expects the write to
// succeed, to leave a regular file and to touch nothing outside.
TEST_F(StorageFiles, AtomicWritesTakeNoPlantedLinkOrLeftoverAtAnyNameTheyUse)
{
    enum class Plant { LinkAtTemp, LinkAtStore, DanglingLinkAtStore, FolderAtTemp, FileAtTemp };
    struct Case {
        const char* name;
        Plant plant;
    };
    const Case cases[] = {
        { "link at the old temporary name", Plant::LinkAtTemp },
        { "link at the store name", Plant::LinkAtStore },
        { "dangling link at the store name", Plant::DanglingLinkAtStore },
        { "folder at the old temporary name", Plant::FolderAtTemp },
        { "file left at the old temporary name", Plant::FileAtTemp },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so a file from the previous one cannot hide the
        // obstacle or count as left behind.
        fs::remove_all(storage);
        fs::create_directories(storage);
        const fs::path file = storage / "PlayerData.json";
        const fs::path temp = storage / "PlayerData.json.tmp";
        switch (c.plant) {
        case Plant::LinkAtTemp:
            fs::create_symlink(root / "outside" / "target", temp);
            break;
        case Plant::LinkAtStore:
            fs::create_symlink(root / "outside" / "target", file);
            break;
        case Plant::DanglingLinkAtStore:
            // The target does not exist, so a write that followed this link would create it; the
            // entry count of the outside folder would show that.
            fs::create_symlink(root / "outside" / "new", file);
            break;
        case Plant::FolderAtTemp:
            // The inner folder makes this one non-empty, so a plain remove cannot clear it.
            fs::create_directories(temp / "inner");
            break;
        case Plant::FileAtTemp:
            std::ofstream(temp) << "{\"level\":9";
            break;
        }
        std::string error;
        ASSERT_TRUE(WriteFileAtomic(file.string(), "new save", &error)) << error;
        // symlink_status looks at the name itself; a plain status would follow a link and report
        // its target as a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "the link itself was replaced";
        EXPECT_EQ(Slurp(file), "new save");
        ExpectOutsideUntouched();
        // A leftover file (or link) at a temporary name is cleared; a folder stays, harmless.
        EXPECT_EQ(fs::exists(fs::symlink_status(temp)), c.plant == Plant::FolderAtTemp);
        for (const auto& e : fs::directory_iterator(storage)) {
            std::string n = e.path().filename().string();
            EXPECT_TRUE(n == "PlayerData.json" || (n == "PlayerData.json.tmp" && c.plant == Plant::FolderAtTemp))
                << "left behind: " << n;
        }
    }
}

// Here the link is a folder in the middle of the path, so checking only the last name would miss
// it.
TEST_F(StorageFiles, NoFileIsReachedThroughALinkedFolderInsideStorage)
{
    fs::create_directory_symlink(root / "outside", storage / "AFData");
    std::string error;
    EXPECT_FALSE(WriteFileAtomic((storage / "AFData" / "event").string(), "x", &error));
    EXPECT_NE(error.find("it is a link"), std::string::npos) << error;
    std::string bytes;
    // The target file exists and is readable, so the refusal comes from the link and not from a
    // missing file.
    EXPECT_EQ(ReadFileChecked((storage / "AFData" / "target").string(), bytes, &error), ReadStatus::NotRegular);
    // O_CREAT would make a new log outside if the open went through the link.
    EXPECT_EQ(OpenFileChecked((storage / "AFData" / "log").string(), O_WRONLY | O_CREAT | O_APPEND, 0644), -1);
    // Neither x nor y exists; the link above them is enough to refuse the path.
    EXPECT_FALSE(NoLinkBelowStorage((storage / "AFData" / "x" / "y").string()));
    // Names that do not exist yet are not links, so a path about to be created passes.
    EXPECT_TRUE(NoLinkBelowStorage((storage / "missing" / "y").string()));
    ExpectOutsideUntouched();
    // Outside private storage a link is followed (tools read linked source trees).
    fs::create_directory_symlink(root / "outside", root / "linked");
    EXPECT_EQ(ReadFileChecked((root / "linked" / "target").string(), bytes), ReadStatus::Ok);
    EXPECT_EQ(bytes, "outside bytes");
}

// One entry for each kind of thing a read may meet; only the small regular file may give bytes.
TEST_F(StorageFiles, ReadsRefuseWhatIsNotASmallRegularFileWithoutBlocking)
{
    const fs::path fifo = storage / "fifo";
    // A plain open of a FIFO for reading waits until a writer comes, and none ever does here, so a
    // blocking read would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directories(storage / "folder");
    fs::create_symlink(root / "outside" / "target", storage / "link");
    // Reading /dev/zero never reaches an end, so following this link would not finish.
    fs::create_symlink("/dev/zero", storage / "zero");
    {
        std::ofstream big(storage / "big", std::ios::binary);
        // Seeking to the limit and writing one byte makes the size 4194304 + 1. The block around
        // it closes the file before it is read.
        big.seekp(static_cast<std::streamoff>(kStorageFileLimit));
        big.put('x'); // one byte over the limit, sparse
    }
    std::ofstream(storage / "small") << "{}";
    struct Case {
        const char* name;
        ReadStatus expected;
        const char* reason;
    };
    const Case cases[] = {
        { "fifo", ReadStatus::NotRegular, "not a regular file" },
        { "folder", ReadStatus::NotRegular, "Is a directory" },
        { "link", ReadStatus::NotRegular, "it is a link" },
        { "zero", ReadStatus::NotRegular, "it is a link" },
        { "big", ReadStatus::TooLarge, "larger than 4194304 bytes" },
        { "missing", ReadStatus::Missing, "No such file" },
        { "small", ReadStatus::Ok, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The preset text shows whether a refused read left the caller's string alone.
        std::string bytes = "unchanged", error;
        EXPECT_EQ(ReadFileChecked((storage / c.name).string(), bytes, &error), c.expected);
        if (c.expected == ReadStatus::Ok) {
            EXPECT_EQ(bytes, "{}");
        } else {
            EXPECT_EQ(bytes, "unchanged") << "nothing read";
            // The message must carry the full path as well as the reason.
            EXPECT_NE(error.find((storage / c.name).string()), std::string::npos) << error;
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
    // Appending to a FIFO or through a link is refused too, at once.
    EXPECT_EQ(OpenFileChecked(fifo.string(), O_WRONLY | O_CREAT | O_APPEND, 0644), -1);
    EXPECT_EQ(OpenFileChecked((storage / "link").string(), O_WRONLY | O_CREAT | O_APPEND, 0644), -1);
    ExpectOutsideUntouched();
}

// Makes a replacement fail for lack of space and expects the old content to survive.
TEST_F(StorageFiles, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    const fs::path file = storage / "AdsData.json";
    ASSERT_TRUE(WriteFileAtomic(file.string(), "old"));
    {
        // The injected fault lives only inside this block, so the checks after it run with normal
        // file access.
        ScopedWriteFault full(ENOSPC, "/AdsData.json");
        std::string error;
        EXPECT_FALSE(WriteFileAtomic(file.string(), "new", &error));
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    }
    EXPECT_EQ(Slurp(file), "old");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(storage))
        ++entries;
    // The single entry is the old file; a temporary left by the failed write would make it two.
    EXPECT_EQ(entries, 1u);
}

// The planted folder and link hold names a probe might use, so it has to work around them and
// clean up only what it made itself.
TEST_F(StorageFiles, TheWritableProbeTouchesNoFixedNameAndLeavesNothing)
{
    fs::create_directories(storage / ".mergefront-probe" / "inner");
    fs::create_symlink(root / "outside" / "target", storage / ".mergefront-probe.tmp");
    std::string error;
    EXPECT_TRUE(ProbeWritable(storage.string(), &error)) << error;
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(storage))
        ++entries;
    // The folder and the link from above are still there, and the probe's own file is gone.
    EXPECT_EQ(entries, 2u) << "only what was planted";
    ExpectOutsideUntouched();
    // Stays in force to the end of the test, so the second probe meets a read-only error and must
    // report the system's reason.
    ScopedWriteFault readOnly(EROFS, "/.mergefront-probe");
    EXPECT_FALSE(ProbeWritable(storage.string(), &error));
    EXPECT_NE(error.find("Read-only file system"), std::string::npos) << error;
}

// Two lock objects in one process stand for two copies of the game, so the lock has to exclude a
// second holder even within the same process.
TEST_F(StorageFiles, OneHolderOfTheFolderAtATime)
{
    StorageLock first, second;
    std::string error;
    ASSERT_EQ(first.Acquire(storage.string(), &error), StorageLock::Result::Acquired) << error;
    // Held by another is a result of its own, apart from Failed, so a caller can tell a running
    // copy from unusable storage.
    EXPECT_EQ(second.Acquire(storage.string(), &error), StorageLock::Result::HeldElsewhere);
    EXPECT_NE(error.find("another copy of the game"), std::string::npos) << error;
    first.Release();
    EXPECT_EQ(second.Acquire(storage.string(), &error), StorageLock::Result::Acquired) << error;
    second.Release();
    // A link planted at the lock's name is not opened but replaced by a lock file.
    fs::remove(storage / StorageLock::FileName);
    fs::create_symlink(root / "outside" / "target", storage / StorageLock::FileName);
    EXPECT_EQ(first.Acquire(storage.string(), &error), StorageLock::Result::Acquired) << error;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(storage / StorageLock::FileName)));
    // Shows that the file put in place of the link really locks and is not just present.
    EXPECT_EQ(second.Acquire(storage.string(), &error), StorageLock::Result::HeldElsewhere);
    ExpectOutsideUntouched();
    first.Release();
    // A folder there makes the storage unusable, with the reason.
    fs::remove(storage / StorageLock::FileName);
    fs::create_directories(storage / StorageLock::FileName);
    EXPECT_EQ(first.Acquire(storage.string(), &error), StorageLock::Result::Failed);
    EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
}

} // namespace

namespace {

// The storage hook of the browser build: every atomic write into private
// storage hands the change on; a hook that cannot keep it fails the write.
TEST_F(StorageFiles, EveryWriteIntoStorageReachesThePersistHookAndItsRefusalFailsTheWrite)
{
    // Counts hook calls, so the test can tell a write that skipped the hook from one the hook
    // accepted.
    int calls = 0;
    bool keep = true;
    // Captures locals by reference, so the hook has to be cleared before the test returns.
    SetPersistHook([&](std::string* reason) {
        ++calls;
        if (!keep)
            *reason = "the browser refused its store";
        return keep;
    });
    const std::string save = PersistentDataPath() + "/PlayerData.json";
    EXPECT_TRUE(WriteFileAtomic(save, "{}"));
    EXPECT_EQ(calls, 1);
    // Lies in the test's root beside the storage folder, not below it.
    const std::string outside = (root / "outside.json").string();
    EXPECT_TRUE(WriteFileAtomic(outside, "{}"));
    EXPECT_EQ(calls, 1) << "a file outside private storage is not the platform's concern";

    // From here the same hook refuses, with its reason in the string it is given.
    keep = false;
    std::string error;
    EXPECT_FALSE(WriteFileAtomic(save, "{\"level\":2}", &error));
    // The message joins the path and the hook's own reason, so the whole text is compared.
    EXPECT_EQ(error, "cannot keep '" + save + "': the browser refused its store");
    std::string bytes;
    // The file is replaced before the hook is asked, so a refusal makes the call return false
    // without undoing the new bytes.
    ASSERT_TRUE(ReadFile(save, bytes));
    EXPECT_EQ(bytes, "{\"level\":2}") << "the run itself goes on with the new file";
    SetPersistHook(nullptr);
    EXPECT_TRUE(WriteFileAtomic(save, "{}"));
    // Two calls came from the accepted and the refused save; with the hook cleared, the last write
    // succeeds and adds none.
    EXPECT_EQ(calls, 2);
}

} // namespace
