// Our own PDF writer against Qt's PDF printer on the same pages: the text
// poppler reads back, the page count and the paper; text the Type 3 font
// cannot carry going to Qt's printer; a failed write leaving nothing behind;
// Print Block to a PDF file taking our writer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPageLayout>
#include <QPrinter>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "browser/BlockPagePainter.h"
#include "browser/BlockPdfWriter.h"
#include "browser/BlockPrinting.h"
#include "browser/PdfPrint.h"
#include "tests/browser/ProgramRun.h"
#include "tests/common/TempDir.h"

namespace {

// One layout to print: the display options, the header path and the block length.
struct CCase {
    const char* name;
    bool viewHex;
    int bytesPerLine;
    bool ebcdic;
    std::string path;
    std::size_t length;
    std::vector<std::string> shown;  // texts the pages must show (UTF-8)
};

// Bytes that run through every value, with the EBCDIC cent and not signs
// (0x4A, 0x5F in code page 37) near the start.
std::vector<std::uint8_t> Bytes(std::size_t length)
{
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    const std::uint8_t start[] = {0x4A, 0x5F, 0xC1, 0xC2, 0x4D, 0x5D, 0xE0};  // ¢ ¬ A B ( ) backslash
    // Only the first min(7, length) bytes are replaced.
    for (std::size_t i = 0; i < sizeof start && i < length; ++i)
        bytes[i] = start[i];
    return bytes;
}

// A job laid out for landscape PDF paper, printing to file.
struct CLaidOut {
    // Members start in declaration order: job, then printer, then pages. So pages is built from
    // the moved-in job and from a printer PdfPrinter has already set up.
    CLaidOut(CBlockPrintJob printJob, const std::string& file, const QFont& font)
        : job(std::move(printJob)), pages(job, PdfPrinter(printer, file), font, CMargins{})
    {
    }
    // Landscape with zero millimetre margins, so both writers lay out the same page area.
    static const QPrinter& PdfPrinter(QPrinter& printer, const std::string& file)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file));
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return printer;
    }

    CBlockPrintJob job;
    QPrinter printer{QPrinter::HighResolution};
    CBlockPagePainter pages;
};

class BlockPdfWriterTest : public ::testing::Test {
protected:
    CBlockPrintJob Job(const CCase& c)
    {
        CBlockPrintJob job;
        job.pathName = c.path;
        // The runs of spaces here are expected back as single spaces, because Text squeezes
        // blanks.
        job.infoLine = "File: 1   Block: 1    Comp: none    Len: " + std::to_string(c.length) + " bytes";
        job.bytes = Bytes(c.length);
        job.format.line.viewHex = c.viewHex;
        job.format.line.bytesPerLine = c.bytesPerLine;
        job.format.ebcdic = c.ebcdic;
        job.format.ebcdicCodePage = 37;
        return job;
    }
    CProgramOutcome Run(const std::string& program, const std::vector<std::string>& args)
    {
        const CProgramOutcome outcome = RunProgram(program, args, dir.Path());
        // A nonzero exit fails the test but the outcome is still returned, so later checks report
        // too.
        EXPECT_EQ(outcome.status, 0) << program << ": " << outcome.err;
        return outcome;
    }
    // -layout keeps the page's line structure, and "-" sends the text to stdout.
    std::string Text(const std::string& pdf) { return SqueezeBlanks(Run("/usr/bin/pdftotext", {"-layout", pdf, "-"}).out); }
    // pdfinfo's "Pages:" and "Page size:" lines.
    std::string PagesAndSize(const std::string& pdf)
    {
        std::istringstream info(Run("/usr/bin/pdfinfo", {pdf}).out);
        std::string result;
        // rfind with position 0 matches only at the start of the line.
        for (std::string line; std::getline(info, line);)
            if (line.rfind("Pages:", 0) == 0 || line.rfind("Page size:", 0) == 0)
                result += line + "\n";
        return result;
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            names.push_back(entry.path().filename().string());
        // Sorted so a test can compare the directory listing exactly.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    QFont font = PrinterFont(QStringLiteral("Courier New"), 10);
};

}  // namespace

