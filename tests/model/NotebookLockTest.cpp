/*
 * Checks the notebook write lock through its public calls. Acquire takes a wait and returns
 * kTaken, kBusy or kFailed, filling an error string; Held reports ownership; Release and
 * destruction let the lock go; LockFileOf maps a notebook path to its lock file. The fixture
 * builds the notebook path inside a fresh temporary folder for each test, so tests never meet each
 * other's locks. Contention is shown between lock objects in one process and between this process
 * and a forked child.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "model/ByteIO.h"
#include "model/FileUtil.h"
#include "model/NotebookLock.h"
#include "support/TempDir.h"

using namespace tessely;
using namespace std::chrono_literals;
using Result = NotebookLock::Result;

namespace {

class NotebookLockTest : public ::testing::Test {
protected:
    // The error text is dropped here; tests that check the message call Acquire themselves. With
    // the default zero wait, a held lock must answer kBusy at once.
    Result TryLock(NotebookLock& lock, std::chrono::milliseconds wait = 0ms) {
        std::string error;
        return lock.Acquire(m_book, wait, error);
    }
    // An ASSERT inside a void helper returns only from the helper, so a failed save is reported
    // but the calling test carries on.
    void Save(const std::string& bytes) {
        std::string error;
        ASSERT_TRUE(AtomicWriteFile(
            m_book, [&](ByteSink& sink) { sink.Write(bytes.data(), bytes.size()); }, error))
            << error;
    }
    test::TempDir m_dir;
    // Members are built in declaration order, so m_dir exists before File is called on it;
    // swapping the two fields would use an unbuilt TempDir.
    std::string m_book = m_dir.File("book.tsl");
};

}  // namespace

TEST_F(NotebookLockTest, OneWriterAtATime) {
    NotebookLock first, second;
    ASSERT_EQ(TryLock(first), Result::kTaken);
    std::string error;
    EXPECT_EQ(second.Acquire(m_book, 0ms, error), Result::kBusy);
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    EXPECT_FALSE(second.Held());

    // Moving hands the held lock to moved and leaves first empty, so first can take the lock again
    // once it is free.
    NotebookLock moved = std::move(first);
    EXPECT_EQ(TryLock(second), Result::kBusy) << "a moved lock is still held";
    moved.Release();
    EXPECT_EQ(TryLock(second), Result::kTaken);
    { NotebookLock scoped = std::move(second); }
    EXPECT_EQ(TryLock(first), Result::kTaken) << "a destroyed lock is released";
}

// Saves rename a new file over the notebook: the lock must not go with the old inode.
TEST_F(NotebookLockTest, HeldAcrossSaves) {
    Save("old");
    NotebookLock holder, other;
    ASSERT_EQ(TryLock(holder), Result::kTaken);
    Save("new");
    Save("newer");
    EXPECT_EQ(TryLock(other), Result::kBusy);
    // The lock file is a file apart from the notebook, and it is still there after two saves have
    // replaced the notebook.
    EXPECT_TRUE(std::filesystem::exists(NotebookLock::LockFileOf(m_book)));
}

// A link to the notebook, a folder link or a detour through ".." leads to the same lock.
TEST_F(NotebookLockTest, EveryPathToOneNotebookFindsTheSameLock) {
    Save("book");
    std::filesystem::create_directory(m_dir.File("sub"));
    std::filesystem::create_symlink(m_book, m_dir.File("link.tsl"));
    std::filesystem::create_directory_symlink(m_dir.Path(), m_dir.File("sub/up"));
    NotebookLock holder;
    ASSERT_EQ(TryLock(holder), Result::kTaken);
    // The four paths reach book.tsl through a file symlink, a ".." step, a folder symlink that
    // points back at the temporary folder, and a "." step. Each must map to the same lock file and
    // find it busy.
    for (const std::string& other : {m_dir.File("link.tsl"), m_dir.File("sub/../book.tsl"),
                                     m_dir.File("sub/up/book.tsl"), m_dir.File("./book.tsl")}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(NotebookLock::LockFileOf(other), NotebookLock::LockFileOf(m_book));
        NotebookLock second;
        std::string error;
        EXPECT_EQ(second.Acquire(other, 0ms, error), Result::kBusy);
    }
    // A notebook not made yet has its lock beside where it will be.
    EXPECT_EQ(NotebookLock::LockFileOf(m_dir.File("sub/../new.tsl")),
              NotebookLock::LockFileOf(m_dir.File("new.tsl")));
}

TEST_F(NotebookLockTest, WaitsABoundedTime) {
    NotebookLock holder, waiter;
    ASSERT_EQ(TryLock(holder), Result::kTaken);
    auto start = std::chrono::steady_clock::now();
    // A 300 ms wait on a held lock must last at least that long. The 5 s bound leaves room for a
    // slow machine while still catching a wait that runs far past its limit.
    EXPECT_EQ(TryLock(waiter, 300ms), Result::kBusy);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 5s);

    // A holder that lets go within the wait lets the waiter in.
    std::thread release([&] {
        std::this_thread::sleep_for(200ms);
        holder.Release();
    });
    EXPECT_EQ(TryLock(waiter, 10s), Result::kTaken);
    // The thread captures holder by reference, so it is joined before holder goes out of scope.
    release.join();
}

// A writer that dies leaves its lock file behind, but not its lock.
TEST_F(NotebookLockTest, DeadHolderLeavesNoLock) {
    // The pipe lets the parent block until the child holds the lock, so the kBusy check cannot run
    // before the child's Acquire.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NotebookLock lock;
        std::string error;
        // _exit leaves the forked copy of the test process without running gtest teardown or
        // static destructors.
        if (lock.Acquire(m_book, 0ms, error) != Result::kTaken) ::_exit(1);
        char c = 'x';
        if (::write(ready[1], &c, 1) != 1) ::_exit(1);
        // The child keeps the lock until SIGKILL, so it never releases it itself; only its death
        // can free the lock.
        for (;;) ::pause();
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    NotebookLock lock;
    EXPECT_EQ(TryLock(lock), Result::kBusy);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(TryLock(lock), Result::kTaken);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(NotebookLockTest, NoFolderIsAFailureNotAWait) {
    NotebookLock lock;
    std::string error;
    // Without the folder no lock file can be made, so even a 10 s wait must end at once with
    // kFailed instead of retrying until the deadline.
    EXPECT_EQ(lock.Acquire(m_dir.File("missing/book.tsl"), 10s, error), Result::kFailed);
    EXPECT_NE(error.find("lock file"), std::string::npos) << error;
}
