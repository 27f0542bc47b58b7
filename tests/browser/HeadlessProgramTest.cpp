// Ordavis64 run as a program: exit status and both streams, with settings
// read from a private settings store and no display.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/browser/ListingFixture.h"
#include "tests/browser/ProgramRun.h"

using namespace tapebuild;

namespace {

using Outcome = CProgramOutcome;

// Each test gets a fresh TempDir. Run hands it to RunProgram as the run's directory, and
// WriteSettings stores files under it, so no run sees another test's settings.
class ProgramTest : public ::testing::Test {
protected:
    // Runs Ordavis64 with the arguments, the C locale, no display and the
    // settings store in the test's directory.
    Outcome Run(const std::vector<std::string>& args) { return RunProgram(ORDAVIS64_PATH, args, dir.Path("")); }

    void WriteSettings(const std::string& text)
    {
        // The ofstream below does not create missing directories, so config/Halvren must exist
        // first; create_directories does nothing when it already does.
        std::filesystem::create_directories(dir.Path("config/Halvren"));
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the next Run starts.
        std::ofstream(dir.Path("config/Halvren/Ordavis64.conf")) << text;
    }

    // Destroyed with the fixture, which removes the settings store and every image the test wrote.
    listingfix::TempDir dir;
};

}  // namespace

TEST_F(ProgramTest, HelpListsTheCommandsOnStandardOutput)
{
    const Outcome outcome = Run({"--help"});
    EXPECT_EQ(outcome.status, 0);
    // Each usage line is matched together with its newline, so it must end right after IMAGE.
    EXPECT_NE(outcome.out.find("Ordavis64 --summary IMAGE\n"), std::string::npos);
    EXPECT_NE(outcome.out.find("Ordavis64 --list IMAGE\n"), std::string::npos);
    EXPECT_NE(outcome.out.find("Ordavis64 --details ROW IMAGE\n"), std::string::npos);
    EXPECT_EQ(outcome.err, "");
}

TEST_F(ProgramTest, ReportCommandsRunWithoutADisplay)
{
    TapePlan plan(Format::Aws);
    // One 1,234-byte block and then a tapemark: --list prints two rows, and row 1 for --details is
    // the tapemark.
    plan.Block(1234).TapeMark();
    const std::string path = dir.Write("tape.aws", Build(plan).bytes);

    const Outcome list = Run({"--list", path});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "File: 1\tBlock: 1\t1234 bytes\n*******\t(tapemark)\t*******\n");  // C locale: no grouping
    EXPECT_EQ(list.err, "");

    const Outcome summary = Run({"--summary", path});
    EXPECT_EQ(summary.status, 0);
    // rfind at position 0 is a prefix test, so the summary must begin with this header.
    EXPECT_EQ(summary.out.rfind("Tape Summary for uncompressed file: \"" + path + "\"...\n\n  ---", 0), 0u);
    EXPECT_EQ(summary.out.find('\r'), std::string::npos);

    const Outcome details = Run({"--details", "1", path});
    EXPECT_EQ(details.status, 0);
    // The details text begins with the image path, which substr drops. The tapemark's header
    // follows the 6-byte AWS header and 1,234 data bytes: 6 + 1234 = 1240 = 0x4D8. Its
    // previous-length field holds 1234 = 0x04D2, stored low byte first and shown as D204.
    EXPECT_EQ(details.out.substr(path.size()), "\n\n    *** TAPEMARK ***\n\n\nDisplacement: 1240 dec, "
                                               "00000000:000004D8 hex\n\n -- AWS Control Bytes --\n\n"
                                               "    0000  D204  4000\n\n  Current:  0 bytes\n"
                                               "  Previous: 1234 bytes\n  Flags:    TapeMark \n\n");

    const Outcome missing = Run({"--summary", dir.Path("none.aws")});
    // A file that cannot be opened ends with status 1 and writes its error only to standard error.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err.rfind("  ERROR\nAn error occurred opening or accessing the file:", 0), 0u);
}

TEST_F(ProgramTest, LabelsAreReadInTheStoredCodePage)
{
    // An EBCDIC HDR1 record whose name holds 0x9F: the euro sign in code page
    // 924 (the default 20924), the currency sign in 1047; in the ANSI page
    // they are 0x80 and 0xA4.
    std::vector<std::uint8_t> record(80, 0x40);
    const std::uint8_t id[] = {0xC8, 0xC4, 0xD9, 0xF1, 0xC1, 0x9F};
    std::copy(std::begin(id), std::end(id), record.begin());
    TapePlan plan(Format::Aws);
    plan.BytesBlock(record).TapeMark();
    const std::string path = dir.Write("label.aws", Build(plan).bytes);

    const Outcome byDefault = Run({"--summary", path});
    // With no settings file, the default page turns 0x9F into the ANSI byte 0x80.
    EXPECT_NE(byDefault.out.find("\n    HDR1A\x80\n"), std::string::npos) << byDefault.out;

    // It is written between the two runs, so only the second run reads it.
    WriteSettings("[Settings]\nDefTextCP=1047\n");
    const Outcome with1047 = Run({"--summary", path});
    EXPECT_NE(with1047.out.find("\n    HDR1A\xA4\n"), std::string::npos) << with1047.out;
}

TEST_F(ProgramTest, StoredMaximumBlockSizeLimitsTheBlocks)
{
    TapePlan plan(Format::Aws);
    plan.Block(100).Block(1000, Fill::Pattern, {Compression::Default, 500});
    const std::string path = dir.Write("limit.aws", Build(plan).bytes);
    // 600 is below the second block's 1,000 bytes, so that block cannot be expanded within the
    // limit. It lists as (error), the warning goes to standard error, and the status stays 0.
    WriteSettings("[Limits]\ndwMaxBlockSize=600\n");

    const Outcome list = Run({"--list", path});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "File: 1\tBlock: 1\t100 bytes\nFile: 1\tBlock: 2\t(error)\n");
    EXPECT_EQ(list.err, "Ordavis64\nWarning: Decompression error encountered on one or more blocks.\n");
}
