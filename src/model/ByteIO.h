#pragma once
// Byte sources and sinks under the archive reader and writer. A source knows its
// total size up front so that lengths read from a file can be checked against the
// bytes that remain before anything is allocated.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessely {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to n bytes into dst; returns the number read (0 only at the end).
    // Throws IoError on a read failure.
    virtual std::size_t Read(char* dst, std::size_t n) = 0;
    virtual std::uint64_t Size() const = 0;
};

// Reads from bytes the caller keeps alive.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : m_bytes(bytes) {}
    std::size_t Read(char* dst, std::size_t n) override;
    std::uint64_t Size() const override { return m_bytes.size(); }

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

// Reads a file through its descriptor, unmapped: the notebook stays in private memory.
class FileSource : public ByteSource {
public:
    FileSource() = default;
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // False with ErrorText() set when the file cannot be opened or is not a regular file.
    bool Open(const std::string& path);
    const std::string& ErrorText() const { return m_error; }
    std::size_t Read(char* dst, std::size_t n) override;
    std::uint64_t Size() const override { return m_size; }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::string m_path;
    std::string m_error;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all n bytes or throws IoError.
    virtual void Write(const char* src, std::size_t n) = 0;
};

class MemorySink : public ByteSink {
public:
    void Write(const char* src, std::size_t n) override { m_bytes.append(src, n); }
    const std::string& Bytes() const { return m_bytes; }
    std::string TakeBytes() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

// Buffers small writes; large ones go straight to the descriptor.
class FdSink : public ByteSink {
public:
    explicit FdSink(int fd) : m_fd(fd) {}
    ~FdSink() override = default;
    void Write(const char* src, std::size_t n) override;
    void Flush();

private:
    void WriteAll(const char* src, std::size_t n);
    int m_fd;
    std::vector<char> m_buffer;
};

}  // namespace tessely
