// --dump and --print: their command lines, the dumped text, and the job
// handed to the printer.

#include <gtest/gtest.h>

#include <cstdio>

#include "browser/cli/HeadlessCommands.h"
#include "tests/tape/report/ListingFixture.h"
#include "utility/CodePage.h"

using namespace tapebuild;
using Kind = CHeadlessCommand::EKind;

namespace {

// Returns everything written to the stream so far, from its start. Because each call rewinds, a
// second call returns the same text again, and the output of several runs in one test comes back
// together.
std::string ReadAll(std::FILE* file)
{
    // Output still held in the stream's buffer is pushed to the file before the read position
    // moves back to the start.
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    return text;
}

}  // namespace

TEST(DumpCommandLineTest, OptionsSetTheLineLayout)
{
    struct Case {
        std::vector<std::string> args;
        int bytesPerLine;
        int group;
        bool hex;
        bool ebcdic;
        int codePage;
    };
    // Without options a dump has 16 bytes per line, in groups of 4, shown in hex. --text-only 80
    // sets the line to 80 and turns hex off, while the group keeps its default of 4. --ebcdic
    // carries its code page, 20924 included.
    const Case cases[] = {
        {{"--dump", "3", "t.aws"}, 16, 4, true, false, 0},
        {{"--dump", "--bytes-per-line", "32", "--group", "8", "3", "t.aws"}, 32, 8, true, false, 0},
        {{"--dump", "--text-only", "80", "3", "t.aws"}, 80, 4, false, false, 0},
        {{"--dump", "--ebcdic", "500", "3", "t.aws"}, 16, 4, true, true, 500},
        {{"--dump", "--ebcdic", "20924", "--group", "1", "3", "t.aws"}, 16, 1, true, true, 20924},
    };
    for (const Case& c : cases) {
        const CHeadlessCommand command = ParseHeadlessCommandLine(c.args);
        // ASSERT stops the test at the first case that fails to parse. Each message is tagged with
        // the case's first option, so the failing row can be told apart.
        ASSERT_EQ(command.error, "") << c.args[1];
        EXPECT_EQ(command.kind, Kind::Dump);
        EXPECT_EQ(command.row, 3);
        EXPECT_EQ(command.image, "t.aws");
        EXPECT_EQ(command.dump.line.bytesPerLine, c.bytesPerLine) << c.args[1];
        EXPECT_EQ(command.dump.line.bytesPerGroup, c.group) << c.args[1];
        EXPECT_EQ(command.dump.line.viewHex, c.hex) << c.args[1];
        EXPECT_EQ(command.dump.ebcdic, c.ebcdic) << c.args[1];
        // The code page is checked only for the EBCDIC cases; the others leave it unasserted.
        if (c.ebcdic) {
            EXPECT_EQ(command.dump.ebcdicCodePage, c.codePage);
        }
    }
    // --print takes the same ROW and IMAGE as --dump, plus a --pdf target.
    const CHeadlessCommand print = ParseHeadlessCommandLine({"--print", "7", "t.het", "--pdf", "out.pdf"});
    EXPECT_EQ(print.error, "");
    EXPECT_EQ(print.kind, Kind::Print);
    EXPECT_EQ(print.row, 7);
    EXPECT_EQ(print.image, "t.het");
    EXPECT_EQ(print.pdf, "out.pdf");
}

