// Ordavis64 run as a program: exit status and both streams, with settings
// read from a private settings store and no display.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/common/ProgramRun.h"
#include "tests/tape/report/ListingFixture.h"
#include "tests/utility/InertText.h"

using namespace tapebuild;

namespace {

using Outcome = CProgramOutcome;

class ProgramTest : public ::testing::Test {
protected:
    // Runs Ordavis64 with the arguments, the C locale, no display and the
    // settings store in the test's directory.
    Outcome Run(const std::vector<std::string>& args) { return RunProgram(ORDAVIS64_PATH, args, dir.Path("")); }

    void WriteSettings(const std::string& text)
    {
        std::filesystem::create_directories(dir.Path("config/Halvren"));
        std::ofstream(dir.Path("config/Halvren/Ordavis64.conf")) << text;
    }

    listingfix::TempDir dir;
};

}  // namespace

TEST_F(ProgramTest, HelpListsTheCommandsOnStandardOutput)
{
    const Outcome outcome = Run({"--help"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("Ordavis64 --summary [--json] IMAGE\n"), std::string::npos);
    EXPECT_NE(outcome.out.find("Ordavis64 --list [--json] IMAGE\n"), std::string::npos);
    EXPECT_NE(outcome.out.find("Ordavis64 --details [--json] ROW IMAGE\n"), std::string::npos);
    EXPECT_EQ(outcome.err, "");
}

TEST_F(ProgramTest, ReportCommandsRunWithoutADisplay)
{
    TapePlan plan(Format::Aws);
    plan.Block(1234).TapeMark();
    const std::string path = dir.Write("tape.aws", Build(plan).bytes);

    const Outcome list = Run({"--list", path});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "File: 1\tBlock: 1\t1234 bytes\n*******\t(tapemark)\t*******\n");  // C locale: no grouping
    EXPECT_EQ(list.err, "");

    const Outcome summary = Run({"--summary", path});
    EXPECT_EQ(summary.status, 0);
    EXPECT_EQ(summary.out.rfind("Tape Summary for uncompressed file: \"" + path + "\"...\n\n  ---", 0), 0u);
    EXPECT_EQ(summary.out.find('\r'), std::string::npos);

    const Outcome details = Run({"--details", "1", path});
    EXPECT_EQ(details.status, 0);
    EXPECT_EQ(details.out.substr(path.size()), "\n\n    *** TAPEMARK ***\n\n\nDisplacement: 1240 dec, "
                                               "00000000:000004D8 hex\n\n -- AWS Control Bytes --\n\n"
                                               "    0000  D204  4000\n\n  Current:  0 bytes\n"
                                               "  Previous: 1234 bytes\n  Flags:    TapeMark \n\n");

    const Outcome missing = Run({"--summary", dir.Path("none.aws")});
    EXPECT_EQ(missing.status, 3);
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

    // On the terminal as UTF-8: U+20AC and U+00A4.
    const Outcome byDefault = Run({"--summary", path});
    EXPECT_NE(byDefault.out.find("\n    HDR1A\xE2\x82\xAC\n"), std::string::npos) << byDefault.out;

    WriteSettings("[Settings]\nDefTextCP=1047\n");
    const Outcome with1047 = Run({"--summary", path});
    EXPECT_NE(with1047.out.find("\n    HDR1A\xC2\xA4\n"), std::string::npos) << with1047.out;
}

TEST_F(ProgramTest, StoredMaximumBlockSizeLimitsTheBlocks)
{
    TapePlan plan(Format::Aws);
    plan.Block(100).Block(1000, Fill::Pattern, {Compression::Default, 500});
    const std::string path = dir.Write("limit.aws", Build(plan).bytes);
    WriteSettings("[Limits]\ndwMaxBlockSize=600\n");

    const Outcome list = Run({"--list", path});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "File: 1\tBlock: 1\t100 bytes\nFile: 1\tBlock: 2\t(error)\n");
    EXPECT_EQ(list.err, "Ordavis64\nWarning: Decompression error encountered on one or more blocks.\n");
}

