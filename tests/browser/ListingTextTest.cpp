// The block list as text (--list) says for every row exactly what the list's
// columns say, in every way a locale groups digits.

#include <gtest/gtest.h>

#include <cstdio>

#include "tape/ListingText.h"
#include "tests/browser/ListingFixture.h"

using namespace tapebuild;
using listingfix::ListingTest;

namespace {

std::string Written(const CBlockListing& listing, const CLocale& locale)
{
    std::FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    if (stream == nullptr)
        return {};
    EXPECT_TRUE(WriteListingText(listing, locale, stream));
    std::rewind(stream);
    std::string text;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream))
        text += static_cast<char>(c);
    std::fclose(stream);
    return text;
}

std::string FromColumns(const CBlockListing& listing, const CLocale& locale)
{
    std::string text;
    for (std::int32_t row = 0; row < listing.RowCount(); ++row)
        text += listing.ColumnText(row, CBlockListing::colFile, locale) + "\t" +
                listing.ColumnText(row, CBlockListing::colBlock, locale) + "\t" +
                listing.ColumnText(row, CBlockListing::colBytes, locale) + "\n";
    return text;
}

TEST_F(ListingTest, ListTextIsTheColumnsOfEveryRow)
{
    // Thousands of blocks and files, blocks over 65,535 bytes, empty files,
    // an undecodable block, and a tape that ends without a tapemark.
    TapePlan plan(Format::HetZlib);
    plan.Blocks(1200, 80).TapeMark().TapeMark().TapeMark();
    plan.Block(70000, Fill::Random).Block(1234567, Fill::Zeros).Block(3).TapeMark();
    for (int f = 0; f < 1100; ++f)
        plan.Block(100 + static_cast<std::size_t>(f)).TapeMark();
    plan.Blocks(3, 2000);
    Image image = Build(plan);
    image.CorruptCompressedData(1202);
    settings.dwMaxBlockSize = 4 << 20;
    ASSERT_TRUE(OpenAndList(image));
    ASSERT_TRUE(listing.IsErrorRow(1205));

    const CLocale locales[] = {
        CLocale(",", ".", "\3"),                 // en_US
        CLocale("", ".", ""),                    // C: no grouping
        CLocale(",", ".", "\3\2"),               // hi_IN: 12,34,567
        CLocale("\xE2\x80\xAF", ",", "\3"),     // fr_FR: a narrow no-break space of three bytes
        CLocale(".", ",", "\2\x7F"),            // one group of two, then none
    };
    for (const CLocale& locale : locales) {
        SCOPED_TRACE(locale.FormatNumber(std::int32_t{1234567}));
        const std::string expected = FromColumns(listing, locale);
        EXPECT_EQ(Written(listing, locale), expected);
    }
    EXPECT_NE(FromColumns(listing, locales[2]).find("File: 2\tBlock: 2\t12,34,567 bytes\n"), std::string::npos);
    EXPECT_NE(FromColumns(listing, locales[2]).find("File: 1,102\tBlock: 1\t1,199 bytes\n"), std::string::npos);
}

}  // namespace
