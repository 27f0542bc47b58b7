// The block list as text (--list) says for every row exactly what the list's
// columns say, in every way a locale groups digits.

#include <gtest/gtest.h>

#include <cstdio>

#include "tape/report/ListingText.h"
#include "tests/tape/report/ListingFixture.h"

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

// en_US, C (no grouping), hi_IN (12,34,567), fr_FR (a narrow no-break space
// of three bytes), and one group of two, then none.
const CLocale kLocales[] = {
    CLocale(",", ".", "\3"),           CLocale("", ".", ""),         CLocale(",", ".", "\3\2"),
    CLocale("\xE2\x80\xAF", ",", "\3"), CLocale(".", ",", "\2\x7F"),
};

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

    for (const CLocale& locale : kLocales) {
        SCOPED_TRACE(locale.FormatNumber(std::int32_t{1234567}));
        const std::string expected = FromColumns(listing, locale);
        EXPECT_EQ(Written(listing, locale), expected);
    }
    EXPECT_NE(FromColumns(listing, kLocales[2]).find("File: 2\tBlock: 2\t12,34,567 bytes\n"), std::string::npos);
    EXPECT_NE(FromColumns(listing, kLocales[2]).find("File: 1,102\tBlock: 1\t1,199 bytes\n"), std::string::npos);
}

TEST_F(ListingTest, BlockNumbersCountUpAcrossSeparatorsAndDigits)
{
    // Block numbers are counted up in the text of the row before: carries
    // that cross separators, that run past the last eight bytes of the row's
    // start, and that make the number one digit longer; then a second file.
    TapePlan plan(Format::Aws);
    plan.Blocks(20001, 80).TapeMark().Blocks(12, 8).TapeMark();
    ASSERT_TRUE(OpenAndList(Build(plan)));
    for (const CLocale& locale : kLocales) {
        SCOPED_TRACE(locale.FormatNumber(std::int32_t{1234567}));
        EXPECT_EQ(Written(listing, locale), FromColumns(listing, locale));
    }
}

}  // namespace