TEST(DumpCommandLineTest, RefusesValuesOutOfRangeAndBadShapes)
{
    // Together with the accepted cases above, these bound the ranges: 32 bytes per line passes
    // while 0 and 256 fail, and groups of 1 and 8 pass while 0 and 9 fail. --ebcdic takes neither
    // 1252 nor a non-number. --print needs a non-empty --pdf name and no other output kind.
    const std::vector<std::string> bad[] = {
        {"--dump"},
        {"--dump", "3"},
        {"--dump", "3", "a", "b"},
        {"--dump", "--bytes-per-line", "0", "3", "t"},
        {"--dump", "--bytes-per-line", "256", "3", "t"},
        {"--dump", "--group", "0", "3", "t"},
        {"--dump", "--group", "9", "3", "t"},
        {"--dump", "--text-only", "0", "3", "t"},
        {"--dump", "--text-only", "256", "3", "t"},
        {"--dump", "--ebcdic", "1252", "3", "t"},
        {"--dump", "--ebcdic", "x", "3", "t"},
        {"--dump", "--group"},
        {"--dump", "--wide", "3", "t"},
        {"--dump", "-1", "t"},
        // A line width in characters and one in bytes.
        {"--dump", "--text-only", "80", "--bytes-per-line", "20", "3", "t"},
        {"--print", "3", "t"},
        {"--print", "3", "t", "--pdf"},
        {"--print", "3", "t", "--pdf", ""},
        {"--print", "3", "t", "--png", "x"},
        {"--print", "x", "t", "--pdf", "o.pdf"},
    };
    for (const auto& args : bad) {
        const CHeadlessCommand command = ParseHeadlessCommandLine(args);
        // Several cases end in the same argument, so the argument count is printed with it. Each
        // refusal must also leave the kind as None, so that nothing runs.
        EXPECT_NE(command.error, "") << args.size() << " " << args.back();
        EXPECT_EQ(command.kind, Kind::None);
    }
    EXPECT_NE(HeadlessUsageText().find("Ordavis64 --print [--force] ROW IMAGE --pdf FILE\n"), std::string::npos);
    EXPECT_NE(HeadlessUsageText().find("--text-only RECLEN"), std::string::npos);
}

class DumpCommandTest : public listingfix::ListingTest {
protected:
    // Each run writes to the fixture's two temporary files and hands printing to the printPdf
    // hook. The settings and dir members come from the base fixture.
    int Run(const std::vector<std::string>& args)
    {
        CHeadlessStreams streams;
        streams.out = m_out;
        streams.err = m_err;
        streams.printPdf = printPdf;
        return RunHeadless(args, settings, streams);
    }
    void SetUp() override
    {
        ListingTest::SetUp();
        // Opened fresh for every test; the runtime deletes the files when TearDown closes them.
        m_out = std::tmpfile();
        m_err = std::tmpfile();
    }
    void TearDown() override
    {
        std::fclose(m_out);
        std::fclose(m_err);
        ListingTest::TearDown();
    }
    std::string Out() { return ReadAll(m_out); }
    std::string Err() { return ReadAll(m_err); }

    // Stays empty unless a test sets it. It receives the print job, the PDF name and an error
    // string to fill in, and its return value becomes the run's exit status.
    std::function<int(const CBlockPrintJob&, const std::string&, std::string&)> printPdf;

private:
    std::FILE* m_out = nullptr;
    std::FILE* m_err = nullptr;
};

TEST_F(DumpCommandTest, DumpsTheBlockOfTheRowInEachLayout)
{
    TapePlan plan(Format::Aws);
    plan.BytesBlock({0xC8, 0x85, 0x93, 0x93, 0x96, 0x40, 0xE6, 0x96, 0x99, 0x93, 0x84, 0x5A, 0x00, 0xE9})
        .TapeMark()
        .BytesBlock({'a', 'b', 'c'});
    const std::string path = dir.Write("tape.aws", Build(plan).bytes);

    // With 8 bytes per line the 14-byte block splits into offset 000000 with 8 bytes and offset
    // 000008 with the last 6. The second line pads its hex and text columns with spaces so both
    // columns stay aligned. The length 14 shows as E in hex.
    ASSERT_EQ(Run({"--dump", "--ebcdic", "37", "--bytes-per-line", "8", "0", path}), kExitOk);
    const std::string info = "File: 1   Block: 1    Comp: none    Len: 14 bytes   (E hex)";
    EXPECT_EQ(Out(), info + " -- EBCDIC --\n"
                            "000000   C8859393 9640E696   Hello Wo\n"
                            "000008   9993845A 00E9       rld!.Z  \n");
    EXPECT_EQ(Err(), "");
}

