/*
 * Gives the listing tests a temporary directory that deletes itself, and a base test that swaps in
 * the test locale for each test. The base creates the document on first use and writes an image
 * into the directory before opening and listing it. TearDown puts back the locale that SetUp
 * saved, and RowTexts has rows only after a successful OpenAndList.
 */
#include "tests/browser/ListingFixture.h"

#include <fstream>
#include <stdexcept>
#include <stdlib.h>

namespace listingfix {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ordavis-listing-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so pattern has to be a writable string; the
    // result is then kept as the directory name.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code form keeps the destructor from throwing when removal fails.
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

void ListingTest::SetUp()
{
    m_savedLocale = ProgramLocale();
    SetProgramLocale(TestLocale());
}

void ListingTest::TearDown() { SetProgramLocale(m_savedLocale); }

COrdavisDoc& ListingTest::Doc()
{
    // Built on the first call with the fixture's settings, sink and progress, so a test can set
    // settings such as dwMaxBlockSize before calling OpenAndList.
    if (!m_doc)
        m_doc = std::make_unique<COrdavisDoc>(settings, sink, &progress);
    return *m_doc;
}

bool ListingTest::OpenAndList(const tapebuild::Image& image, const std::string& name)
{
    return OpenAndList(image.bytes, name);
}

bool ListingTest::OpenAndList(const std::vector<std::uint8_t>& bytes, const std::string& name)
{
    m_path = dir.Write(name, bytes);
    if (!Doc().OnOpenDocument(m_path))
        return false;
    listing.Populate(Doc());
    return true;
}

std::vector<std::string> ListingTest::RowTexts() const
{
    std::vector<std::string> rows;
    for (std::int32_t row = 0; row < listing.RowCount(); ++row)
        rows.push_back(listing.ColumnText(row, 0) + "|" + listing.ColumnText(row, 1) + "|" +
                       listing.ColumnText(row, 2));
    return rows;
}

}  // namespace listingfix
