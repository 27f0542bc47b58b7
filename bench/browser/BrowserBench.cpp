// The browser window on the ~1 GiB image of 80-byte blocks (about 12.5
// million rows), side by side with `Ordavis64 --summary` on the same image:
//   - time from the start of `Ordavis64 IMAGE` to the first row painted (the
//     program's trace says when), over the --summary time;
//   - memory the block list adds per row (window with the tape, less the
//     same window empty plus the document's scan alone);
//   - peak memory of the whole browser, and selecting the last row;
//   - what the scan-ahead thread and our own list view buy: the first row
//     without the thread, and the memory a QTableView over the same rows
//     adds per row;
//   - Next File from the first row to the tapemark at the end of the one
//     file, beside a row-by-row search for that tapemark over the same rows.
// Each measured run is a child process of this program (the memory runs are
// this program again with --window or --scan-only), so peak memory is the
// child's.

#include <QApplication>
#include <QEvent>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common/BenchImages.h"
#include "bench/common/ChildRun.h"
#include "bench/common/CurrentRss.h"
#include "browser/frame/BlockListModel.h"
#include "browser/frame/MainFrm.h"
#include "browser/frame/MyListView.h"
#include "browser/frame/OrdavisApp.h"
#include "browser/settings/StoredSettings.h"
#include "browser/ui/CommandIds.h"
#include "tape/doc/ScanAhead.h"
#include "tape/report/BlockListing.h"
#include "tests/tape/doc/Recorders.h"

namespace {

constexpr std::uint64_t kImageBytes = 1ull << 30;
constexpr int kRounds = 3;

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
    explicit FirstPaint(const QAbstractItemView& list) : m_list(list) {}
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
    const QAbstractItemView& m_list;
    bool m_done = false;
    long long m_nPaintedAt = 0;
};

enum class EChild { Window, WindowWithoutScanAhead, ScanOnly };

// Child: the browser started on the image, until its first row is painted.
int RunWindow(int argc, char** argv, const std::string& image, const std::string& out, EChild mode)
{
    const auto started = std::chrono::steady_clock::now();
    const bool scanOnly = mode == EChild::ScanOnly;
    // As the program starts: the image is scanned ahead while Qt starts.
    std::optional<CScanAhead> ahead;
    if (mode == EChild::Window)
        ahead.emplace(image);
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
        COrdavisDoc doc(ReadStoredSettings(), sink);
        if (!doc.OnOpenDocument(image))
            return 1;
        rows = doc.GetChunkCount();
        std::ofstream(out) << CurrentRssKiB() << ' ' << rows << '\n';
        return 0;
    }
    if (!app.InitInstance({image}, false, ahead ? &*ahead : nullptr))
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

    const auto secondsSince = [](std::chrono::steady_clock::time_point from) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    };
    frame->ListView()->SelectRow(0);
    const auto jump = std::chrono::steady_clock::now();
    frame->Execute(ID_NEXT_FILE);
    const double nextFile = secondsSince(jump);
    if (frame->ListView()->CurrentRow() != rows - 1)
        return 1;
    const CBlockListing& listing = frame->ListView()->Listing();
    const auto walk = std::chrono::steady_clock::now();
    std::int32_t mark = 1;
    while (mark < listing.RowCount() && !listing.IsTapeMarkRow(mark))
        ++mark;
    const double rowByRow = secondsSince(walk);
    if (mark != rows - 1)
        return 1;
    const double firstRow =
        static_cast<double>(watch.PaintedAt() - started.time_since_epoch().count()) *
        std::chrono::steady_clock::period::num / std::chrono::steady_clock::period::den;
    std::ofstream(out) << CurrentRssKiB() << ' ' << rows << ' ' << lastRow << ' ' << firstRow << ' ' << nextFile << ' '
                       << rowByRow << '\n';
    return 0;
}

