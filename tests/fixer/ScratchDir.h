#pragma once
// A temporary directory for one test, removed with everything in it, with
// what the fixer's tests read back from it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/common/TempDir.h"

namespace fixertest {

using Bytes = std::vector<std::uint8_t>;

class CScratchDir : public TempDir {
public:
    // The directory's canonical absolute path, as the fixer lists it.
    [[nodiscard]] const std::string& Root() const { return Path(); }

    // Creates a directory and its parents; gives its path.
    std::string MakeDir(const std::string& relative) const;
    [[nodiscard]] Bytes Read(const std::string& relative) const;
    [[nodiscard]] bool Exists(const std::string& relative) const;
    // Every entry of the tree by relative path: a file's bytes, a symbolic
    // link's target text after "-> ", a directory as "/" (links not followed).
    [[nodiscard]] std::map<std::string, Bytes> Snapshot() const;
};

// Bytes from a text, for images made of characters (FakeTape, text files).
[[nodiscard]] Bytes TextBytes(const std::string& text);
// a followed by b.
[[nodiscard]] Bytes Concat(Bytes a, const Bytes& b);

}  // namespace fixertest
