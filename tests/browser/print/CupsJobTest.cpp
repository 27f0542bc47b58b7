// The job options a print job takes from the printer's choices, as the
// print system reads them.

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "browser/print/CupsJob.h"

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// The expected lists also fix the order: media, then copies and Collate, then sides, then
// landscape, then the dialog's pairs. A count of 1 leaves copies out, and Collate appears only
// with more than one copy and collation on, as the first and third cases show.
TEST(CupsJobTest, OptionsFollowThePrintersChoices)
{
    struct Case {
        const char* name;
        CPrintChoices choices;
        Options expected;
    };
    // Each choice set gives paper, copy count, collate, duplex mode, landscape and the dialog's
    // flat name-value list. The last case's trailing "odd" has no value, so it yields no option.
    const Case cases[] = {
        {"one copy, portrait", {"A4", 1, true, QPrinter::DuplexNone, false, {}},
         {{"media", "A4"}, {"sides", "one-sided"}}},
        {"copies collated, landscape", {"Letter", 3, true, QPrinter::DuplexNone, true, {}},
         {{"media", "Letter"}, {"copies", "3"}, {"Collate", "True"}, {"sides", "one-sided"}, {"landscape", ""}}},
        {"copies uncollated, long edge", {"A4", 2, false, QPrinter::DuplexLongSide, false, {}},
         {{"media", "A4"}, {"copies", "2"}, {"sides", "two-sided-long-edge"}}},
        {"automatic sides in landscape bind the short edge", {"A4", 1, false, QPrinter::DuplexAuto, true, {}},
         {{"media", "A4"}, {"sides", "two-sided-short-edge"}, {"landscape", ""}}},
        {"automatic sides in portrait bind the long edge", {"A4", 1, false, QPrinter::DuplexAuto, false, {}},
         {{"media", "A4"}, {"sides", "two-sided-long-edge"}}},
        {"the dialog's job options come last, a lone name dropped",
         {"A4", 1, false, QPrinter::DuplexShortSide, false, {"job-priority", "80", "number-up", "2", "odd"}},
         {{"media", "A4"}, {"sides", "two-sided-short-edge"}, {"job-priority", "80"}, {"number-up", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Options compare as an ordered vector, so a list with the same entries in another order
        // fails.
        EXPECT_EQ(CupsJobOptions(c.choices), c.expected);
    }
}

TEST(CupsJobTest, ChoicesAreReadFromThePrinter)
{
    // A PDF printer needs no print queue, yet it carries the paper, orientation and copy settings
    // that PrintChoicesOf reads back.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setCopyCount(4);
    printer.setCollateCopies(true);
    const CPrintChoices choices = PrintChoicesOf(printer);
    // Letter paper is read back as "Letter", the same name the media option carries in the table
    // above.
    EXPECT_EQ(choices.media, "Letter");
    EXPECT_EQ(choices.copies, 4);
    EXPECT_TRUE(choices.collate);
    EXPECT_TRUE(choices.landscape);
}

}  // namespace
