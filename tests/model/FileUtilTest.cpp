/*
 * Exercises AtomicWriteFile, FileSource and ReadWholeFile against the real filesystem, with a
 * fresh TempDir for each case. Every AtomicWriteFile test saves text through WriteText and then
 * checks what the save left on disk: the bytes at the real target, its mode and owner, the entries
 * around it, or the error text and untouched file when the save is refused. Table-driven tests
 * wrap each row in SCOPED_TRACE and their own TempDir, so one row's leftovers cannot affect the
 * next. ScopedUmask sets the process umask for one case and restores it when the case ends.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "model/ByteIO.h"
#include "model/FileUtil.h"
#include "support/TempDir.h"

using namespace tessely;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

// The callback writes the whole string into the sink in one call. The mode is the permission asked
// for a new file; the default 0666 leaves the umask to decide.
bool WriteText(const std::string& path, const std::string& text, std::string& error,
               unsigned mode = 0666) {
    return AtomicWriteFile(
        path, [&](ByteSink& sink) { sink.Write(text.data(), text.size()); }, error, mode);
}

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    // EXPECT rather than ASSERT so the helper can still return a value; on failure st stays zeroed
    // and the mode reads as 0.
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so a
    // regular file with st_mode 0100644 gives 0644.
    return st.st_mode & 07777;
}

std::size_t EntriesIn(const std::string& folder) {
    // directory_iterator skips "." and "..", so this is the count of real entries, links included,
    // used to prove a save left no temporary file behind.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

class ScopedUmask {
public:
    // umask returns the previous mask, which is kept so the destructor can restore it; the mask is
    // process-wide, not per thread.
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

}  // namespace

TEST(AtomicWriteFile, WritesThroughSymbolicLinks) {
    struct Case {
        const char* what;
        // Makes the link at link pointing (perhaps by way of others) at target.
        void (*make)(const std::string& link, const std::string& target);
        bool targetExists;
    } cases[] = {
        {"absolute link",
         [](const std::string& l, const std::string& t) { fs::create_symlink(t, l); }, true},
        {"relative link",
         [](const std::string& l, const std::string& t) {
             // The link holds a path relative to its own folder, here "../real/book.tsl", so it
             // only resolves when read from the links folder.
             fs::create_symlink(fs::relative(t, fs::path(l).parent_path()), l);
         },
         true},
        {"chain of two links",
         [](const std::string& l, const std::string& t) {
             fs::create_symlink(t, l + ".mid");
             // The outer link names "book.tsl.mid" relative to its folder, and that link holds the
             // absolute target, so the write must follow two hops.
             fs::create_symlink(fs::path(l).filename().string() + ".mid", l);
         },
         true},
        {"link to a notebook not yet made",
         [](const std::string& l, const std::string& t) { fs::create_symlink(t, l); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory(dir.File("links"));
        fs::create_directory(dir.File("real"));
        const std::string target = dir.File("real/book.tsl");
        const std::string link = dir.File("links/book.tsl");
        if (c.targetExists) WriteFileBytes(target, "old");
        c.make(link, target);
        // Counted after the links are made, so the chain's ".mid" link is part of the expected
        // total.
        const std::size_t linksBefore = EntriesIn(dir.File("links"));

        std::string error;
        ASSERT_TRUE(WriteText(link, "new", error)) << error;
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(ReadFileBytes(target), "new");
        // Nothing left beside the link or the target.
        EXPECT_EQ(EntriesIn(dir.File("links")), linksBefore);
        // Only the target may remain in real/, where the replacement is written.
        EXPECT_EQ(EntriesIn(dir.File("real")), 1u);
    }
}

// a.tsl and b.tsl point at each other, so resolving either never ends; the save must fail with a
// message about symbolic links and leave a.tsl a link.
TEST(AtomicWriteFile, LinkLoopIsAnError) {
    TempDir dir;
    fs::create_symlink("b.tsl", dir.File("a.tsl"));
    fs::create_symlink("a.tsl", dir.File("b.tsl"));
    std::string error;
    EXPECT_FALSE(WriteText(dir.File("a.tsl"), "x", error));
    EXPECT_NE(error.find("symbolic links"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(dir.File("a.tsl")));
}

// A new file gets the requested mode less the umask, e.g. 0666 & ~022 = 0644 and 0666 & ~077 =
// 0600; an existing file keeps its mode whatever the umask or request.
TEST(AtomicWriteFile, NewFilesFollowTheUmaskAndOldOnesKeepTheirMode) {
    struct Case {
        const char* what;
        mode_t umask;
        unsigned requested;
        int existingMode;  // -1: no file yet
        unsigned expected;
    } cases[] = {
        {"usual umask", 022, 0666, -1, 0644},
        {"private umask", 077, 0666, -1, 0600},
        {"group-writable umask", 002, 0666, -1, 0664},
        {"private file under an open umask", 0, 0600, -1, 0600},
        {"existing file keeps its mode", 077, 0666, 0664, 0664},
        {"existing private file stays private", 0, 0666, 0600, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File("book.tsl");
        // chmod sets the existing file's mode exactly, since chmod ignores the umask.
        if (c.existingMode >= 0) {
            WriteFileBytes(path, "old");
            ::chmod(path.c_str(), static_cast<mode_t>(c.existingMode));
        }
        // Set after the old file is prepared, so the mask only affects the save itself.
        ScopedUmask mask(c.umask);
        std::string error;
        ASSERT_TRUE(WriteText(path, "new", error, c.requested)) << error;
        EXPECT_EQ(ModeOf(path), c.expected);
    }
}

TEST(AtomicWriteFile, ASaveKeepsTheFilesOwner) {
    // Giving a file to another user needs root, so the case is skipped otherwise.
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    TempDir dir;
    const std::string path = dir.File("shared.tsl");
    WriteFileBytes(path, "old");
    ASSERT_EQ(::chown(path.c_str(), 4321, 8765), 0);
    std::string error;
    ASSERT_TRUE(WriteText(path, "new", error, 0666)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
    EXPECT_EQ(ReadFileBytes(path), "new");
}

// A stale temporary is removed only when its name is this notebook's name plus ".tmp-" and six
// letters or digits, it is a regular file, and no one holds a lock on it.
TEST(AtomicWriteFile, RemovesOnlyItsOwnStaleTemporaryFiles) {
    TempDir dir;
    const std::string book = dir.File("book.tsl");
    WriteFileBytes(book, "old");
    WriteFileBytes(dir.File("outside"), "keep me");
    struct Entry {
        const char* name;
        bool removed;
    } entries[] = {
        {"book.tsl.tmp-a1B2c3", true},   {"book.tsl.tmp-ZZZZZZ", true},
        {"book.tsl.tmp-abc12", false},                                    // not six letters
        {"book.tsl.tmp-abc1234", false},                                  // not six letters
        {"book.tsl.tmp-ab.c12", false},                                   // not letters or digits
        {"other.tsl.tmp-a1B2c3", false},                                  // another notebook's
        {"xbook.tsl.tmp-a1B2c3", false},                                  // another notebook's
        {"book.tsl.bak", false},         {"book.tsl.tmp-link01", false},  // a link, never followed
        {"book.tsl.tmp-fifo01", false},                                   // not a regular file
        {"book.tsl.tmp-inuse1", false},  // another program is saving
    };
    for (const auto& e : entries) {
        std::string name = e.name;
        // The link points at "outside", whose content is checked afterwards to show the link was
        // not followed.
        if (name.ends_with("link01")) {
            fs::create_symlink(dir.File("outside"), dir.File(name));
        } else if (name.ends_with("fifo01")) {
            ASSERT_EQ(::mkfifo(dir.File(name).c_str(), 0600), 0);
        } else {
            WriteFileBytes(dir.File(name), "left over");
        }
    }
    // Holding an exclusive flock stands for another program's save in progress; flock works on a
    // read-only descriptor.
    int inUse = ::open(dir.File("book.tsl.tmp-inuse1").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(inUse, 0);
    ASSERT_EQ(::flock(inUse, LOCK_EX), 0);

    std::string error;
    ASSERT_TRUE(WriteText(book, "new", error)) << error;
    ::close(inUse);
    EXPECT_EQ(ReadFileBytes(book), "new");
    for (const auto& e : entries) {
        // symlink_status looks at the entry itself, so a kept link counts as existing whatever it
        // points at.
        EXPECT_EQ(fs::exists(fs::symlink_status(dir.File(e.name))), !e.removed) << e.name;
    }
    EXPECT_EQ(ReadFileBytes(dir.File("outside")), "keep me");
}

// A FIFO at the save path must be refused by type, stay a FIFO, and have no temporary file left
// beside it.
TEST(AtomicWriteFile, RefusesToReplaceASpecialFile) {
    TempDir dir;
    const std::string fifo = dir.File("book.tsl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(WriteText(fifo, "new", error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// Opening a FIFO for reading can block until a writer appears. If Open or ReadWholeFile waited,
// the writer thread would release them only after three seconds and the two-second bound would
// fail.
TEST(FileSource, RefusesSpecialFilesWithoutWaiting) {
    TempDir dir;
    const std::string fifo = dir.File("pipe.tsl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Should Open wait for a writer, this one comes after a while and the time shows it.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        // Opened read-write so this open does not itself wait for a reader.
        int fd = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    });
    struct Case {
        std::string path;
        std::string kind;
    } cases[] = {
        {fifo, "a pipe"},
        {"/dev/null", "a device"},
        {dir.Path(), "a folder"},
    };
    const auto start = std::chrono::steady_clock::now();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        FileSource source;
        EXPECT_FALSE(source.Open(c.path));
        // The message is exactly "not a regular file but " followed by the kind.
        EXPECT_EQ(source.ErrorText(), "not a regular file but " + c.kind);
        std::vector<char> data;
        std::string error;
        EXPECT_FALSE(ReadWholeFile(c.path, data, error));
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Joined after the timing check, so the writer's sleep does not count against the bound.
    writer.join();
}
