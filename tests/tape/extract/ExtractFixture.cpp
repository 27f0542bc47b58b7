/*
 * Helpers for the extraction tests: turning text into bytes, reading a file back, listing a
 * directory and encoding text with iconv, plus the fixture's open and extract steps. OpenTape must
 * come before Extract, which looks the file up in the table OpenTape reads.
 */
#include "tests/tape/extract/ExtractFixture.h"

#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace extractfix {

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> DirectoryEntries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Directory iteration order is unspecified, so names are sorted before comparing.
    std::sort(names.begin(), names.end());
    return names;
}

Bytes Encode(const std::string& utf8, const char* iconvName)
{
    // Empty text gives no bytes without opening a converter.
    if (utf8.empty())
        return {};
    iconv_t cd = iconv_open(iconvName, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << iconvName;
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // Sized to the input. That holds any single-byte code page's result, since every UTF-8
    // character takes at least one byte.
    Bytes out(utf8.size());
    char* in = const_cast<char*>(utf8.data());
    char* to = reinterpret_cast<char*>(out.data());
    std::size_t inLeft = utf8.size();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    EXPECT_NE(rc, static_cast<std::size_t>(-1)) << utf8 << " in " << iconvName;
    // Cut down to the bytes iconv wrote.
    out.resize(out.size() - outLeft);
    return out;
}

void ExtractTest::OpenTape(const tapebuild::Image& image, const std::string& name)
{
    ASSERT_TRUE(Open(image, name));
    files.Read(Doc());
}

std::string ExtractTest::Extract(std::int32_t fileNumber, const CExtractOptions& options, CProgressJob* progress)
{
    const CTapeFile* file = files.ByNumber(fileNumber);
    EXPECT_NE(file, nullptr) << fileNumber;
    if (file == nullptr)
        return {};
    // The earlier output is removed, so a failed extraction reads back as empty rather than as old
    // content.
    std::filesystem::remove(OutPath());
    result = ExtractToFile(Doc(), *file, options, OutPath(), progress);
    return ReadFileText(OutPath());
}

}  // namespace extractfix