namespace {

// An ASCII label record byte for byte: the text padded with blanks to 80.
std::vector<std::uint8_t> AsciiLabel(const std::string& text)
{
    std::vector<std::uint8_t> record(80, ' ');
    std::copy(text.begin(), text.end(), record.begin());
    return record;
}

// A labeled tape whose label fields hold the given texts: VOL1 serial (6),
// HDR1 data set name (17), HDR2 job and step names (8 each).
std::vector<std::uint8_t> LabeledTape(const std::string& serial, const std::string& dsn, const std::string& job,
                                      const std::string& step)
{
    TapePlan plan(Format::Aws);
    plan.BytesBlock(AsciiLabel("VOL1" + serial))
        .BytesBlock(AsciiLabel("HDR1" + dsn))
        .BytesBlock(AsciiLabel("HDR2" + std::string(13, '0') + job + "/" + step))
        .TapeMark()
        .Block(100)
        .TapeMark()
        .TapeMark();
    return Build(plan).bytes;
}

std::size_t Lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

// Labels and file names holding ESC, OSC, CSI, BEL, C1 controls and line
// ends reach the terminal as visible stand-ins, never as controls, and forge
// no line: the reports have as many lines as for a tape with plain labels.
TEST_F(ProgramTest, ControlCharactersInLabelsAndNamesAreShownNotObeyed)
{
    const std::string serial = "A\x1b[2J\x9b";                  // clear screen; 0x9B is U+203A in 1252
    const std::string dsn = "\x1b]0;owned\x07\r\nFORGE";         // retitle; CR LF
    const std::string job = "J\x9d\x81OB\x1b[1";                  // the undefined bytes 0x9D, 0x81
    const std::string step = "S\x7fTEP\t\x1b\\";                // DEL, TAB, ESC
    const std::string name = "tape\x1b]2;t\x07\n.aws";            // a line feed in the file name
    const std::string shownName = "tape^[]2;t^G^J.aws";
    const std::string path = dir.Write(name, LabeledTape(serial, dsn, job, step));
    const std::string plainPath =
        // A name as long as the other one is shown, so that both titles wrap alike.
        dir.Write(std::string(shownName.size() - 4, 'p') + ".aws",
                  LabeledTape("ABCDEF", std::string(17, 'D'), "JJJJJJJJ", "SSSSSSSS"));
    const std::string shownPath = path.substr(0, path.size() - name.size()) + shownName;

    const Outcome summary = Run({"--summary", path});
    const Outcome plain = Run({"--summary", plainPath});
    EXPECT_EQ(summary.status, 0);
    EXPECT_EQ(summary.err, "");
    EXPECT_TRUE(IsInertOnATerminal(summary.out)) << summary.out;
    EXPECT_EQ(Lines(summary.out), Lines(plain.out));
    for (const std::string& shown :
         {"\"" + shownPath + "\"...\n", std::string("Standard Labeled Volume: \"A^[[2J\xE2\x80\xBA\"\n"),
          std::string("\n    HDR1^[]0;owned^G^M^JFORGE\n"), std::string("    File Id:              ^[]0;owned^G^M^JFORGE\n"),
                    // Padded to 17 characters as shown.
          std::string("    Job Name:               JM-^]M-^AOB^[[1\n"),
          std::string("    Step Name:                  S^?TEP^I^[\\\n")})
        EXPECT_NE(summary.out.find(shown), std::string::npos) << shown << "\n" << summary.out;

    const Outcome list = Run({"--list", path});
    EXPECT_EQ(list.status, 0);
    EXPECT_TRUE(IsInertOnATerminal(list.out, true));
    EXPECT_EQ(list.out, Run({"--list", plainPath}).out);

    const Outcome details = Run({"--details", "0", path});
    EXPECT_EQ(details.status, 0);
    EXPECT_TRUE(IsInertOnATerminal(details.out));
    EXPECT_EQ(details.out.rfind(shownPath + "\n\n", 0), 0u) << details.out;
    EXPECT_EQ(Lines(details.out), Lines(Run({"--details", "0", plainPath}).out));

    // The open error names the file the same way, in the same lines.
    const Outcome missing = Run({"--summary", dir.Path("gone\x1b[2J\n.aws")});
    const Outcome missingPlain = Run({"--summary", dir.Path("gone-plain.aws")});
    EXPECT_EQ(missing.status, 3);
    EXPECT_TRUE(IsInertOnATerminal(missing.err)) << missing.err;
    EXPECT_NE(missing.err.find("\"" + dir.Path("gone^[[2J^J.aws") + "\""), std::string::npos) << missing.err;
    EXPECT_EQ(Lines(missing.err), Lines(missingPlain.err));

    // So does a bad command line.
    const Outcome bad = Run({"--\x1b]0;x\x07"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(IsInertOnATerminal(bad.err));
    EXPECT_EQ(bad.err.rfind("Ordavis64: unknown command \"--^[]0;x^G\"\n", 0), 0u) << bad.err;
}
