// A block of 2 MiB (the largest the browser reads) dumped, printed to a PDF
// file and previewed, side by side in one run with reading the image
// (`cat IMAGE`):
//   - Ordavis64 --dump and Ordavis64 --print --pdf as a user runs them;
//   - in this process: the dump text, the PDF of every page, and the Print
//     Preview dialog of all its pages up to its first paint, with the number
//     of pages it drew.
//
//   print_bench ORDAVIS64 [WORK_DIR]

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/BenchText.h"
#include "bench/common/ChildRun.h"
#include "browser/BlockPagePainter.h"
#include "browser/PrintPreviewDlg.h"
#include "tape/BlockPrintText.h"
#include "tests/builder/TapeWriter.h"

namespace {

constexpr std::size_t kBlockSize = 2 * 1024 * 1024;

double Best(const std::vector<std::string>& argv)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const CChildMeasure m = RunMeasured(argv);
        if (m.exitCode != 0)
            std::fprintf(stderr, "%s exited with %d\n", argv[1].c_str(), m.exitCode);
        best = std::min(best, m.seconds);
    }
    return best;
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
    std::vector<std::uint8_t> block(kBlockSize);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    {
        tapebuild::TapeWriter out(image, tapebuild::Format::Aws);
        out.WriteBlock(block);
        out.WriteTapeMark();
    }
    std::printf("A block of %s; best of 3 runs each\n\n", Bytes(kBlockSize).c_str());

    const double cat = Best({"/bin/cat", image});
    const double dump = Best({argv[1], "--dump", "0", image});
    const double print = Best({argv[1], "--print", "0", image, "--pdf", dir + "/block.pdf"});
    std::printf("%-40s %9.3f s  %7.1f x cat\n", "cat IMAGE", cat, 1.0);
    std::printf("%-40s %9.3f s  %7.1f x cat\n", "Ordavis64 --dump 0 IMAGE", dump, dump / cat);
    std::printf("%-40s %9.3f s  %7.1f x cat\n", "Ordavis64 --print 0 IMAGE --pdf FILE", print, print / cat);

    CBlockPrintJob job;
    job.pathName = image;
    job.infoLine = "File: 1   Block: 1    Comp: none    Len: 2,097,152 bytes   (200000 hex)";
    job.bytes = block;
    QElapsedTimer timer;
    timer.start();
    const std::string text = BlockDumpText(job.infoLine, job.bytes.data(), job.bytes.size(), job.format);
    const double dumpText = timer.nsecsElapsed() / 1e9;

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir + "/inprocess.pdf"));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    const CBlockPagePainter painter(job, printer, PrinterFont(QStringLiteral("Courier New"), 10), CMargins{});
    timer.restart();
    painter.Print(printer);
    const double pdf = timer.nsecsElapsed() / 1e9;

    timer.restart();
    CPrintPreviewDlg preview(painter, printer, nullptr);
    preview.show();
    QApplication::processEvents();
    preview.Pages()->repaint();
    const double open = timer.nsecsElapsed() / 1e9;

    std::printf("\nIn this process (%s pages of 16 bytes a line):\n", Grouped(static_cast<std::uint64_t>(painter.PageCount())).c_str());
    std::printf("%-40s %9.3f s  (%s of text)\n", "dump text", dumpText, Bytes(text.size()).c_str());
    std::printf("%-40s %9.3f s  %7.1f x dump text\n", "every page to PDF", pdf, pdf / dumpText);
    std::printf("%-40s %9.3f s  %7.1f x dump text; drew %lld of %lld pages\n", "Print Preview open and painted", open,
                open / dumpText, static_cast<long long>(preview.Pages()->PagesDrawn()),
                static_cast<long long>(painter.PageCount()));
    return 0;
}
