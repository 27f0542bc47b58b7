#include "tests/doc/DocFixture.h"

#include <fstream>
#include <stdexcept>
#include <stdlib.h>

namespace docfix {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ordavis-doc-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

std::string TempDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    const std::string path = Path(name);
    // A new file rather than a truncated one: rewriting a truncated file
    // makes some file systems flush it to disk on close.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string TempDir::Write(const std::string& name, const tapebuild::Image& image) const
{
    return Write(name, image.bytes);
}

}  // namespace docfix
