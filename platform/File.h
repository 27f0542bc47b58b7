#pragma once
// A file held open for exclusive use, with the read, write, seek and truncate
// operations the tools rely on. Every failing call leaves its error code in
// platform::GetLastError().

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class Access { Read, ReadWrite };

// The directory descriptor that stands for the current directory (AT_FDCWD).
inline constexpr int kCurrentDirectory = -100;

enum class SeekMethod { Begin = 0, Current = 1, End = 2 };

class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    // Opens an existing regular file and takes an exclusive lock on it, so that
    // no other holder (browser or fixer) can use it meanwhile. A file locked by
    // someone else gives kErrorSharingViolation. Write access to a file without
    // any write permission bit is refused with kErrorAccessDenied even for root,
    // as a read-only attribute would refuse it.
    [[nodiscard]] bool OpenExclusive(const std::string& path, Access access);
    // The same for the entry `name` of the directory open as dirFd, the name
    // resolved by the kernel relative to it. Without followLink an entry that
    // is a symbolic link is refused rather than followed.
    [[nodiscard]] bool OpenExclusiveAt(int dirFd, const std::string& name, Access access, bool followLink);

    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    [[nodiscard]] Access GetAccess() const { return m_access; }
    void Close();

    // Reads up to count bytes at the current position; *got receives the number
    // read, 0 at or beyond the end of the file.
    [[nodiscard]] bool Read(void* buffer, std::size_t count, std::size_t* got);
    // Reads at an absolute offset without moving the current position.
    [[nodiscard]] bool ReadAt(std::int64_t offset, void* buffer, std::size_t count, std::size_t* got);
    [[nodiscard]] bool Write(const void* buffer, std::size_t count, std::size_t* written);

    // Moves the current position; a position beyond the end is allowed.
    // Gives the new position, or -1 on failure.
    [[nodiscard]] std::int64_t Seek(std::int64_t distance, SeekMethod method);
    // Ends the file at the current position.
    [[nodiscard]] bool SetEndOfFile();
    // The size of the file, or -1 on failure.
    [[nodiscard]] std::int64_t Size() const;
    // What changes when anyone writes the file: its size and modification
    // time. Two equal stamps mean no write came between them as far as the
    // file system can tell. An empty stamp on failure.
    struct Stamp {
        std::int64_t size = -1;
        std::int64_t modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    [[nodiscard]] Stamp ChangeStamp() const;

    [[nodiscard]] int Descriptor() const { return m_fd; }

    // True when path names this open file however it is spelled: the same
    // device and inode, through links of either kind. False when path names
    // nothing or another file.
    [[nodiscard]] bool IsNamedBy(const std::string& path) const;

private:
    int m_fd = -1;
    Access m_access = Access::Read;
};

}  // namespace platform
