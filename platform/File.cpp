/*
 * Owns one POSIX descriptor as a move-only handle to a regular file. The file is opened and
 * exclusively locked through openat, fstat and a non-blocking flock, then read, written,
 * positioned and truncated with direct system calls. Failing paths record their reason with
 * SetLastError or SetLastErrorFromErrno before returning false or -1. Only a successful open
 * resets the last error to success. m_fd is -1 whenever nothing is open, and Close, the destructor
 * and move assignment rely on that so a descriptor is closed once.
 */
#include "platform/File.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ErrorCodes.h"

namespace platform {

// kCurrentDirectory is declared as a literal and passed straight to openat by callers, so the
// build fails if it ever differs from AT_FDCWD.
static_assert(kCurrentDirectory == AT_FDCWD);

File::~File() { Close(); }

// The moved-from object gets -1, so its destructor closes nothing and the descriptor keeps a
// single owner.
File::File(File&& other) noexcept : m_fd(other.m_fd), m_access(other.m_access) { other.m_fd = -1; }

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        // Closing first keeps the old descriptor from leaking. The self check stops a self-move
        // from closing the descriptor it would then keep.
        Close();
        m_fd = other.m_fd;
        m_access = other.m_access;
        other.m_fd = -1;
    }
    return *this;
}

bool File::OpenExclusive(const std::string& path, Access access)
{
    return OpenExclusiveAt(AT_FDCWD, path, access, true);
}

bool File::OpenExclusiveAt(int dirFd, const std::string& name, Access access, bool followLink)
{
    // Any descriptor held before is closed, and its lock released, even when the new open then
    // fails.
    Close();
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below anyway.
    const int flags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                      (followLink ? 0 : O_NOFOLLOW);
    int fd = ::openat(dirFd, name.c_str(), flags);
    if (fd < 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        SetLastErrorFromErrno(errno);
        ::close(fd);
        return false;
    }
    // Directories, devices and FIFOs are refused for either access. A mode with no write bit, such
    // as 0444, refuses ReadWrite even though openat itself succeeded.
    if (!S_ISREG(st.st_mode) || (access == Access::ReadWrite && (st.st_mode & 0222) == 0)) {
        ::close(fd);
        SetLastError(kErrorAccessDenied);
        return false;
    }
    // LOCK_NB makes a lock held through another open of the file fail at once rather than block
    // the caller.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        SetLastErrorFromErrno(errno);
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The descriptor is stored only once the lock is held. Each failure path above closes fd
    // itself, so a failed open leaves m_fd at -1.
    m_fd = fd;
    m_access = access;
    SetLastError(kErrorSuccess);
    return true;
}

void File::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);  // closing the descriptor also releases the lock
        m_fd = -1;
    }
}

bool File::Read(void* buffer, std::size_t count, std::size_t* got)
{
    *got = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    // Retries after EINTR and short reads until count bytes arrive or read returns 0 at end of
    // file. Asking 100 bytes of a file with 60 left gives true with *got 60.
    while (*got < count) {
        ssize_t n = ::read(m_fd, out + *got, count - *got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetLastErrorFromErrno(errno);
            return false;
        }
        if (n == 0)
            break;
        *got += static_cast<std::size_t>(n);
    }
    return true;
}

bool File::ReadAt(std::int64_t offset, void* buffer, std::size_t count, std::size_t* got)
{
    *got = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (*got < count) {
        // The offset advances by what is already in the buffer, so a short pread resumes where it
        // stopped without moving the descriptor's position.
        ssize_t n = ::pread(m_fd, out + *got, count - *got, static_cast<off_t>(offset + static_cast<std::int64_t>(*got)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetLastErrorFromErrno(errno);
            return false;
        }
        if (n == 0)
            break;
        *got += static_cast<std::size_t>(n);
    }
    return true;
}

bool File::Write(const void* buffer, std::size_t count, std::size_t* written)
{
    *written = 0;
    const auto* in = static_cast<const unsigned char*>(buffer);
    // A short write is continued from where it stopped. *written holds the bytes already written
    // even when a later call fails.
    while (*written < count) {
        ssize_t n = ::write(m_fd, in + *written, count - *written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetLastErrorFromErrno(errno);
            return false;
        }
        *written += static_cast<std::size_t>(n);
    }
    return true;
}

std::int64_t File::Seek(std::int64_t distance, SeekMethod method)
{
    const int whence = method == SeekMethod::Begin ? SEEK_SET : method == SeekMethod::Current ? SEEK_CUR : SEEK_END;
    off_t pos = ::lseek(m_fd, static_cast<off_t>(distance), whence);
    if (pos < 0) {
        // lseek gives EINVAL when the result would be negative, as with -1 from Begin; that case
        // is reported as kErrorNegativeSeek.
        SetLastError(errno == EINVAL ? kErrorNegativeSeek : MapErrno(errno));
        return -1;
    }
    return pos;
}

bool File::SetEndOfFile()
{
    // The current position becomes the new length. A position past the end extends the file; one
    // before it cuts off the rest.
    off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0 || ::ftruncate(m_fd, pos) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

std::int64_t File::Size() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        SetLastErrorFromErrno(errno);
        return -1;
    }
    return st.st_size;
}

File::Stamp File::ChangeStamp() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        SetLastErrorFromErrno(errno);
        return {};
    }
    // Seconds and nanoseconds fold into one count so operator== compares the full modification
    // time. A failure yields the default stamp with size -1.
    return {st.st_size, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool File::IsNamedBy(const std::string& path) const
{
    struct stat open {};
    struct stat named {};
    // Device and inode are compared, so hard links, symbolic links (stat follows them) and other
    // spellings of the same file all match.
    return m_fd >= 0 && ::fstat(m_fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace platform
