// The Tape Summary of a tape with a million files (a report of some 270 MB):
// how long the window stands still from the command to the first paint of
// the report dialog, side by side in one run with `cat IMAGE` and with
// `Ordavis64 --summary IMAGE` (which scans, lists and writes the same text).
// The window run is this program again with --window, a child process like
// the others. The same run then copies the whole report (Ctrl+A, Ctrl+C):
// how long the window stands still for it, and the resident memory before
// the command, with the report and its copy, and after the dialog closed
// (the clipboard still holding the copy, as it must), and the copy against
// copying its bytes once in memory. The copy is built beside the window: the
// figure that matters is the longest the window stands still meanwhile
// (timer ticks every 2 ms measure it), beside the time until the clipboard
// holds the copy.
//
//   report_bench ORDAVIS64 [WORK_DIR]
//
// REPORT_BENCH_FILES changes the number of files (default 1000000).

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QSettings>
#include <QTimer>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/common/BenchText.h"
#include "bench/common/ChildRun.h"
#include "bench/common/CurrentRss.h"
#include "browser/dialogs/ReportDlg.h"
#include "browser/frame/MainFrm.h"
#include "browser/frame/OrdavisApp.h"
#include "browser/ui/CommandIds.h"
#include "browser/ui/ModalDialog.h"
#include "tests/builder/PlanWriter.h"
#include "tests/tape/doc/Recorders.h"
#include "utility/widgets/BackgroundClipboard.h"
#include "utility/widgets/ReportTextView.h"

