// The lock of a read–modify–write (FileLock): a second program waits for the first, and
// then holds the file the first one saved (a new file renamed over the old one), so that
// its edit lands on the first one's; a lock held past the wait gives up with "文件正被另一个
// 程序修改"; a name without a regular file has nothing to lock. And File > Save of the window
// waits for the lock the same way.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

#include "AtomicFile.h"
#include "CVardexDoc.h"
#include "FileLock.h"
#include "ProfileBuilder.h"
#include "TempDir.h"

using namespace vardex;
using namespace std::chrono_literals;

namespace {

std::vector<std::uint8_t> text(const std::string& s) {
    return {s.begin(), s.end()};
}

ino_t inodeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

TEST(FileLock, TheSecondWaitsAndThenHoldsTheFileTheFirstSaved) {
    TempDir dir;
    const std::string path = dir.file("test.CS");
    TempDir::write(path, text("first"));
    std::atomic<bool> firstHolds{false}, firstDone{false}, secondHolds{false};
    std::string secondSaw;
    std::thread first([&] {
        FileLock lock(path);
        ASSERT_EQ(lock.state(), FileLock::State::Held);
        firstHolds = true;
        std::this_thread::sleep_for(200ms); // the second one comes meanwhile
        EXPECT_FALSE(secondHolds);
        const std::vector<std::uint8_t> saved = text("saved by the first");
        EXPECT_TRUE(writeFileAtomically(path, saved.data(), saved.size()));
        firstDone = true;
    });
    while (!firstHolds)
        std::this_thread::yield();
    {
        FileLock lock(path);
        secondHolds = true;
        EXPECT_EQ(lock.state(), FileLock::State::Held);
        EXPECT_TRUE(firstDone);
        const std::vector<std::uint8_t> seen = TempDir::read(path);
        secondSaw.assign(seen.begin(), seen.end());
        // The lock is on the file now at the path, not on the one the first replaced.
        FileLock third(path, 0ms);
        EXPECT_EQ(third.state(), FileLock::State::TimedOut);
    }
    first.join();
    EXPECT_EQ(secondSaw, "saved by the first");
    EXPECT_EQ(FileLock(path, 0ms).state(), FileLock::State::Held) << "let go at the end";
}

TEST(FileLock, ALockHeldPastTheWaitIsReportedAsLocked) {
    TempDir dir;
    const std::string path = dir.file("test.CS");
    TempDir::write(path, text("kept"));
    FileLock holder(path);
    ASSERT_EQ(holder.state(), FileLock::State::Held);
    FileLock late(path, 100ms);
    EXPECT_FALSE(late.ok());
    const WriteResult r = late.result();
    EXPECT_EQ(r.kind, WriteFailure::Locked);
    EXPECT_EQ(r.message, "文件正被另一个程序修改: " + path);
}

TEST(FileLock, ANameWithoutARegularFileHasNothingToLock) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("nowhere", dir.file("dangling"));
    for (const std::string& path : {dir.file("missing"), dir.file("fifo"), dir.file("dangling"),
                                    dir.path(), std::string("/dev/null"), std::string("-")}) {
        FileLock lock(path, 0ms);
        EXPECT_EQ(lock.state(), FileLock::State::NothingToLock) << path;
        EXPECT_TRUE(lock.ok());
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo")));
}

// The window's save takes the same lock: while another program edits the file the save
// waits, and gives up past the wait with the file untouched and the test still modified.
TEST(FileLock, TheWindowsSaveWaitsForTheLockOrGivesUp) {
    TempDir dir;
    const std::string path = dir.file("test.CS");
    ASSERT_TRUE(writeProfile(fixtures::profileWithVelocities({4, 4, 4}), path));
    CVardexDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path).loaded);
    doc.setPointValue(1, PointField::SoundTime, 80.0f);
    ASSERT_TRUE(doc.isModified());
    const std::vector<std::uint8_t> before = TempDir::read(path);
    const ino_t inode = inodeOf(path);

    ::setenv("VARDEX_LOCK_WAIT", "0.2", 1);
    WriteResult saved;
    {
        FileLock other(path);
        saved = doc.saveProfile();
        EXPECT_FALSE(saved.ok());
    }
    EXPECT_EQ(saved.kind, WriteFailure::Locked);
    EXPECT_NE(saved.message.find("文件正被另一个程序修改"), std::string::npos) << saved.message;
    EXPECT_EQ(TempDir::read(path), before);
    EXPECT_EQ(inodeOf(path), inode);
    EXPECT_TRUE(doc.isModified());

    ::setenv("VARDEX_LOCK_WAIT", "10", 1);
    std::thread other([&] {
        FileLock lock(path);
        std::this_thread::sleep_for(300ms);
    });
    std::this_thread::sleep_for(50ms);
    saved = doc.saveProfile();
    EXPECT_TRUE(saved.ok()) << saved.message; // after the other one let go
    other.join();
    ::unsetenv("VARDEX_LOCK_WAIT");
    CProfile back;
    ASSERT_TRUE(readProfile(back, path).loaded);
    EXPECT_FLOAT_EQ(back.points()[1].soundTime, 80.0f);
}
