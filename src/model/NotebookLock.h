#pragma once
// Keeps writers of one notebook from overwriting each other's changes. Saves replace the
// notebook by renaming a new file over it, so a lock on the notebook's own inode would be
// lost at the first save; the lock lives on a separate file beside it ("NAME.tsl.lock"),
// which is never deleted, since another process may hold or be waiting for it.
// The lock is advisory (flock): every Tessely program that writes a notebook takes it.

#include <chrono>
#include <string>

namespace tessely {

class NotebookLock {
public:
    enum class Result { kTaken, kBusy, kFailed };

    NotebookLock() = default;
    ~NotebookLock() { Release(); }
    NotebookLock(NotebookLock&& other) noexcept;
    NotebookLock& operator=(NotebookLock&& other) noexcept;
    NotebookLock(const NotebookLock&) = delete;
    NotebookLock& operator=(const NotebookLock&) = delete;

    // Takes the lock of the notebook at path, waiting up to wait while another holds it.
    // kBusy when it is still held then, kFailed when the lock file cannot be made; both
    // set error. A lock already held by this object is released first.
    Result Acquire(const std::string& path, std::chrono::milliseconds wait, std::string& error);
    void Release();
    bool Held() const { return m_fd >= 0; }
    // The notebook whose lock is held, empty when none is.
    const std::string& NotebookPath() const { return m_path; }

    // "NAME.tsl.lock" beside the file the notebook's path leads to, through symbolic links
    // and relative folders, so that every path to one notebook finds the same lock.
    static std::string LockFileOf(const std::string& notebookPath);

private:
    int m_fd = -1;
    std::string m_path;
};

}  // namespace tessely
