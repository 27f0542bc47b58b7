/*
 * Does the name matching, the descriptor-held directories and the listing behind the walk.
 * OpenDirectory records each descriptor's device and inode when it is opened, so that OpenParent
 * can check that ".." still leads to the directory it came from. FindFiles reads the entries of an
 * already open directory and classes each by fstatat relative to that descriptor, so no path text
 * is ever rebuilt to reach a file. DisplayDirectory only builds text for the user and opens
 * nothing.
 */
#include "platform/DirSearch.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/ErrorCodes.h"

namespace platform {

// Example: "*.aws" against "a.b.aws" first matches '.' at position 1, fails on 'b', then restarts
// from the '*' with one more name character absorbed each time, until the '.' at position 3
// matches and the rest follows.
bool MatchWildcard(std::string_view pattern, std::string_view name)
{
    // Iterative match with one backtrack point for the last '*'.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest, so "a*" matches "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool HasWildcards(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

void SplitPattern(const std::string& pattern, std::string* directory, std::string* name)
{
    const auto slash = pattern.rfind('/');
    if (slash == std::string::npos) {
        directory->clear();
        *name = pattern;
    } else {
        *directory = pattern.substr(0, slash + 1);
        *name = pattern.substr(slash + 1);
    }
}

OpenDirectory::~OpenDirectory() { Close(); }

OpenDirectory::OpenDirectory(OpenDirectory&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_id(other.m_id)
{
}

OpenDirectory& OpenDirectory::operator=(OpenDirectory&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_id = other.m_id;
    }
    return *this;
}

void OpenDirectory::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// The old descriptor is closed only after the new one is known good, so a failed open leaves this
// object as it was.
bool OpenDirectory::Take(int fd)
{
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
    Close();
    m_fd = fd;
    m_id = {st.st_dev, st.st_ino};
    return true;
}

namespace {
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
}  // namespace

bool OpenDirectory::Open(const std::string& path)
{
    return Take(::open(path.empty() ? "." : path.c_str(), kDirectoryFlags));
}

bool OpenDirectory::OpenChild(const OpenDirectory& parent, const std::string& name)
{
    // O_NOFOLLOW makes a link swapped in after the search fail instead of being entered.
    return Take(::openat(parent.m_fd, name.c_str(), kDirectoryFlags | O_NOFOLLOW));
}

bool OpenDirectory::OpenParent(const OpenDirectory& child, const Identity& expected)
{
    OpenDirectory parent;
    // The kernel resolves ".." from the descriptor, so a rename of the path above does not mislead
    // it.
    if (!parent.Take(::openat(child.m_fd, "..", kDirectoryFlags)))
        return false;
    // On a mismatch the opened parent is closed by its destructor and the current directory stays
    // open.
    if (!(parent.m_id == expected)) {
        SetLastError(kErrorPathNotFound);
        return false;
    }
    *this = std::move(parent);
    return true;
}

std::vector<DirEntry> FindFiles(const OpenDirectory& dir, const std::string& displayDir, std::string_view namePattern,
                                bool followLinks)
{
    std::vector<DirEntry> found;
    if (namePattern.empty() || !dir.IsOpen())
        return found;
    // The stream closes its own copy of the descriptor; the directory stays open.
    const int copy = ::fcntl(dir.Descriptor(), F_DUPFD_CLOEXEC, 0);
    DIR* stream = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (stream == nullptr) {
        if (copy >= 0)
            ::close(copy);
        return found;
    }
    ::rewinddir(stream);
    // Keeps the root from giving "//name".
    const std::string prefix = displayDir == "/" ? displayDir : displayDir + "/";
    while (const dirent* ent = ::readdir(stream)) {
        const std::string_view name(ent->d_name);
        if (name == "." || name == ".." || !MatchWildcard(namePattern, name))
            continue;
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW makes a link show up as a link and not as its target.
        if (::fstatat(dir.Descriptor(), ent->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // vanished between readdir and fstatat
        DirEntry entry;
        entry.name = std::string(name);
        entry.path = prefix + entry.name;
        if (S_ISLNK(st.st_mode)) {
            struct stat target {};
            if (!followLinks)
                entry.kind = EEntryKind::SymbolicLink;
            else if (::fstatat(dir.Descriptor(), ent->d_name, &target, 0) != 0)
                entry.kind = EEntryKind::File;  // dangling: opening it reports why
            else if (S_ISDIR(target.st_mode))
                entry.kind = EEntryKind::SymbolicLink;  // a walk never enters a link
            else
                entry.kind = S_ISREG(target.st_mode) ? EEntryKind::File : EEntryKind::Other;
        } else if (S_ISDIR(st.st_mode)) {
            entry.kind = EEntryKind::Directory;
        } else {
            entry.kind = S_ISREG(st.st_mode) ? EEntryKind::File : EEntryKind::Other;
        }
        found.push_back(std::move(entry));
    }
    ::closedir(stream);
    // readdir gives no set order; this sorts by byte value of the names.
    std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return found;
}

std::vector<DirEntry> FindFiles(const std::string& pattern)
{
    std::string directory, namePattern;
    SplitPattern(pattern, &directory, &namePattern);
    OpenDirectory dir;
    if (namePattern.empty() || !dir.Open(directory))
        return {};
    return FindFiles(dir, DisplayDirectory(directory), namePattern, !HasWildcards(namePattern));
}

namespace {

bool HasDotComponent(std::string_view path)
{
    std::size_t start = 0;
    // "<=" also checks the empty part after a trailing slash; an empty path gives one empty part
    // and so false.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "." || part == "..")
            return true;
        start = end + 1;
    }
    return false;
}

std::string CurrentDirectory()
{
    char* cwd = ::getcwd(nullptr, 0);
    // Without a current directory the displayed path stays relative.
    if (cwd == nullptr)
        return ".";
    std::string text(cwd);
    std::free(cwd);
    return text;
}

}  // namespace

std::string DisplayDirectory(const std::string& directory)
{
    std::string text;
    if (HasDotComponent(directory)) {
        // When realpath fails, the text is joined as typed below.
        if (char* real = ::realpath(directory.c_str(), nullptr)) {
            text = real;
            std::free(real);
            return text;
        }
    }
    // Example: with current directory "/home/u", "tapes//x/" becomes "/home/u/tapes//x/", then
    // "/home/u/tapes/x/", then "/home/u/tapes/x"; an empty part gives "/home/u".
    const std::string joined = !directory.empty() && directory[0] == '/' ? directory : CurrentDirectory() + "/" + directory;
    // Only repeated and trailing slashes go; every name stays as it was.
    for (const char c : joined) {
        if (c != '/' || text.empty() || text.back() != '/')
            text += c;
    }
    // The size check keeps the root as "/".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

}  // namespace platform
