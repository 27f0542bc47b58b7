#include "tape/write/FileSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tapewrite {

namespace {

constexpr std::size_t kBufferSize = 4u << 20;

[[noreturn]] void Fail(const std::string& what, const std::string& path)
{
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

FileSink::FileSink(const std::string& path) : m_path(path), m_buffer(kBufferSize)
{
    // Truncated only when there is something to cut: ext4 writes back on
    // close a file it saw truncated to nothing and written again, which for
    // the empty temporary file a converter writes costs as much as the copy.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        Fail("cannot create", path);
    struct stat status {};
    if (::fstat(m_fd, &status) != 0 || (status.st_size > 0 && ::ftruncate(m_fd, 0) != 0))
        Fail("cannot create", path);
}

FileSink::~FileSink()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void FileSink::WriteAll(const std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("cannot write", m_path);
        }
        done += static_cast<std::size_t>(n);
    }
}

void FileSink::Flush()
{
    WriteAll(m_buffer.data(), m_used);
    m_used = 0;
}

void FileSink::Put(const std::uint8_t* data, std::size_t size)
{
    m_position += size;
    if (m_used + size > m_buffer.size()) {
        Flush();
        if (size >= m_buffer.size()) {
            WriteAll(data, size);
            return;
        }
    }
    std::memcpy(m_buffer.data() + m_used, data, size);
    m_used += size;
}

void FileSink::PutZeros(std::uint64_t size)
{
    Flush();
    m_position += size;
    if (::lseek(m_fd, static_cast<off_t>(m_position), SEEK_SET) < 0)
        Fail("cannot seek in", m_path);
}

void FileSink::PutFrom(int fd, std::int64_t offset, std::uint64_t length)
{
    Flush();
    auto from = static_cast<off_t>(offset);
    std::uint64_t left = length;
    while (left > 0) {
        const ssize_t n = ::copy_file_range(fd, &from, m_fd, nullptr, left, 0);
        if (n > 0) {
            left -= static_cast<std::uint64_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
            break;  // the kernel cannot copy between these two: read and write
        Fail("cannot write", m_path);
    }
    while (left > 0) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, m_buffer.size()));
        const ssize_t n = ::pread(fd, m_buffer.data(), piece, from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("cannot read the image to copy it into " + m_path);
        WriteAll(m_buffer.data(), static_cast<std::size_t>(n));
        from += n;
        left -= static_cast<std::uint64_t>(n);
    }
    m_position += length;
}

void FileSink::Close()
{
    if (m_fd < 0)
        return;
    Flush();
    // A trailing hole has no bytes behind it yet; the size makes it part of the file.
    if (::ftruncate(m_fd, static_cast<off_t>(m_position)) != 0)
        Fail("cannot set the size of", m_path);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        Fail("cannot close", m_path);
}

}  // namespace tapewrite
