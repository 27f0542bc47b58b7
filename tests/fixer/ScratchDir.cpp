/*
 * Helpers of CScratchDir that resolve relative names under the temporary directory and read its
 * contents back, plus two byte-vector helpers.
 */
#include "tests/fixer/ScratchDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fixertest {

namespace fs = std::filesystem;

std::string CScratchDir::MakeDir(const std::string& relative) const
{
    const std::string path = Path(relative);
    fs::create_directories(path);
    return path;
}

Bytes CScratchDir::Read(const std::string& relative) const
{
    std::ifstream in(Path(relative), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + Path(relative));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool CScratchDir::Exists(const std::string& relative) const
{
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing; errors give
    // false.
    return fs::exists(fs::symlink_status(Path(relative), ec));
}

std::map<std::string, Bytes> CScratchDir::Snapshot() const
{
    std::map<std::string, Bytes> tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Root())) {
        const std::string relative = fs::relative(entry.path(), Root()).string();
        // The link test comes first because is_directory follows links, so a link to a directory
        // would otherwise be recorded as "/"; the iterator does not descend through such links by
        // default.
        if (entry.is_symlink())
            tree[relative] = TextBytes("-> " + fs::read_symlink(entry.path()).string());
        else if (entry.is_directory())
            tree[relative] = TextBytes("/");
        else
            tree[relative] = Read(relative);
    }
    return tree;
}

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// a is taken by value so the result is built in it.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace fixertest