// Child: the same rows in a QTableView beside the empty window, as the list
// would be with Qt's own table, until its first row is painted.
int RunTableView(int argc, char** argv, const std::string& image, const std::string& out)
{
    const auto started = std::chrono::steady_clock::now();
    QApplication application(argc, argv);
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    docfix::RecordingSink sink;
    COrdavisApp app(&sink);
    if (!app.InitInstance({}))
        return 1;
    COrdavisDoc doc(ReadStoredSettings(), sink);
    if (!doc.OnOpenDocument(image))
        return 1;
    CBlockListing listing;
    if (!listing.Populate(doc))
        return 1;
    CBlockListModel model(listing);
    model.Publish();
    QTableView view;
    view.setModel(&model);
    FirstPaint watch(view);
    view.viewport()->installEventFilter(&watch);
    view.resize(1000, 700);
    view.show();
    QApplication::exec();
    const double firstRow =
        static_cast<double>(watch.PaintedAt() - started.time_since_epoch().count()) *
        std::chrono::steady_clock::period::num / std::chrono::steady_clock::period::den;
    std::ofstream(out) << CurrentRssKiB() << ' ' << model.rowCount() << ' ' << 0 << ' ' << firstRow << '\n';
    return 0;
}

// The program itself, `Ordavis64 IMAGE` on the offscreen platform with
// fresh settings, from its start until its trace says the list shows its
// first rows; then it is killed. Gives the seconds and the peak memory up to
// then, or a negative time when the program ended without showing rows.
struct CFirstRow {
    double seconds = -1;
    long maxRssKiB = 0;
};

CFirstRow TimeProgramToFirstRow(const std::string& ordavis, const std::string& image, const std::string& configDir)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(devNull, 1) < 0 || ::dup2(pipeFds[1], 2) < 0)
            ::_exit(121);
        ::close(pipeFds[0]);
        ::setenv("ORDAVIS_TRACE", "1", 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
        ::execl(ordavis.c_str(), ordavis.c_str(), image.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0)
        throw std::runtime_error("fork failed");
    ::close(pipeFds[1]);

    CFirstRow result;
    std::string seen;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0)
            seen.append(buffer, static_cast<std::size_t>(got));
        if (seen.find("block list shows its first rows") != std::string::npos) {
            result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    ::kill(pid, SIGKILL);
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.maxRssKiB = usage.ru_maxrss;
    return result;
}

