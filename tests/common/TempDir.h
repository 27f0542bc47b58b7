#pragma once
// A fresh directory of its own for a test, a benchmark or a fuzz run, removed
// with everything in it when the object goes. It is made under $TMPDIR (else
// /tmp), or under the parent directory given.

#include <cstdint>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir();
    explicit TempDir(const std::string& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory's canonical absolute path.
    [[nodiscard]] const std::string& Path() const { return m_path; }
    // Path() + "/" + name.
    [[nodiscard]] std::string Path(const std::string& name) const { return m_path + "/" + name; }
    [[nodiscard]] std::string operator/(const std::string& name) const { return Path(name); }

    // Writes a new file (replacing any of that name, creating missing parent
    // directories) and gives its path. A new file rather than a truncated
    // one: rewriting a truncated file makes some file systems flush it to
    // disk on close.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::string Write(const std::string& name, const std::string& text) const;

private:
    std::string m_path;
};

// The bytes of the file at path; empty when there is none.
[[nodiscard]] std::string ReadFileBytes(const std::string& path);
// The names in a folder, sorted.
[[nodiscard]] std::vector<std::string> FolderEntries(const std::string& folder);
