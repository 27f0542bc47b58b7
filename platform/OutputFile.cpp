#include "platform/OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/ErrorCodes.h"
#include "platform/TemporaryFiles.h"

namespace platform {

namespace {

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Create(const std::string& target, EExisting existing)
{
    Abandon();
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (name.empty() && !(exists && S_ISDIR(st.st_mode))) {
        SetLastError(kErrorInvalidName);
        return false;
    }
    if (exists) {
        if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
            // Replacing a pipe or a device with a file would break whoever
            // reads it; whatever is written goes straight there.
            const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (fd < 0)
                return FailWithErrno(errno);
            m_fd = fd;
            m_bOwnsFd = true;
            m_target = target;
            return true;
        }
        if (S_ISDIR(st.st_mode))
            return FailWithErrno(EISDIR);
        if (!S_ISREG(st.st_mode))
            return FailWithErrno(EINVAL);
        if (existing == EExisting::Refuse) {
            SetLastError(kErrorFileExists);
            return false;
        }
    }
    // The temporary name must fit wherever the final one does.
    constexpr std::size_t kAffixes = 8;  // "." and ".XXXXXX"
    const std::size_t nameMax = static_cast<std::size_t>(NAME_MAX);
    const std::string stem = name.size() + kAffixes > nameMax ? name.substr(0, nameMax - kAffixes) : name;
    std::string pattern = dir + "." + stem + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0)
        return FailWithErrno(errno);
    // mkstemp makes the file private; the finished file gets what any new
    // file of this user gets.
    (void)::fchmod(fd, 0666 & ~CurrentUmask());
    m_fd = fd;
    m_bOwnsFd = true;
    m_bReplace = existing == EExisting::Replace;
    m_target = target;
    m_tempPath = buffer.data();
    NoteTemporaryFile(m_tempPath.c_str());
    return true;
}

void OutputFile::AttachStandardOutput()
{
    Abandon();
    m_fd = STDOUT_FILENO;
    m_bOwnsFd = false;
    m_target = "-";
}

bool OutputFile::Write(const void* data, std::size_t count)
{
    iovec piece{const_cast<void*>(data), count};
    return WritePieces(&piece, 1);
}

bool OutputFile::WritePieces(iovec* pieces, std::size_t count)
{
    for (;;) {
        // Past the pieces written whole, and empty ones.
        while (count > 0 && pieces->iov_len == 0) {
            ++pieces;
            --count;
        }
        if (count == 0)
            return true;
        if (m_fd < 0) {
            SetLastError(kErrorInvalidHandle);
            return false;
        }
        const ssize_t n = ::writev(m_fd, pieces, static_cast<int>(std::min<std::size_t>(count, IOV_MAX)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FailWithErrno(errno);
        }
        if (n == 0) {
            SetLastError(kErrorDiskFull);
            return false;
        }
        for (auto left = static_cast<std::size_t>(n); left > 0; ++pieces, --count) {
            const std::size_t taken = std::min(left, pieces->iov_len);
            pieces->iov_base = static_cast<char*>(pieces->iov_base) + taken;
            pieces->iov_len -= taken;
            left -= taken;
            if (pieces->iov_len != 0)
                break;
        }
    }
}

bool OutputFile::Commit()
{
    if (!m_bOwnsFd)
        return m_fd >= 0;
    const int fd = m_fd;
    m_fd = -1;
    m_bOwnsFd = false;
    if (m_tempPath.empty())
        return ::close(fd) == 0 || FailWithErrno(errno);
    // A full disk can show itself only when the file is closed (network
    // file systems): the rename waits for a clean close.
    const bool done = ::close(fd) == 0 && PutInPlace();
    if (!done)
        ::unlink(m_tempPath.c_str());
    ForgetTemporaryFile(m_tempPath.c_str());
    m_tempPath.clear();
    return done;
}

bool OutputFile::PutInPlace()
{
    if (m_bReplace)
        return ::rename(m_tempPath.c_str(), m_target.c_str()) == 0 || FailWithErrno(errno);
    // Not over a file that appeared since Create looked.
    if (::renameat2(AT_FDCWD, m_tempPath.c_str(), AT_FDCWD, m_target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return errno == EEXIST ? (SetLastError(kErrorFileExists), false) : FailWithErrno(errno);
    // A file system without that rename: a new link fails where a name is.
    if (::link(m_tempPath.c_str(), m_target.c_str()) != 0)
        return errno == EEXIST ? (SetLastError(kErrorFileExists), false) : FailWithErrno(errno);
    ::unlink(m_tempPath.c_str());
    return true;
}

bool OutputFile::FailWithErrno(int err)
{
    // The system's own words: an output's failures are about the user's
    // files, not the tape.
    SetLastError(kErrnoBase + static_cast<ErrorCode>(err));
    return false;
}

void OutputFile::Abandon()
{
    if (m_bOwnsFd && m_fd >= 0)
        ::close(m_fd);
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        ForgetTemporaryFile(m_tempPath.c_str());
    }
    m_fd = -1;
    m_bOwnsFd = false;
    m_tempPath.clear();
}

}  // namespace platform