namespace {

constexpr int kRuns = 3;

// One 800-byte block and a tapemark per file.
std::uint64_t MakeManyFilesImage(const std::string& path, std::uint64_t files)
{
    tapebuild::TapeWriter out(path, tapebuild::Format::Aws);
    std::array<std::uint8_t, 800> block{};
    for (std::uint64_t f = 0; f < files; ++f) {
        block[0] = static_cast<std::uint8_t>(f);
        out.WriteBlock(block);
        out.WriteTapeMark();
    }
    out.Finish();
    return out.BytesWritten();
}

// Notes the first paint of the report text's viewport.
class FirstPaint final : public QObject {
public:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
    bool painted = false;
};

// Child: the browser on the image; the Tape Summary command until its text
// is painted. Writes the seconds to out.
int RunWindow(int argc, char** argv, const std::string& image, const std::string& out)
{
    QApplication application(argc, argv);
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    docfix::RecordingSink sink;
    COrdavisApp app(&sink);
    if (!app.InitInstance({image}, false))
        return 1;
    CMainFrame* frame = app.MainFrame();
    frame->resize(1000, 700);
    frame->show();
    QApplication::processEvents();

    QElapsedTimer clock;
    double seconds = -1;
    double copySeconds = -1;
    double copyStill = -1;
    double copyMiB = 0;
    double plainSeconds = -1;
    const long rssBefore = CurrentRssKiB();
    long rssWithReport = 0;
    long rssWithCopy = 0;
    SetModalHook([&](QDialog& dialog) {
        auto* report = dynamic_cast<CReportDlg*>(&dialog);
        if (report == nullptr)
            return static_cast<int>(QDialog::Rejected);
        dialog.show();
        FirstPaint watch;
        report->Edit()->viewport()->installEventFilter(&watch);
        while (!watch.painted)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        report->Edit()->viewport()->removeEventFilter(&watch);
        rssWithReport = CurrentRssKiB();
        QElapsedTimer copyClock;
        copyClock.start();
        report->Edit()->SelectAll();  // what Ctrl+A and Ctrl+C call
        report->Edit()->Copy();
        copyStill = static_cast<double>(copyClock.nsecsElapsed()) / 1e9;
        QTimer tick;
        tick.start(2);
        double last = copyStill;
        while (CopyInProgress()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            const double now = static_cast<double>(copyClock.nsecsElapsed()) / 1e9;
            copyStill = std::max(copyStill, now - last);
            last = now;
        }
        copySeconds = last;
        const QByteArray copied = QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain"));
        copyMiB = static_cast<double>(copied.size()) / (1 << 20);
        rssWithCopy = CurrentRssKiB();
        {
            // The floor of any copy: the same bytes copied once in memory.
            QElapsedTimer plainClock;
            plainClock.start();
            const QByteArray once(copied.constData(), copied.size());
            plainSeconds = static_cast<double>(plainClock.nsecsElapsed()) / 1e9;
        }
        return static_cast<int>(QDialog::Accepted);
    });
    clock.start();
    if (!frame->Execute(ID_TAPE_SUMMARY) || seconds < 0)
        return 1;
    QApplication::processEvents();
    const long rssAfter = CurrentRssKiB();
    std::ofstream(out) << seconds << ' ' << copySeconds << ' ' << copyStill << ' ' << plainSeconds << ' ' << copyMiB << ' ' << rssBefore << ' ' << rssWithReport
                       << ' ' << rssWithCopy << ' ' << rssAfter << '\n';
    return 0;
}

double Best(const std::vector<std::string>& argv, const char* what)
{
    double best = 0;
    for (int run = 0; run < kRuns; ++run) {
        const CChildMeasure m = RunMeasured(argv);
        if (m.exitCode != 0) {
            std::printf("%s failed with status %d\n", what, m.exitCode);
            std::exit(1);
        }
        best = run == 0 ? m.seconds : std::min(best, m.seconds);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--window")
        return RunWindow(argc, argv, argv[2], argv[3]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: report_bench ORDAVIS64 [WORK_DIR]\n");
        return 2;
    }
    const std::string ordavis = argv[1];
    const std::filesystem::path work =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path() / "ordavis-report-bench";
    std::filesystem::create_directories(work);
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::uint64_t files = NumberFromEnv("REPORT_BENCH_FILES", 1000000);

    const std::string image = (work / "many-files.aws").string();
    const std::uint64_t bytes = MakeManyFilesImage(image, files);
    std::printf("Image: %s, %.0f MiB, %llu files\n", image.c_str(), static_cast<double>(bytes) / (1 << 20),
                static_cast<unsigned long long>(files));

    const std::string windowOut = (work / "window.txt").string();
    (void)RunMeasured({"cat", image});
    const double cat = Best({"cat", image}, "cat");
    const double summary = Best({ordavis, "--summary", image}, "Ordavis64 --summary");
    double still = 0;
    double copy = 0;
    double copyStill = 0;
    double plainCopy = 0;
    double copyMiB = 0;
    long rssBefore = 0, rssWithReport = 0, rssWithCopy = 0, rssAfter = 0;
    for (int run = 0; run < kRuns; ++run) {
        if (RunMeasured({self, "--window", image, windowOut}).exitCode != 0) {
            std::printf("the window run failed\n");
            return 1;
        }
        double seconds = 0, copySeconds = 0, stillSeconds = 0, plainSeconds = 0;
        std::ifstream(windowOut) >> seconds >> copySeconds >> stillSeconds >> plainSeconds >> copyMiB >> rssBefore >> rssWithReport >> rssWithCopy >>
            rssAfter;
        still = run == 0 ? seconds : std::min(still, seconds);
        copy = run == 0 ? copySeconds : std::min(copy, copySeconds);
        copyStill = run == 0 ? stillSeconds : std::min(copyStill, stillSeconds);
        plainCopy = run == 0 ? plainSeconds : std::min(plainCopy, plainSeconds);
    }

    std::printf("cat IMAGE:                                %.3f s\n", cat);
    std::printf("Ordavis64 --summary IMAGE:                %.3f s  (%.2fx cat)\n", summary, summary / cat);
    std::printf("window still, command to report painted:  %.3f s  (%.2fx cat, %.2fx --summary)\n", still,
                still / cat, still / summary);
    std::printf("copy the whole report (Ctrl+A, Ctrl+C):   %.3f s  (%.2fx cat, %.2fx --summary), %.0f MiB of text\n",
                copy, copy / cat, copy / summary, copyMiB);
    std::printf("  longest the window stood still for it:  %.3f s  (%.3fx the copy)\n", copyStill, copyStill / copy);
    std::printf("  the same bytes copied once in memory:   %.3f s  (copy is %.2fx that)\n", plainCopy,
                copy / plainCopy);
    std::printf("resident memory: before %.0f MiB, report shown %.0f MiB, copied %.0f MiB, dialog closed %.0f MiB\n",
                rssBefore / 1024.0, rssWithReport / 1024.0, rssWithCopy / 1024.0, rssAfter / 1024.0);
    std::printf("  held after closing, beyond the copy:    %.0f MiB\n",
                (rssAfter - rssBefore) / 1024.0 - copyMiB);
    std::filesystem::remove(image);
    return 0;
}
