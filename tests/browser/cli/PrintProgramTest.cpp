// Ordavis64 --dump and --print as a user's shell runs them: no display, the
// C locale, settings from a private store; the PDF is read back with
// pdftotext.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/common/ProgramRun.h"
#include "tests/tape/report/ListingFixture.h"

using namespace tapebuild;

namespace {

class PrintProgramTest : public ::testing::Test {
protected:
    CProgramOutcome Run(const std::vector<std::string>& args) { return RunProgram(ORDAVIS64_PATH, args, dir.Path("")); }

    void WriteSettings(const std::string& text)
    {
        std::filesystem::create_directories(dir.Path("config/Halvren"));
        std::ofstream(dir.Path("config/Halvren/Ordavis64.conf")) << text;
    }

    // The text of a PDF file as pdftotext lays it out.
    std::string PdfText(const std::string& pdf)
    {
        const CProgramOutcome outcome = RunProgram("/usr/bin/pdftotext", {"-layout", pdf, "-"}, dir.Path(""));
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return outcome.out;
    }

    listingfix::TempDir dir;
};

std::string Alphabet(std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
        text += static_cast<char>('A' + i % 26);
    return text;
}

}  // namespace

TEST_F(PrintProgramTest, DumpWritesTheInfoLineAndTheDataLines)
{
    TapePlan plan(Format::Aws);
    plan.TextBlock(Alphabet(20)).TapeMark();
    const std::string path = dir.Write("tape.aws", Build(plan).bytes);
    const CProgramOutcome dump = Run({"--dump", "--ebcdic", "1047", "0", path});
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.out.substr(0, dump.out.find('\n')),
              "File: 1   Block: 1    Comp: none    Len: 20 bytes   (14 hex) -- EBCDIC --");
    EXPECT_NE(dump.out.find("\n000000   C1C2C3C4 C5C6C7C8 C9D1D2D3 D4D5D6D7   ABCDEFGHIJKLMNOP\n"
                            "000010   D8D9E2E3"),
              std::string::npos);
    EXPECT_EQ(dump.err, "");

    const CProgramOutcome tapemark = Run({"--dump", "1", path});
    EXPECT_EQ(tapemark.status, 2);
    EXPECT_EQ(tapemark.err, "Ordavis64: --dump: row 1 holds no bytes to print\n");
}

TEST_F(PrintProgramTest, PrintWritesAPdfWithHeaderInfoLineAndDataLines)
{
    TapePlan plan(Format::Aws);
    plan.Ascii().TextBlock(Alphabet(3000));
    const std::string path = dir.Write("tape.aws", Build(plan).bytes);
    // A fixed 16 bytes a line in ASCII; the printer font and margins as stored.
    WriteSettings("[Settings]\nDynamicBPR=0\nBytesPerLine=16\nEBCDICMode=0\nPrinterFontName=DejaVu Sans Mono\n"
                  "PrinterFontSize=10\n[Margins]\nLeft=1000\nTop=1000\nRight=1000\nBottom=1000\n");
    const std::string pdf = dir.Path("block.pdf");
    // Without a runtime folder, as under cron or sudo: Qt's warning about it
    // is not the command's to print.
    const CProgramOutcome print =
        RunProgram(ORDAVIS64_PATH, {"--print", "0", path, "--pdf", pdf}, dir.Path(""), "", {{"XDG_RUNTIME_DIR", ""}});
    ASSERT_EQ(print.status, 0) << print.err;
    EXPECT_EQ(print.out, "");
    EXPECT_EQ(print.err, "");

    std::ifstream file(pdf, std::ios::binary);
    std::string head(5, '\0');
    file.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");

    const std::string text = SqueezeBlanks(PdfText(pdf));
    // 3000 bytes at 16 a line over pages of landscape paper with 1-inch margins.
    EXPECT_NE(text.find(path), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("Page 1 of "), std::string::npos);
    EXPECT_NE(text.find("File: 1 Block: 1 Comp: none Len: 3000 bytes (BB8 hex) -- ASCII --\n"), std::string::npos);
    EXPECT_NE(text.find("\n000000 41424344 45464748 494A4B4C 4D4E4F50 ABCDEFGHIJKLMNOP\n"
                        "000010 51525354 55565758 595A4142 43444546 QRSTUVWXYZABCDEF\n"),
              std::string::npos);
    // The last line, 8 bytes.
    EXPECT_NE(text.find("\n000BB0 43444546 4748494A CDEFGHIJ\n"), std::string::npos);
    // Every page carries its header.
    const std::size_t pages = std::count(text.begin(), text.end(), '\f');
    EXPECT_GT(pages, 1u);
    EXPECT_NE(text.find("Page " + std::to_string(pages) + " of " + std::to_string(pages)), std::string::npos);
}

TEST_F(PrintProgramTest, UnwritablePdfExitsWithFour)
{
    TapePlan plan(Format::Aws);
    plan.Block(100);
    const std::string path = dir.Write("tape.aws", Build(plan).bytes);
    const CProgramOutcome print = Run({"--print", "0", path, "--pdf", dir.Path("no/such/dir/x.pdf")});
    EXPECT_EQ(print.status, 4);
    EXPECT_NE(print.err.find("Ordavis64: --print: cannot write the PDF file "), std::string::npos) << print.err;
}
