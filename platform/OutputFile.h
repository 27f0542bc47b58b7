#pragma once
// Where extracted data goes: a new version of a file, a pipe or device, or
// standard output. A file is written under a temporary name in its target's
// directory and put in place only by Commit, so an error, a cancel or a full
// disk never leaves a half-written file behind nor clobbers the one already
// there. Errors carry the system's own reason ("Is a directory",
// "Read-only file system").

#include <sys/uio.h>

#include <cstddef>
#include <string>

namespace platform {

class OutputFile {
public:
    OutputFile() = default;
    // Removes the temporary file unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // What an output does about a file already at its name.
    enum class EExisting { Replace, Refuse };

    // Opens target for writing. A regular file, new or (with Replace) one
    // that exists, is written under a temporary name beside it (".NAME.XXXXXX"
    // shortened so that it fits wherever NAME does, with the permissions a
    // new file gets) and put in place by Commit; with Refuse a file at the
    // name, also one that appears meanwhile, gives kErrorFileExists and is
    // left alone. A pipe or a character device (a terminal, /dev/null) is
    // written to directly, never replaced. False with the error in
    // GetLastError().
    [[nodiscard]] bool Create(const std::string& target, EExisting existing);
    [[nodiscard]] bool CreateReplacing(const std::string& target) { return Create(target, EExisting::Replace); }
    // Writes to the process's standard output; Commit only flushes.
    void AttachStandardOutput();

    // Writes every byte or fails (GetLastError()).
    [[nodiscard]] bool Write(const void* data, std::size_t count);
    // Writes the pieces one after another in as few system calls as the
    // system allows, every byte or failing as Write does. Uses up pieces:
    // their contents are undefined afterwards.
    [[nodiscard]] bool WritePieces(iovec* pieces, std::size_t count);
    // Closes the file and renames it to the target (replacing what is there
    // only when Create was told to); closes a pipe or device.
    [[nodiscard]] bool Commit();
    // Closes and removes the temporary file; nothing for standard output.
    void Abandon();

    [[nodiscard]] bool IsStandardOutput() const { return m_fd >= 0 && !m_bOwnsFd; }
    [[nodiscard]] const std::string& TemporaryPath() const { return m_tempPath; }
    [[nodiscard]] const std::string& Target() const { return m_target; }

private:
    // Renames the finished temporary file to the target, as Create was told.
    [[nodiscard]] bool PutInPlace();
    // Sets the error of errno err in the system's words; gives false.
    static bool FailWithErrno(int err);

    int m_fd = -1;
    bool m_bOwnsFd = false;
    bool m_bReplace = true;
    std::string m_target;
    std::string m_tempPath;
};

}  // namespace platform
