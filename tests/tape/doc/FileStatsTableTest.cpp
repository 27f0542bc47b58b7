/*
 * Checks that CFileStatsTable hands back exactly the records it was given, through appends,
 * overwrites, label changes and clearing, and that its memory stays near 32 bytes a file when only
 * a few files carry labels. A std::vector of the same records serves as the model that every read
 * is compared against.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tape/doc/FileStatsTable.h"

namespace {

// Every count follows from n, so a record shows which n it was built from: n = 3 gives 27 total
// bytes, 21 data bytes and 33 block bytes over 3 chunks.
CFileStats Stats(std::int64_t n, std::string label1 = {}, std::string label2 = {})
{
    CFileStats s;
    s.m_strLabel1 = std::move(label1);
    s.m_strLabel2 = std::move(label2);
    s.m_nTotalBytes = n * 7 + 6;
    s.m_nChunks = n;
    s.m_nDataBytes = n * 7;
    s.m_nBlockBytes = n * 11;
    return s;
}

}  // namespace

// Every record comes back as it was set, labels or not, whatever order the
// labels come in and also when they are taken away again.
TEST(FileStatsTable, GivesBackWhatWasSet)
{
    CFileStatsTable table;
    std::vector<CFileStats> model;
    for (int i = 0; i < 1000; ++i) {
        // Every 97th file, 0 included, starts with a label, so some later sets replace a label and
        // some take one away.
        model.push_back(Stats(i, i % 97 == 0 ? "HDR1 FROM THE SCAN" : ""));
        ASSERT_TRUE(table.Append(model.back()));
    }
    // File 500 is set twice with other labels, file 10 gets a label and then loses it, and files 0
    // and 97 lose the label they were appended with.
    const struct {
        int file;
        const char* label1;
        const char* label2;
    } sets[] = {{500, "HDR1PAYROLL", "HDR2F"}, {10, "EOF1X", ""}, {999, "", "EOV2"}, {500, "HDR1OTHER", "HDR2V"},
                {0, "", ""}, {97, "", ""}, {11, "HDR1 A LABEL LONGER THAN A STRING KEEPS IN PLACE", ""}, {10, "", ""}};
    for (const auto& s : sets) {
        // Adding 5000 gives counts unlike the appended ones, so a Set that changed only the labels
        // would fail the comparison.
        model[static_cast<std::size_t>(s.file)] = Stats(s.file + 5000, s.label1, s.label2);
        ASSERT_TRUE(table.Set(s.file, model[static_cast<std::size_t>(s.file)]));
    }
    ASSERT_EQ(table.Size(), 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(*table.Get(i), model[static_cast<std::size_t>(i)]) << "file " << i;
    EXPECT_FALSE(table.Get(-1).has_value());
    EXPECT_FALSE(table.Get(1000).has_value());
    // A Set at an index equal to Size fails and does not append a record.
    EXPECT_FALSE(table.Set(1000, Stats(1)));
    EXPECT_FALSE(table.Get(1000).has_value());
    table.Clear();
    EXPECT_EQ(table.Size(), 0);
}

TEST(FileStatsTable, FilesWithoutLabelsCostThirtyTwoBytes)
{
    CFileStatsTable table;
    const int count = 1000000;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(table.Append(Stats(i)));
    // One file in 1000 gets a label, 1000 labels in all.
    for (int i = 0; i < count; i += 1000)
        ASSERT_TRUE(table.Set(i, Stats(i, "HDR1" + std::to_string(i))));
    const double perFile = static_cast<double>(table.MemoryBytes()) / count;
    RecordProperty("bytes_per_file", std::to_string(perFile));
    EXPECT_LE(perFile, 32.5);
    EXPECT_EQ(table.Get(count - 1)->m_nBlockBytes, std::int64_t{count - 1} * 11);
}
