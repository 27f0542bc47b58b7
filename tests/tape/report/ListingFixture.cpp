/*
 * Sets the test locale before each test and restores the saved one after it. Builds the document
 * on first use and writes, opens and lists images for the tests.
 */
#include "tests/tape/report/ListingFixture.h"

namespace listingfix {

void ListingTest::SetUp()
{
    m_savedLocale = ProgramLocale();
    SetProgramLocale(TestLocale());
}

void ListingTest::TearDown() { SetProgramLocale(m_savedLocale); }

COrdavisDoc& ListingTest::Doc()
{
    // Built lazily, so a test that never calls Doc creates no document.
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
    // Keeps the written path for ImagePath. The listing runs only after the open succeeds.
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
