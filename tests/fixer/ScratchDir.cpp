#include "tests/fixer/ScratchDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>

namespace fixertest {

namespace fs = std::filesystem;

CScratchDir::CScratchDir()
{
    char name[] = "/tmp/fixer-test-XXXXXX";
    if (::mkdtemp(name) == nullptr)
        throw std::runtime_error("cannot create a scratch directory");
    m_root = fs::canonical(name).string();
}

CScratchDir::~CScratchDir()
{
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

std::string CScratchDir::Path(const std::string& relative) const { return m_root + "/" + relative; }

std::string CScratchDir::Write(const std::string& relative, const Bytes& bytes) const
{
    const std::string path = Path(relative);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string CScratchDir::Write(const std::string& relative, const std::string& text) const
{
    return Write(relative, TextBytes(text));
}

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
    return fs::exists(fs::symlink_status(Path(relative), ec));
}

std::map<std::string, Bytes> CScratchDir::Snapshot() const
{
    std::map<std::string, Bytes> tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_root)) {
        const std::string relative = fs::relative(entry.path(), m_root).string();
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

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace fixertest
