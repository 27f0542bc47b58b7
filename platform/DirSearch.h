#pragma once
// Directory search with '*' and '?' wildcards, matched by the program itself
// so that a quoted pattern behaves as an unexpanded one would. Directories are
// held open by descriptor and every name is resolved by the kernel relative to
// the directory it was found in: a path is never rebuilt from text, so the
// file opened is the file the search found, at any depth.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

enum class EEntryKind {
    File,          // a regular file (or, where links are followed, a link to one or a dangling link)
    Directory,     // a directory itself, never a link to one
    SymbolicLink,  // a link that the search does not follow
    Other          // device, FIFO, socket
};

struct DirEntry {
    std::string name;  // the entry's own name, as the directory holds it
    std::string path;  // the absolute directory of the search, '/', name: for the user to read
    EEntryKind kind = EEntryKind::File;
};

// One directory held open by descriptor.
class OpenDirectory {
public:
    // Which directory this is, to recognise it when it is reached again.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity&) const = default;
    };

    OpenDirectory() = default;
    ~OpenDirectory();
    OpenDirectory(const OpenDirectory&) = delete;
    OpenDirectory& operator=(const OpenDirectory&) = delete;
    OpenDirectory(OpenDirectory&& other) noexcept;
    OpenDirectory& operator=(OpenDirectory&& other) noexcept;

    // The directory that a path names, the path handed to the kernel as it
    // was typed (links and ".." resolved as the kernel resolves them); an
    // empty path is the current directory.
    [[nodiscard]] bool Open(const std::string& path);
    // The subdirectory `name` of parent, never through a symbolic link.
    [[nodiscard]] bool OpenChild(const OpenDirectory& parent, const std::string& name);
    // The parent ("..") of child, only while it is still the directory
    // `expected` names: a directory moved during a walk must not lead it
    // somewhere else.
    [[nodiscard]] bool OpenParent(const OpenDirectory& child, const Identity& expected);

    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    [[nodiscard]] int Descriptor() const { return m_fd; }
    [[nodiscard]] const Identity& Id() const { return m_id; }

private:
    [[nodiscard]] bool Take(int fd);  // records the identity of a newly opened descriptor
    void Close();

    int m_fd = -1;
    Identity m_id;
};

// Case-sensitive wildcard match of a whole name: '*' matches any run of
// characters (a leading dot included), '?' exactly one.
[[nodiscard]] bool MatchWildcard(std::string_view pattern, std::string_view name);

[[nodiscard]] bool HasWildcards(std::string_view pattern);

// The entries of dir whose names match namePattern, "." and ".." left out,
// sorted by name; each path is displayDir, '/', the name. With followLinks a
// symbolic link is classed by what it points to (a name the user typed);
// without, it is a SymbolicLink (an entry a search met).
[[nodiscard]] std::vector<DirEntry> FindFiles(const OpenDirectory& dir, const std::string& displayDir,
                                              std::string_view namePattern, bool followLinks);

// The search of a whole pattern: its directory part opened as typed, links
// followed only when its name part has no wildcards. A directory that cannot
// be opened matches nothing.
[[nodiscard]] std::vector<DirEntry> FindFiles(const std::string& pattern);

// The absolute path, for display, of a pattern's directory part: the current
// directory's path and the part as typed, or the path the kernel resolves
// when the part holds "." or ".." (after a link, ".." is the link target's
// parent, which no rewriting of the text can know).
[[nodiscard]] std::string DisplayDirectory(const std::string& directory);

// Splits a pattern into its directory part (empty for the current directory)
// and its name part.
void SplitPattern(const std::string& pattern, std::string* directory, std::string* name);

}  // namespace platform
