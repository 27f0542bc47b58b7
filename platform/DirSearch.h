#pragma once
// Directory search with '*' and '?' wildcards, matched by the program itself
// so that a quoted pattern behaves as an unexpanded one would.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DirEntry {
    std::string name;  // the entry's own name
    std::string path;  // absolute directory of the search, '/', name
    bool isDirectory = false;
    // Not a regular file or directory (device, FIFO, socket), or a symbolic
    // link to a directory, which a recursive walk must not follow.
    bool isSystem = false;
};

// Case-sensitive wildcard match of a whole name: '*' matches any run of
// characters (a leading dot included), '?' exactly one.
[[nodiscard]] bool MatchWildcard(std::string_view pattern, std::string_view name);

// The entries of the pattern's directory whose names match its last
// component, "." and ".." left out, sorted by name. A directory that cannot be
// read matches nothing.
[[nodiscard]] std::vector<DirEntry> FindFiles(const std::string& pattern);

// Splits a pattern into its directory part (empty for the current directory)
// and its name part.
void SplitPattern(const std::string& pattern, std::string* directory, std::string* name);

}  // namespace platform