// The seconds from a window child's start to its first row, as it wrote them.
double ChildFirstRow(const std::string& out)
{
    long rss = 0, rows = 0;
    double lastRow = 0, firstRow = 0;
    std::ifstream(out) >> rss >> rows >> lastRow >> firstRow;
    return firstRow;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4) {
        const std::string mode = argv[1];
        if (mode == "--window")
            return RunWindow(argc, argv, argv[2], argv[3], EChild::Window);
        if (mode == "--window-without-scan-ahead")
            return RunWindow(argc, argv, argv[2], argv[3], EChild::WindowWithoutScanAhead);
        if (mode == "--table-view")
            return RunTableView(argc, argv, argv[2], argv[3]);
        if (mode == "--scan-only")
            return RunWindow(argc, argv, argv[2], argv[3], EChild::ScanOnly);
    }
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
    const std::string noAheadOut = (work / "no-ahead.txt").string();
    // Warm the page cache once so that neither side pays the first read.
    (void)RunMeasured({ordavis, "--summary", image.path});
    // The two sides take turns, and each keeps its fastest run: on a shared
    // machine a single run measures the neighbours as much as the program.
    CChildMeasure summary;
    double firstRow = 0;
    double withAhead = 1e30, withoutAhead = 1e30;
    long windowPeakKiB = 0;
    for (int round = 0; round < kRounds; ++round) {
        const CChildMeasure s = RunMeasured({ordavis, "--summary", image.path});
        const std::string configDir = (work / ("config-" + std::to_string(round))).string();
        std::filesystem::remove_all(configDir);
        const CFirstRow program = TimeProgramToFirstRow(ordavis, image.path, configDir);
        const CChildMeasure w = RunMeasured({self, "--window", image.path, windowOut});
        const CChildMeasure n = RunMeasured({self, "--window-without-scan-ahead", image.path, noAheadOut});
        if (s.exitCode != 0 || program.seconds < 0 || w.exitCode != 0 || n.exitCode != 0) {
            std::printf("a measured run failed: summary %d, program %s, window %d, without scan-ahead %d\n",
                        s.exitCode, program.seconds < 0 ? "showed no rows" : "ok", w.exitCode, n.exitCode);
            return 1;
        }
        withAhead = std::min(withAhead, ChildFirstRow(windowOut));
        withoutAhead = std::min(withoutAhead, ChildFirstRow(noAheadOut));
        if (round == 0 || s.seconds < summary.seconds)
            summary = s;
        if (round == 0 || program.seconds < firstRow)
            firstRow = program.seconds;
        windowPeakKiB = std::max({windowPeakKiB, w.maxRssKiB, program.maxRssKiB});
    }
    const CChildMeasure scan = RunMeasured({self, "--scan-only", image.path, scanOut});
    const std::string tableOut = (work / "table.txt").string();
    const CChildMeasure table = RunMeasured({self, "--table-view", image.path, tableOut});
    if (scan.exitCode != 0 || table.exitCode != 0) {
        std::printf("a measured run failed: scan-only %d, table view %d\n", scan.exitCode, table.exitCode);
        return 1;
    }
    long tableRss = 0, tableRows = 0;
    std::ifstream(tableOut) >> tableRss >> tableRows;
    long windowRss = 0, rows = 0, scanRss = 0, chunks = 0;
    double lastRow = 0, firstRowSeen = 0, nextFile = 0, rowByRow = 0;
    std::ifstream(windowOut) >> windowRss >> rows >> lastRow >> firstRowSeen >> nextFile >> rowByRow;
    std::ifstream(scanOut) >> scanRss >> chunks;

    const double perRow = rows > 0 ? (windowRss - scanRss) * 1024.0 / rows : 0;
    std::printf("best of %d runs of each side\n", kRounds);
    std::printf("Ordavis64 --summary:            %.2f s, peak %.1f MiB\n", summary.seconds, summary.maxRssKiB / 1024.0);
    std::printf("window, start to first row:     %.2f s  (%s rows)\n", firstRow, std::to_string(rows).c_str());
    std::printf("  ratio over --summary:         %.2fx  (goal <= 1.3x)\n", firstRow / summary.seconds);
    std::printf("scan-ahead thread, first row:   %.2f s with, %.2f s without  (%.2fx)\n", withAhead, withoutAhead,
                withoutAhead / withAhead);
    std::printf("memory the list adds per row:   %.1f bytes  (goal <= 16)\n", perRow);
    std::printf("  window with tape %.1f MiB, empty window + scan %.1f MiB\n", windowRss / 1024.0, scanRss / 1024.0);
    std::printf("  the same rows in a QTableView: %.1f bytes a row (%.1f MiB), %.2fx ours\n",
                tableRows > 0 ? (tableRss - scanRss) * 1024.0 / tableRows : 0, tableRss / 1024.0,
                perRow > 0 && tableRows > 0 ? (tableRss - scanRss) * 1024.0 / tableRows / perRow : 0);
    std::printf("peak memory of the browser:     %.1f MiB  (goal < 300)\n", windowPeakKiB / 1024.0);
    std::printf("select the last row:            %.1f ms\n", lastRow * 1000.0);
    std::printf("Next File over the whole tape:  %.3f ms  (row-by-row search of the same rows %.1f ms, %.0fx)\n",
                nextFile * 1000.0, rowByRow * 1000.0, nextFile > 0 ? rowByRow / nextFile : 0.0);
    return 0;
}