TEST_F(DumpCommandTest, AsciiAndTextOnlyWithCharactersBeyondAscii)
{
    TapePlan plan(Format::Aws);
    plan.BytesBlock({'c', 'a', 'f', 0xE9, 0x0A, 'x', 'y'});
    const std::string path = dir.Write("tape.aws", Build(plan).bytes);
    // Seven bytes at 4 per line give lines at 000000 and 000004. The newline byte 0x0A shows as a
    // dot, and the short second line ends in one space.
    ASSERT_EQ(Run({"--dump", "--text-only", "4", "0", path}), kExitOk);
    // One character a byte; e acute reaches the terminal in UTF-8.
    const std::string info = "File: 1   Block: 1    Comp: none    Len: 7 bytes   (7 hex)";
    EXPECT_EQ(Out(), info + " -- ASCII --\n000000   caf\xC3\xA9\n000004   .xy \n");
}

TEST_F(DumpCommandTest, RowsWithoutBytesAndRowsBeyondTheListAreRefused)
{
    TapePlan plan(Format::Aws);
    // The list has two rows: row 0 is the 10-byte block and row 1 the tape mark. So row 1 has no
    // bytes, and row 2 is past the end.
    plan.Block(10).TapeMark();
    const std::string path = dir.Write("tape.aws", Build(plan).bytes);
    EXPECT_EQ(Run({"--dump", "1", path}), kExitBadCommandLine);
    EXPECT_EQ(Run({"--dump", "2", path}), kExitBadCommandLine);
    EXPECT_EQ(Run({"--print", "5", path, "--pdf", dir.Path("x.pdf")}), kExitBadCommandLine);
    EXPECT_EQ(Out(), "");
    // Err() reads the stream from its start, so the messages of all three runs come back in run
    // order.
    EXPECT_EQ(Err(), "Ordavis64: --dump: row 1 holds no bytes to print\n"
                     "Ordavis64: --dump: row 2 is not in the list, which has 2 rows\n"
                     "Ordavis64: --print: row 5 is not in the list, which has 2 rows\n");
}

TEST_F(DumpCommandTest, PrintHandsTheBlockToThePrinter)
{
    TapePlan plan(Format::BtHw);
    plan.Block(300, Fill::Text);
    const std::string path = dir.Write("tape.aws", Build(plan).bytes);
    // The settings' default text code page is the one the job's format must carry, 500 here.
    settings.m_nDefTextCP = 500;
    CBlockPrintJob seen;
    std::string seenPdf;
    // The hook keeps copies of what it was given and then fails. This lets the test see both the
    // job and how a printer error is reported.
    printPdf = [&](const CBlockPrintJob& job, const std::string& pdf, std::string& error) {
        seen = job;
        seenPdf = pdf;
        error = "disk full";
        return kExitOutputFailed;
    };
    EXPECT_EQ(Run({"--print", "0", path, "--pdf", "out.pdf"}), kExitOutputFailed);
    EXPECT_EQ(seenPdf, "out.pdf");
    EXPECT_EQ(seen.pathName, path);
    // Hardware-compressed: the stored bytes are printed, and the row says so.
    EXPECT_FALSE(seen.bytes.empty());
    // 49 is the exact length of the expected text, so the check covers the row from its start up
    // to "Len:".
    EXPECT_EQ(seen.infoLine.substr(0, 49), "File: 1   Block: 1    Comp: HW (Bus-Tech)    Len:");
    EXPECT_NE(seen.infoLine.find("Len: (error)"), std::string::npos);
    EXPECT_EQ(seen.format.ebcdicCodePage, 500);
    // After the warnings about the block that cannot be decompressed.
    const std::string err = Err();
    // The last 30 characters are exactly the final message: the command name as prefix, then the
    // hook's error text.
    EXPECT_EQ(err.substr(err.size() - 30), "Ordavis64: --print: disk full\n");

    // A build without the printing module.
    printPdf = nullptr;
    EXPECT_EQ(Run({"--print", "0", path, "--pdf", "out.pdf"}), kExitNoWindowModule);
}