TEST_F(BlockPdfWriterTest, WritesTheTextAndPagesQtsPrinterWrites)
{
    // A path too long for the header forces an ellipsis; it holds parentheses and a backslash,
    // which PDF string literals must escape.
    const std::string longPath = "/" + std::string(40, 'd') + "/(paren)/back\\slash/" + std::string(400, 'e') + "/tape.aws";
    const CCase cases[] = {
        {"hex, ASCII, many pages", true, 16, false, "/tapes/t.aws", 20000,
         {"Page 1 of ", "File: 1 Block: 1 Comp: none Len: 20000 bytes -- ASCII --", "\n000010 "}},
        {"text only, EBCDIC", false, 40, true, "/tapes/t.aws", 600,
         {"-- EBCDIC --", "\n000000 ¢¬AB()\\"}},
        {"path with an ellipsis", true, 8, true, longPath, 100, {"...", "/tape.aws", "\n000000 4A5FC1C2 4D5DE0"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case rewrites qt.pdf and own.pdf in the same directory.
        CLaidOut laid(Job(c), dir / "qt.pdf", font);
        const CBlockPagePainter& pages = laid.pages;
        QPrinter& printer = laid.printer;
        std::string error;
        // Qt's printer output is the reference that our writer's text, page count and paper size
        // must match.
        ASSERT_TRUE(PrintPagesToPdfWithQt(pages, printer, 1, pages.PageCount(), error)) << error;
        ASSERT_EQ(WriteBlockPdf(pages, printer, dir / "own.pdf", 1, pages.PageCount(), error),
                  EBlockPdfResult::Written)
            << error;

        const std::string text = Text(dir / "own.pdf");
        EXPECT_EQ(text, Text(dir / "qt.pdf"));
        for (const std::string& shown : c.shown)
            EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text.substr(0, 600);
        EXPECT_EQ(PagesAndSize(dir / "own.pdf"), PagesAndSize(dir / "qt.pdf"));
        // The test expects ten spaces between "Pages:" and the count in pdfinfo's output.
        EXPECT_NE(PagesAndSize(dir / "own.pdf").find("Pages: " + std::string(10, ' ') + std::to_string(pages.PageCount()) + "\n"),
                  std::string::npos) << PagesAndSize(dir / "own.pdf");
    }
    for (const std::string& name : Files())
        EXPECT_NE(name.front(), '.') << "a temporary file was left: " << name;
}

TEST_F(BlockPdfWriterTest, APageRangeWritesThosePages)
{
    CLaidOut laid(Job({"", true, 16, false, "/t.aws", 20000, {}}), dir / "range.pdf", font);
    const CBlockPagePainter& pages = laid.pages;
    QPrinter& printer = laid.printer;
    ASSERT_GT(pages.PageCount(), 3);
    std::string error;
    // Pages 2 to 3 inclusive give a two-page file with no page 1.
    ASSERT_EQ(WriteBlockPdf(pages, printer, dir / "range.pdf", 2, 3, error), EBlockPdfResult::Written) << error;
    const std::string text = Text(dir / "range.pdf");
    EXPECT_EQ(text.find("Page 1 of "), std::string::npos);
    EXPECT_NE(text.find("Page 2 of "), std::string::npos);
    EXPECT_NE(text.find("Page 3 of "), std::string::npos);
    EXPECT_NE(PagesAndSize(dir / "range.pdf").find("Pages: " + std::string(10, ' ') + "2\n"), std::string::npos);
}

TEST_F(BlockPdfWriterTest, TextBeyondLatin1GoesToQtsPrinter)
{
    // The path holds a character outside Latin-1, encoded as UTF-8.
    CLaidOut laid(Job({"", true, 16, false, "/tapes/\xCE\xA9mega.aws", 100, {}}), dir / "omega.pdf", font);
    const CBlockPagePainter& pages = laid.pages;
    QPrinter& printer = laid.printer;
    std::string error;
    EXPECT_EQ(WriteBlockPdf(pages, printer, dir / "omega.pdf", 1, pages.PageCount(), error),
              EBlockPdfResult::Unsupported);
    // Unsupported must leave no file behind, so the fallback starts with no output.
    EXPECT_FALSE(std::filesystem::exists(dir / "omega.pdf"));
    // PrintPagesToPdf still produces the file, and the non-Latin-1 text survives.
    ASSERT_TRUE(PrintPagesToPdf(pages, printer, 1, pages.PageCount(), error)) << error;
    EXPECT_NE(Text(dir / "omega.pdf").find("/tapes/\xCE\xA9mega.aws"), std::string::npos);
}

TEST_F(BlockPdfWriterTest, AFailedWriteLeavesTheOldFileAndNothingElse)
{
    // 200000 bytes make a PDF far larger than the 64 KiB limit set below.
    CLaidOut laid(Job({"", true, 16, false, "/t.aws", 200000, {}}), dir / "block.pdf", font);
    const CBlockPagePainter& pages = laid.pages;
    QPrinter& printer = laid.printer;
    std::string error;

    // No such directory.
    EXPECT_EQ(WriteBlockPdf(pages, printer, dir / "no/such/block.pdf", 1, pages.PageCount(), error),
              EBlockPdfResult::Failed);
    // The error carries the strerror text for the missing directory.
    EXPECT_EQ(error, "cannot write the PDF file " + (dir / "no/such/block.pdf") +
                         ": No such file or directory");

    // A write that fails half way (a file size limit): the file already there stays.
    std::ofstream(dir / "block.pdf") << "the old file";
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of ending the
    // process.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit shrinks; the hard limit stays, so the old limit can be restored.
    const rlimit small{64 * 1024, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const EBlockPdfResult own = WriteBlockPdf(pages, printer, dir / "block.pdf", 1, pages.PageCount(), error);
    const std::string ownError = error;
    // Qt's printer is tried under the same limit, before the limit is lifted.
    const bool qt = PrintPagesToPdfWithQt(pages, printer, 1, pages.PageCount(), error);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, handler);

    EXPECT_EQ(own, EBlockPdfResult::Failed);
    EXPECT_EQ(ownError, "cannot write the PDF file " + (dir / "block.pdf") + ": File too large");
    EXPECT_FALSE(qt);
    // Qt's path reports no system error text.
    EXPECT_EQ(error, "cannot write the PDF file " + (dir / "block.pdf"));
    std::ifstream old(dir / "block.pdf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "the old file");
    // Neither writer leaves a partial or temporary file next to the intact old one.
    EXPECT_EQ(Files(), std::vector<std::string>{"block.pdf"});
}

TEST_F(BlockPdfWriterTest, PrintBlockToAPdfFileGoesThroughTheOwnWriter)
{
    const CBlockPrintJob job = Job({"", true, 16, false, "/tapes/t.aws", 3000, {}});
    {
        // The inner scope ends the printing object before the file is read.
        CBlockPrinting printing;
        printing.Printer().setOutputFormat(QPrinter::PdfFormat);
        printing.Printer().setOutputFileName(QString::fromStdString(dir / "dialog.pdf"));
        printing.Print(job, nullptr, true);
    }
    // A Type 3 font in pdffonts' output shows our writer made the file, not Qt's printer.
    EXPECT_NE(Run("/usr/bin/pdffonts", {dir / "dialog.pdf"}).out.find("Type 3"), std::string::npos);
    const std::string text = Text(dir / "dialog.pdf");
    EXPECT_NE(text.find("/tapes/t.aws Page 1 of "), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("\n000000 4A5FC1C2 4D5DE0"), std::string::npos) << text.substr(0, 400);
}

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The printing's settings go to a store of this run's.
    TempDir settings;
    ::setenv("XDG_CONFIG_HOME", settings.Path().c_str(), 1);
    // The QApplication must exist before any test creates printers or fonts.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
