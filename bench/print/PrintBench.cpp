// A block of 2 MiB (the largest the browser reads) dumped, printed to a PDF
// file and previewed, side by side in one run with reading the image
// (`cat IMAGE`):
//   - Ordavis64 --dump and Ordavis64 --print --pdf as a user runs them, wall
//     and processor time;
//   - in this process, wall and processor time: the dump text, the first
//     pages to PDF through Qt's PDF printer (scaled to the whole block, what
//     every page should come to), every page to PDF through Qt's printer and
//     through our own PDF writer (what --print uses) with its page streams
//     deflated and stored, and the Print Preview
//     dialog of all its pages up to its first paint, with the number of pages
//     it drew, against drawing one page;
//   - one row of a tape of 1,048,576 compressed blocks: --dump and --print
//     against --details of the same row, and --summary, which inflates every
//     block.
//
//   print_bench ORDAVIS64 [WORK_DIR]
//
// A command that takes longer than a few seconds runs once, not three times.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/BenchImages.h"
#include "bench/common/BenchText.h"
#include "bench/common/ChildRun.h"
#include "browser/print/BlockPagePainter.h"
#include "browser/print/BlockPdfWriter.h"
#include "browser/print/PdfPrint.h"
#include "browser/print/PrintPreviewDlg.h"
#include "tape/report/BlockPrintText.h"
#include "tests/builder/PlanWriter.h"

