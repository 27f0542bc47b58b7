#pragma once
// Where extracted data goes: a new version of a file, or standard output. A
// file is written under a temporary name in its target's directory and put in
// place only by Commit, so an error, a cancel or a full disk never leaves a
// half-written file behind nor clobbers the one already there.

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

    // Creates the temporary file beside target (".NAME.XXXXXX", with the
    // permissions a new file gets). False with the error in GetLastError().
    [[nodiscard]] bool CreateReplacing(const std::string& target);
    // Writes to the process's standard output; Commit only flushes.
    void AttachStandardOutput();

    // Writes every byte or fails (GetLastError()).
    [[nodiscard]] bool Write(const void* data, std::size_t count);
    // Writes the pieces one after another in as few system calls as the
    // system allows, every byte or failing as Write does. Uses up pieces:
    // their contents are undefined afterwards.
    [[nodiscard]] bool WritePieces(iovec* pieces, std::size_t count);
    // Closes the file and renames it to the target (replacing what is there).
    [[nodiscard]] bool Commit();
    // Closes and removes the temporary file; nothing for standard output.
    void Abandon();

    [[nodiscard]] bool IsStandardOutput() const { return m_fd >= 0 && !m_bOwnsFd; }
    [[nodiscard]] const std::string& TemporaryPath() const { return m_tempPath; }
    [[nodiscard]] const std::string& Target() const { return m_target; }

private:
    int m_fd = -1;
    bool m_bOwnsFd = false;
    std::string m_target;
    std::string m_tempPath;
};

}  // namespace platform
