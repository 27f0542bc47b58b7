// How the window answers during a slow load: a HET tape of bzip2 blocks,
// every one of which the size pass decompresses, opened in the browser with
// its real progress dialog. A timer that wants to run every millisecond
// records when the window's events actually run; the longest gap is how long
// the window stood still. A second load is cancelled half-way by a click on
// Cancel; the time from the click to the dialog going away is how late
// Cancel acts. Both are set side by side with the load's time per block, the unit
// of work between two chances to poll.
//
//   progress_bench [WORK_DIR]

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "browser/dialogs/ProgDlg.h"
#include "browser/frame/MainFrm.h"
#include "browser/frame/OrdavisApp.h"
#include "tape/doc/ParallelInflate.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/tape/doc/Recorders.h"

namespace {

namespace tb = tapebuild;

constexpr int kBlocks = 1500;  // a load of a second or more, so that Cancel lands mid-way
constexpr std::size_t kBlockSize = 65535;
constexpr double kCancelAfterSeconds = 0.3;  // into the size pass

CProgressDlg* OpenProgressDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<CProgressDlg*>(widget);
        if (dialog != nullptr && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Calls back when the watched widget hides.
class CHideWatch final : public QObject {
public:
    explicit CHideWatch(std::function<void()> onHide) : m_onHide(std::move(onHide)) {}
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_onHide();
        return false;
    }

private:
    std::function<void()> m_onHide;
};

struct CLoadWatch {
    double longestGapMs = 0;
    double loadSeconds = 0;
    double cancelToEndMs = -1;
};

// Opens the tape; with cancelAfter > 0 clicks Cancel that many seconds into
// the size pass and notes when the dialog goes.
CLoadWatch WatchLoad(COrdavisApp& app, const std::string& path, double cancelAfter)
{
    CLoadWatch watch;
    QElapsedTimer clock;
    QElapsedTimer sinceCancel;
    QElapsedTimer sizingSince;
    qint64 last = 0;
    CHideWatch hideWatch([&] {
        if (watch.cancelToEndMs < 0)
            watch.cancelToEndMs = static_cast<double>(sinceCancel.nsecsElapsed()) / 1e6;
    });
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        watch.longestGapMs = std::max(watch.longestGapMs, static_cast<double>(now - last) / 1e6);
        last = now;
        CProgressDlg* dialog = OpenProgressDialog();
        const bool sizing = dialog != nullptr && dialog->windowTitle().contains(QStringLiteral("Calculating"));
        if (sizing && !sizingSince.isValid())
            sizingSince.start();
        if (cancelAfter > 0 && sizing && !sinceCancel.isValid() && sizingSince.nsecsElapsed() / 1e9 >= cancelAfter) {
            sinceCancel.start();
            dialog->installEventFilter(&hideWatch);
            dialog->CancelButton()->click();
        }
    });
    clock.start();
    ticker.start();
    (void)app.MainFrame()->OpenDocumentFile(path);
    ticker.stop();
    watch.loadSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    return watch;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::filesystem::path work = argc > 1 ? std::filesystem::path(argv[1])
                                                : std::filesystem::temp_directory_path() / "ordavis-progress-bench";
    std::filesystem::create_directories(work);
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());

    tb::TapePlan plan(tb::Format::HetBzip2);
    plan.Blocks(kBlocks, kBlockSize, tb::Fill::Text).TapeMark();
    const tb::Image image = tb::Build(plan);
    const std::string path = (work / "bzip2-blocks.het").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.bytes.data()),
                                                 static_cast<std::streamsize>(image.bytes.size()));

    docfix::RecordingSink sink;
    COrdavisApp app(&sink);
    if (!app.InitInstance({}, false))
        return 1;
    app.MainFrame()->resize(900, 600);
    app.MainFrame()->show();
    QApplication::processEvents();

    const CLoadWatch whole = WatchLoad(app, path, 0);
    const CLoadWatch cancelled = WatchLoad(app, path, kCancelAfterSeconds);
    const double blockMs = whole.loadSeconds * 1000.0 / kBlocks;

    std::printf("Tape: %d bzip2 blocks of %zu bytes, inflated on %d threads\n", kBlocks, kBlockSize,
                InflateThreadCount(0));
    std::printf("load:                                %.2f s, %.1f ms a block\n", whole.loadSeconds, blockMs);
    std::printf("longest the window stood still:      %.1f ms  (%.1f blocks; goal <= 50 ms)\n", whole.longestGapMs,
                whole.longestGapMs / blockMs);
    std::printf("Cancel clicked to the dialog gone:   %.1f ms  (%.1f blocks; goal <= 50 ms)\n",
                cancelled.cancelToEndMs, cancelled.cancelToEndMs / blockMs);
    std::filesystem::remove(path);
    return cancelled.cancelToEndMs >= 0 ? 0 : 1;
}