namespace {

constexpr std::size_t kBlockSize = 2 * 1024 * 1024;
constexpr double kLongRun = 5.0;  // seconds after which one run is enough
constexpr std::int64_t kFirstPages = 50;
constexpr std::uint64_t kManyBlocks = 1048576;

CChildMeasure Best(const std::vector<std::string>& argv)
{
    CChildMeasure best;
    best.seconds = 1e9;
    for (int run = 0; run < 3; ++run) {
        const CChildMeasure m = RunMeasured(argv);
        if (m.exitCode != 0)
            std::fprintf(stderr, "%s exited with %d\n", argv[1].c_str(), m.exitCode);
        if (m.seconds < best.seconds)
            best = m;
        if (m.seconds > kLongRun)
            break;
    }
    return best;
}

// Wall and processor time since it started.
class CClock {
public:
    CClock() { Restart(); }
    void Restart()
    {
        m_wall.start();
        m_cpu = std::clock();
    }
    [[nodiscard]] double Wall() const { return static_cast<double>(m_wall.nsecsElapsed()) / 1e9; }
    [[nodiscard]] double Cpu() const { return static_cast<double>(std::clock() - m_cpu) / CLOCKS_PER_SEC; }

private:
    QElapsedTimer m_wall;
    std::clock_t m_cpu = 0;
};

struct CTimes {
    double wall = 0;
    double cpu = 0;
};

CTimes Took(const CClock& clock) { return {clock.Wall(), clock.Cpu()}; }

void Row(const char* what, const CTimes& t, double reference, const char* against)
{
    std::printf("%-44s %9.3f s  %8.1f x %-26s (processor %.3f s)\n", what, t.wall, t.wall / reference, against, t.cpu);
}

void ChildRow(const char* what, const CChildMeasure& m, double cat)
{
    std::printf("%-44s %9.3f s  %8.1f x cat   (processor %.3f s)\n", what, m.seconds, m.seconds / cat, m.cpuSeconds);
}

void RowAgainst(const char* what, const CChildMeasure& m, double base, const char* baseName)
{
    std::printf("%-50s %9.3f s  %6.2f x %s   (processor %.3f s)\n", what, m.seconds, m.seconds / base, baseName,
                m.cpuSeconds);
}

void SetUpPdf(QPrinter& printer, const std::string& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: print_bench ORDAVIS64 [WORK_DIR]\n");
        return 2;
    }
    QApplication app(argc, argv);
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/print-bench-XXXXXX")
                                : QString());
    const std::string dir = temp.path().toStdString();
    const std::string image = dir + "/big.aws";
    // The commands run with settings of their own, not this machine's: the
    // default printer font and margins, and 16 bytes a line as printed in
    // this process below.
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    std::filesystem::create_directories(dir + "/Halvren");
    std::ofstream(dir + "/Halvren/Ordavis64.conf") << "[Settings]\nDynamicBPR=0\nBytesPerLine=16\nEBCDICMode=0\n";
    std::vector<std::uint8_t> block(kBlockSize);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    {
        tapebuild::TapeWriter out(image, tapebuild::Format::Aws);
        out.WriteBlock(block);
        out.WriteTapeMark();
    }
    std::printf("A block of %s; best of up to 3 runs each\n\n", Bytes(kBlockSize).c_str());

    const CChildMeasure cat = Best({"/bin/cat", image});
    const CChildMeasure dump = Best({argv[1], "--dump", "0", image});
    const CChildMeasure print = Best({argv[1], "--print", "--force", "0", image, "--pdf", dir + "/block.pdf"});
    ChildRow("cat IMAGE", cat, cat.seconds);
    ChildRow("Ordavis64 --dump 0 IMAGE", dump, cat.seconds);
    ChildRow("Ordavis64 --print 0 IMAGE --pdf FILE", print, cat.seconds);
    std::printf("%-44s %9s    %s\n", "  PDF written", "", Bytes(std::filesystem::file_size(dir + "/block.pdf")).c_str());

    CBlockPrintJob job;
    job.pathName = image;
    job.infoLine = "File: 1   Block: 1    Comp: none    Len: 2,097,152 bytes   (200000 hex)";
    job.bytes = block;
    CClock timer;
    const std::string text = BlockDumpText(job.infoLine, job.bytes.data(), job.bytes.size(), job.format);
    const CTimes dumpText = Took(timer);

    QPrinter firstPrinter(QPrinter::HighResolution);
    SetUpPdf(firstPrinter, dir + "/first.pdf");
    const CBlockPagePainter first(job, firstPrinter, PrinterFont(QStringLiteral("Courier New"), 10), CMargins{});
    timer.Restart();
    first.Print(firstPrinter, 1, kFirstPages);
    const CTimes firstPages = Took(timer);

    QPrinter printer(QPrinter::HighResolution);
    SetUpPdf(printer, dir + "/inprocess.pdf");
    const CBlockPagePainter painter(job, printer, PrinterFont(QStringLiteral("Courier New"), 10), CMargins{});
    const auto pages = static_cast<double>(painter.PageCount());
    std::string error;
    timer.Restart();
    if (!PrintPagesToPdfWithQt(painter, printer, 1, painter.PageCount(), error))
        std::fprintf(stderr, "%s\n", error.c_str());
    const CTimes pdf = Took(timer);
    timer.Restart();
    if (WriteBlockPdf(painter, printer, dir + "/own.pdf", 1, painter.PageCount(), error) != EBlockPdfResult::Written)
        std::fprintf(stderr, "own PDF writer: %s\n", error.c_str());
    const CTimes own = Took(timer);
    timer.Restart();
    if (WriteBlockPdf(painter, printer, dir + "/stored.pdf", 1, painter.PageCount(), error, 0) !=
        EBlockPdfResult::Written)
        std::fprintf(stderr, "own PDF writer: %s\n", error.c_str());
    const CTimes stored = Took(timer);

    // One page drawn at the preview's scale on an image of a sheet's size.
    QImage sheet(900, 700, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    timer.Restart();
    {
        QPainter on(&sheet);
        on.scale(900.0 / printer.paperRect(QPrinter::DevicePixel).width(),
                 900.0 / printer.paperRect(QPrinter::DevicePixel).width());
        painter.DrawPage(on, 1);
    }
    const CTimes screenPage = Took(timer);

    timer.Restart();
    CPrintPreviewDlg preview(painter, printer, nullptr);
    preview.show();
    QApplication::processEvents();
    preview.Pages()->repaint();
    const CTimes open = Took(timer);

    // Qt's own preview on the same pages: it records every page before it
    // shows the first.
    timer.Restart();
    {
        QPrintPreviewWidget qtPreview(&printer);
        QObject::connect(&qtPreview, &QPrintPreviewWidget::paintRequested,
                         [&painter](QPrinter* on) { painter.Print(*on, 1, painter.PageCount()); });
        qtPreview.resize(900, 700);
        qtPreview.show();
        qtPreview.updatePreview();
        QApplication::processEvents();
    }
    const CTimes qtOpen = Took(timer);

    std::printf("\nIn this process (%s pages of 16 bytes a line, %s of dump text):\n",
                Grouped(static_cast<std::uint64_t>(painter.PageCount())).c_str(), Bytes(text.size()).c_str());
    const double scaled = firstPages.wall * pages / static_cast<double>(kFirstPages);
    Row("dump text", dumpText, dumpText.wall, "dump text");
    Row("the first 50 pages to PDF through Qt", firstPages, dumpText.wall, "dump text");
    Row("every page to PDF through Qt", pdf, scaled, "50 pages scaled to all");
    Row("", pdf, dumpText.wall, "dump text");
    Row("every page to PDF, our own writer", own, pdf.wall, "through Qt");
    Row("", own, dumpText.wall, "dump text");
    std::printf("%-44s %9s    %s against %s through Qt\n", "  PDF written", "",
                Bytes(std::filesystem::file_size(dir + "/own.pdf")).c_str(),
                Bytes(std::filesystem::file_size(dir + "/inprocess.pdf")).c_str());
    Row("  the same, page streams not deflated", stored, own.wall, "deflated");
    std::printf("%-44s %9s    %s\n", "  PDF written", "", Bytes(std::filesystem::file_size(dir + "/stored.pdf")).c_str());
    Row("one page drawn on a screen image", screenPage, screenPage.wall, "one page on screen");
    Row("Print Preview open and painted", open, screenPage.wall, "one page on screen");
    Row("Qt's QPrintPreviewWidget on the same pages", qtOpen, open.wall, "our Print Preview");
    std::printf("%-44s %9s    drew %lld of %lld pages\n", "", "", static_cast<long long>(preview.Pages()->PagesDrawn()),
                static_cast<long long>(painter.PageCount()));

    // One row of a tape of many compressed blocks: the report commands on one
    // row list the tape from its headers and read only that row's block, so
    // dumping and printing it cost what its details cost.
    const CBenchImage het = MakeHetImage(dir + "/many.het", kManyBlocks);
    const std::string row = std::to_string(kManyBlocks / 2);
    std::printf("\nOne row of a HET zlib tape of %s 800-byte blocks (%s); best of up to 3 runs each\n",
                Grouped(kManyBlocks).c_str(), Bytes(het.size).c_str());
    const CChildMeasure details = Best({argv[1], "--details", row, het.path});
    const CChildMeasure dumpRow = Best({argv[1], "--dump", row, het.path});
    const CChildMeasure printRow = Best({argv[1], "--print", "--force", row, het.path, "--pdf", dir + "/row.pdf"});
    const CChildMeasure summary = Best({argv[1], "--summary", het.path});
    RowAgainst("Ordavis64 --details ROW IMAGE", details, details.seconds, "--details");
    RowAgainst("Ordavis64 --dump ROW IMAGE", dumpRow, details.seconds, "--details");
    RowAgainst("Ordavis64 --print ROW IMAGE --pdf FILE", printRow, details.seconds, "--details");
    RowAgainst("Ordavis64 --summary IMAGE (inflates every block)", summary, details.seconds, "--details");
    return 0;
}
