// The browser window on the ~1 GiB image of 80-byte blocks (about 12.5
// million rows), side by side with `Ordavis64 --summary` on the same image:
//   - time from start to the first row painted, over the --summary time;
//   - memory the block list adds per row (window with the tape, less the
//     same window empty plus the document's scan alone);
//   - peak memory of the whole browser.
// Each measured run is a child process of this program (a window run is this
// program again with --window or --scan-only), so peak memory is the child's.

#include <QApplication>
#include <QEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/fixer/BenchImages.h"
#include "bench/fixer/ChildRun.h"
#include "browser/MainFrm.h"
#include "browser/MyListView.h"
#include "browser/OrdavisApp.h"
#include "tests/doc/Recorders.h"

namespace {

constexpr std::uint64_t kImageBytes = 1ull << 30;
constexpr int kRounds = 3;

long CurrentRssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

void SyncToDisk(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

// Ends the event loop at the first paint of the list with rows in it, and
// notes when that was on the machine's monotonic clock, which the parent
// reads too: the start-up time then ends where the row is shown, not where
// the child has torn everything down.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(const CMyListView& list) : m_list(list) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_list.model()->rowCount() > 0 && !m_done) {
            m_done = true;
            m_nPaintedAt = std::chrono::steady_clock::now().time_since_epoch().count();
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
    [[nodiscard]] long long PaintedAt() const { return m_nPaintedAt; }

private:
    const CMyListView& m_list;
    bool m_done = false;
    long long m_nPaintedAt = 0;
};

// Child: the browser started on the image, until its first row is painted.
int RunWindow(int argc, char** argv, const std::string& image, const std::string& out, bool scanOnly)
{
    QApplication application(argc, argv);
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    docfix::RecordingSink sink;
    COrdavisApp app(&sink);
    long rows = 0;
    if (scanOnly) {
        // The empty window, and the document's scan with no listing.
        if (!app.InitInstance({}))
            return 1;
        COrdavisDoc doc(app.Settings(), sink);
        if (!doc.OnOpenDocument(image))
            return 1;
        rows = doc.GetChunkCount();
        std::ofstream(out) << CurrentRssKiB() << ' ' << rows << '\n';
        return 0;
    }
    if (!app.InitInstance({image}, false))
        return 1;
    CMainFrame* frame = app.MainFrame();
    FirstPaint watch(*frame->ListView());
    frame->ListView()->viewport()->installEventFilter(&watch);
    frame->resize(1000, 700);
    frame->show();
    QApplication::exec();
    rows = frame->ListView()->model()->rowCount();
    // Scrolling to the end and selecting the last row.
    const auto start = std::chrono::steady_clock::now();
    frame->ListView()->SelectRow(static_cast<int>(rows - 1));
    frame->ListView()->viewport()->repaint();
    const double lastRow = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ofstream(out) << CurrentRssKiB() << ' ' << rows << ' ' << lastRow << ' ' << watch.PaintedAt() << '\n';
    return 0;
}

// Runs the window child; gives the seconds from its start to its first row.
double TimeToFirstRow(const std::vector<std::string>& argv, const std::string& out, CChildMeasure& run)
{
    const long long start = std::chrono::steady_clock::now().time_since_epoch().count();
    run = RunMeasured(argv);
    long rss = 0, rows = 0;
    double lastRow = 0;
    long long paintedAt = 0;
    std::ifstream(out) >> rss >> rows >> lastRow >> paintedAt;
    return paintedAt > start ? std::chrono::duration<double>(std::chrono::steady_clock::duration(paintedAt - start)).count()
                             : run.seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && (std::string(argv[1]) == "--window" || std::string(argv[1]) == "--scan-only"))
        return RunWindow(argc, argv, argv[2], argv[3], std::string(argv[1]) == "--scan-only");
    if (argc < 2) {
        std::fprintf(stderr, "usage: browser_bench ORDAVIS64 [WORK_DIR]\n");
        return 2;
    }
    const std::string ordavis = argv[1];
    const std::filesystem::path work = argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path() / "ordavis-browser-bench";
    std::filesystem::create_directories(work);
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();

    const CBenchImage image = MakeSmallBlockImage((work / "blocks80.aws").string(), kImageBytes);
    // The image's pages go to the disk now: otherwise the window's first
    // settings write (the progress dialog's placement, synced to disk) waits
    // for the file system to write back the whole fresh image, a cost the
    // --summary run, which writes no settings, never pays.
    SyncToDisk(image.path);
    std::printf("Image: %s, %.2f GiB, %llu chunks\n", image.path.c_str(), image.size / double(1ull << 30),
                static_cast<unsigned long long>(image.chunks));

    const std::string windowOut = (work / "window.txt").string();
    const std::string scanOut = (work / "scan.txt").string();
    // Warm the page cache once so that neither side pays the first read.
    (void)RunMeasured({ordavis, "--summary", image.path});
    // The two sides take turns, and each keeps its fastest run: on a shared
    // machine a single run measures the neighbours as much as the program.
    CChildMeasure summary;
    double firstRow = 0;
    long windowPeakKiB = 0;
    for (int round = 0; round < kRounds; ++round) {
        const CChildMeasure s = RunMeasured({ordavis, "--summary", image.path});
        CChildMeasure w;
        const double toFirstRow = TimeToFirstRow({self, "--window", image.path, windowOut}, windowOut, w);
        if (s.exitCode != 0 || w.exitCode != 0) {
            std::printf("a measured run failed: summary %d, window %d\n", s.exitCode, w.exitCode);
            return 1;
        }
        if (round == 0 || s.seconds < summary.seconds)
            summary = s;
        if (round == 0 || toFirstRow < firstRow)
            firstRow = toFirstRow;
        windowPeakKiB = std::max(windowPeakKiB, w.maxRssKiB);
    }
    const CChildMeasure scan = RunMeasured({self, "--scan-only", image.path, scanOut});
    if (scan.exitCode != 0) {
        std::printf("a measured run failed: scan-only %d\n", scan.exitCode);
        return 1;
    }
    long windowRss = 0, rows = 0, scanRss = 0, chunks = 0;
    double lastRow = 0;
    std::ifstream(windowOut) >> windowRss >> rows >> lastRow;
    std::ifstream(scanOut) >> scanRss >> chunks;

    const double perRow = rows > 0 ? (windowRss - scanRss) * 1024.0 / rows : 0;
    std::printf("best of %d runs of each side\n", kRounds);
    std::printf("Ordavis64 --summary:            %.2f s, peak %.1f MiB\n", summary.seconds, summary.maxRssKiB / 1024.0);
    std::printf("window, start to first row:     %.2f s  (%s rows)\n", firstRow, std::to_string(rows).c_str());
    std::printf("  ratio over --summary:         %.2fx  (goal <= 1.3x)\n", firstRow / summary.seconds);
    std::printf("memory the list adds per row:   %.1f bytes  (goal <= 16)\n", perRow);
    std::printf("  window with tape %.1f MiB, empty window + scan %.1f MiB\n", windowRss / 1024.0, scanRss / 1024.0);
    std::printf("peak memory of the browser:     %.1f MiB  (goal < 300)\n", windowPeakKiB / 1024.0);
    std::printf("select the last row:            %.1f ms\n", lastRow * 1000.0);
    return 0;
}
