/*
 * Creates a uniquely named directory with mkdtemp under a parent and removes it recursively on
 * destruction, ignoring errors. Write removes any existing file before writing a new one and
 * creates missing parent directories. The free helpers read a whole file as bytes and list a
 * folder's names in sorted order.
 */
#include "tests/common/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::string DefaultParent()
{
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR both fall back to /tmp.
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

}  // namespace

TempDir::TempDir() : TempDir(DefaultParent()) {}

TempDir::TempDir(const std::string& parent)
{
    // Making the parent absolute keeps the stored path absolute; mkdtemp fills in the XXXXXX in
    // place inside pattern's buffer.
    std::string pattern = fs::absolute(parent).string();
    if (pattern.empty() || pattern.back() != '/')
        pattern += '/';
    pattern += "ordavis-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a directory like " + pattern);
    // canonical resolves symlinks, such as a linked /tmp, so Path() matches what the program under
    // test reports.
    m_path = fs::canonical(pattern).string();
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    fs::remove_all(m_path, ignored);
}

std::string TempDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    const std::string path = Path(name);
    std::error_code ignored;
    // Errors here are ignored; if they matter, the write fails and throws below.
    fs::create_directories(fs::path(path).parent_path(), ignored);
    fs::remove(path, ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string TempDir::Write(const std::string& name, const std::string& text) const
{
    return Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file leaves the stream failed, so the iterator range is empty and the result is
    // "".
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    // The iteration order of directory_iterator is unspecified, hence the sort.
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
