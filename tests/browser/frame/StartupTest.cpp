// Start-up from the command line, its failure path, and the settings that a
// restart keeps.

#include <QAction>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QToolBar>

#include <functional>
#include <string>
#include <vector>

#include "browser/ui/CommandIds.h"
#include "tape/doc/MessageSink.h"
#include "tape/report/BlockListing.h"
#include "tests/browser/frame/FrameFixture.h"

namespace framefix {
namespace {

using StartupTest = FrameTest;

TEST_F(StartupTest, AnImagePathOpensBeforeTheWindowShows)
{
    // The 21 expected rows depend on the image that TwoDataSets() builds. The list must already
    // hold them when Start returns, while the frame is visible.
    ASSERT_TRUE(StartWith(TwoDataSets()));
    EXPECT_EQ(List().model()->rowCount(), 21);
    EXPECT_TRUE(Frame().isVisible());
}

TEST_F(StartupTest, AnImageThatFailsToOpenEndsStartUpWithoutTheWindow)
{
    // Start returns false for a path that does not exist. Exactly one error message reaches the
    // fixture's sink, and the frame is never shown.
    EXPECT_FALSE(Start({images.filePath("missing.aws").toStdString()}));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, EMessageIcon::Error);
    EXPECT_FALSE(Frame().isVisible());
}

TEST_F(StartupTest, TheProgramExitsNonZeroOnABadCommandLine)
{
    // A separate sink is passed to every RunBrowserWindow call, so its messages add up: one after
    // the missing file, two after the text file.
    docfix::RecordingSink runSink;
    EXPECT_EQ(RunBrowserWindow({images.filePath("missing.aws").toStdString()}, &runSink), kBrowserExitCannotOpen);
    EXPECT_EQ(runSink.messages.size(), 1u);
    const std::string notATape = images.filePath("not-a-tape.aws").toStdString();
    {
        // A text file with a tape extension makes the open fail on its content rather than on a
        // missing path. The inner block ends before the run, so the handle is closed by then.
        std::FILE* f = std::fopen(notATape.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("This is plain text, not a tape image at all.\n", f);
        std::fclose(f);
    }
    EXPECT_EQ(RunBrowserWindow({notATape}, &runSink), kBrowserExitCannotOpen);
    EXPECT_EQ(runSink.messages.size(), 2u);
    // Two paths give the bad-command-line code and not cannot-open, although neither file exists.
    // So the argument check comes before any attempt to open.
    EXPECT_EQ(RunBrowserWindow({"a.aws", "b.aws"}, &runSink), kBrowserExitBadCommandLine);
}

TEST_F(StartupTest, FirstRunDefaults)
{
    ASSERT_TRUE(Start({}));
    // These are the fallback values when nothing is stored. Later tests compare against them, for
    // example the default text page after a rejected stored page.
    EXPECT_EQ(Doc().GetMaxBlockSize(), 2097152u);
    EXPECT_EQ(Doc().GetEbcdicCodePage(), 20924);
    EXPECT_TRUE(Frame().RecentFiles().isEmpty());
    // The first recent-file action stays disabled while the list is empty.
    EXPECT_FALSE(Frame().Action(ID_FILE_MRU_FIRST)->isEnabled());
    EXPECT_EQ(Frame().windowTitle(), "Untitled - Ordavis64");
}

TEST_F(StartupTest, SettingsAreKeptAcrossARestart)
{
    {
        // The scoped QSettings is gone before Start, so the new frame reads this stored limit.
        QSettings store;
        store.setValue("Limits/dwMaxBlockSize", 131072);
    }
    const std::string path = Write(TwoDataSets(), "kept.aws");
    ASSERT_TRUE(Start({path}));
    EXPECT_EQ(Doc().GetMaxBlockSize(), 131072u);
    // Toggling the toolbar command hides the toolbar. The restart below must bring back both this
    // hidden state and its unchecked menu item.
    Frame().Execute(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(Frame().ToolbarShown());
    Frame().resize(640, 430);
    // The size is read back after resize because the frame may adjust 640x430. The restarted frame
    // is compared to this read value, not to the request.
    const QSize size = Frame().size();
    Doc().SetEbcdicCodePage(37);
    // Quit writes the settings checked in the block below. That block opens a read-only store
    // afterwards, so it sees what shutdown wrote.
    Quit();

    {
        const QSettings store;
        EXPECT_EQ(store.value("Settings/DefTextCP").toInt(), 37);
        EXPECT_TRUE(store.contains("BarsState"));
        EXPECT_EQ(store.value("Recent File List/File1").toString().toStdString(), path);
        EXPECT_EQ(store.value("Limits/dwMaxBlockSize").toInt(), 131072);  // never written back
    }

    // No path is given here, so the page 37, the hidden toolbar, the size and the single recent
    // file can only come from the store.
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(Doc().GetEbcdicCodePage(), 37);
    EXPECT_FALSE(Frame().ToolbarShown());
    EXPECT_FALSE(Frame().Action(ID_VIEW_TOOLBAR)->isChecked());
    EXPECT_EQ(Frame().size(), size);
    ASSERT_EQ(Frame().RecentFiles().size(), 1);
    EXPECT_EQ(Frame().RecentFiles().front().toStdString(), path);
}

TEST_F(StartupTest, TheRecentFileListKeepsNineEntriesNewestFirst)
{
    ASSERT_TRUE(Start({}));
    // Adds t1 to t11 and then t5 again. After t11 the nine kept are t11 down to t3. Re-adding t5
    // moves it to the front without a duplicate: t5, t11, t10, t9, t8, t7, t6, t4, t3, so t1 and
    // t2 are gone.
    for (int i = 1; i <= 11; ++i)
        Frame().AddRecentFile(QStringLiteral("/tapes/t%1.aws").arg(i));
    Frame().AddRecentFile(QStringLiteral("/tapes/t5.aws"));
    const QStringList files = Frame().RecentFiles();
    ASSERT_EQ(files.size(), CMainFrame::kRecentFileCount);
    EXPECT_EQ(files.front(), "/tapes/t5.aws");
    EXPECT_EQ(files.at(1), "/tapes/t11.aws");
    EXPECT_EQ(files.count("/tapes/t5.aws"), 1);
    EXPECT_FALSE(files.contains("/tapes/t2.aws"));
}

TEST_F(StartupTest, ASavedBarLayoutThatIsGarbageIsIgnored)
{
    {
        QSettings store;
        // The 14 bytes are two control bytes plus the 12 characters of "not a layout". Reading
        // this layout must leave the toolbar in its default shown state.
        store.setValue("BarsState", QByteArray("\x01\x02not a layout", 14));
    }
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(Frame().ToolbarShown());
}

TEST_F(StartupTest, TheStatusBarsHiddenStateIsKeptAcrossARestart)
{
    ASSERT_TRUE(Start({}));
    // The status bar state is stored apart from the toolbar's, which stays shown. The second
    // toggle before the second Quit is stored as well, so the third start shows the bar again.
    Frame().Execute(ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(Frame().StatusBarShown());
    Quit();
    ASSERT_TRUE(Start({}));
    EXPECT_FALSE(Frame().StatusBarShown());
    EXPECT_FALSE(Frame().Action(ID_VIEW_STATUS_BAR)->isChecked());
    EXPECT_TRUE(Frame().ToolbarShown());
    Frame().Execute(ID_VIEW_STATUS_BAR);
    Quit();
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(Frame().StatusBarShown());
}

TEST_F(StartupTest, AStoredTextPageThatIsNotEbcdicGivesTheDefaultPage)
{
    // Every value here, including zero and a negative one, is replaced by the first-run default
    // 20924; the streamed value names the failing case. 1047 afterwards is kept as stored.
    for (const int stored : {1252, 0, 4711, -1}) {
        QSettings().setValue("Settings/DefTextCP", stored);
        ASSERT_TRUE(Start({}));
        EXPECT_EQ(Doc().GetEbcdicCodePage(), 20924) << stored;
        // Each run ends before the next value is stored and read by a fresh start.
        Quit();
    }
    QSettings().setValue("Settings/DefTextCP", 1047);
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(Doc().GetEbcdicCodePage(), 1047);
}

TEST_F(StartupTest, TheFirstStartOpensAtTwoThirdsOfTheScreenWithAWholeLineOfData)
{
    ASSERT_TRUE(Start({}));
    // Placement is run on a frame that is started but not yet shown, so the checks measure the
    // placement alone.
    Frame().PlaceForFirstStart();
    const QRect screen = Frame().screen()->availableGeometry();
    // Width may be larger than two thirds, but height is exactly two thirds by integer division. A
    // 1920x1080 area gives height 720 and width at least 1280. The centre may be off by 2 pixels
    // for rounding.
    EXPECT_GE(Frame().width(), screen.width() * 2 / 3);
    EXPECT_EQ(Frame().height(), screen.height() * 2 / 3);
    EXPECT_NEAR(Frame().geometry().center().x(), screen.center().x(), 2);
    Frame().show();
    // Pump lets the shown window lay out its panes before the widths are measured.
    Pump();
    // The data pane shows a whole line at the stored 16 bytes per line.
    EXPECT_GE(Data().width(), Data().WidthForOneLine());
    // A zero scroll maximum means a whole line fits with no horizontal scrolling.
    EXPECT_EQ(Data().HexEdit()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(StartupTest, ARecentFileThatFailsToOpenLeavesTheList)
{
    const std::string good = Write(TwoDataSets(), "good.aws");
    ASSERT_TRUE(Start({}));
    // gone.aws goes in first and good second, so good is at the front of the two entries.
    Frame().AddRecentFile(images.filePath("gone.aws"));
    Frame().AddRecentFile(QString::fromStdString(good));
    ASSERT_EQ(Frame().RecentFiles().size(), 2);
    QAction* gone = nullptr;
    // Recent-file actions are found by the end of their text; if several match, the last one found
    // is used.
    for (QAction* action : Frame().findChildren<QAction*>())
        if (action->text().endsWith(QStringLiteral("gone.aws")))
            gone = action;
    ASSERT_NE(gone, nullptr);
    // Triggering the missing file gives one message and drops that file from the list and from the
    // store. File2 is empty because only good remains.
    gone->trigger();
    EXPECT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(Frame().RecentFiles(), QStringList{QString::fromStdString(good)});
    EXPECT_EQ(QSettings().value("Recent File List/File2").toString(), QString());
}

// Notes what the window shows when a message comes.
class WatchingSink final : public CMessageSink {
public:
    // Each text is recorded and then onMessage runs, so a test can sample the window at the moment
    // the message is shown rather than after the call returns.
    void ShowMessage(EMessageIcon, const std::string&, const std::string& text) override
    {
        texts.push_back(text);
        if (onMessage)
            onMessage();
    }
    // Empty until a test sets it. The lambdas below read the app's frame, so they are set once the
    // app exists.
    std::function<void()> onMessage;
    std::vector<std::string> texts;
};

TEST_F(StartupTest, TheDecompressionWarningComesAfterTheNewTapesRows)
{
    // A HetZlib tape of three 4000-byte text blocks and a tape mark. CorruptCompressedData(1) then
    // damages compressed data, which makes opening it warn.
    tapebuild::TapePlan plan(tapebuild::Format::HetZlib);
    plan.Block(4000, tapebuild::Fill::Text).Block(4000, tapebuild::Fill::Text).Block(4000, tapebuild::Fill::Text);
    plan.TapeMark();
    tapebuild::Image damaged = tapebuild::Build(plan);
    damaged.CorruptCompressedData(1);
    const std::string damagedPath = Write(damaged, "damaged.het");
    const std::string before = Write(TwoDataSets(), "before.aws");

    WatchingSink watcher;
    // Starting at -1 means a hook that never ran shows as -1 rather than a stale count.
    int rows = -1;
    {
        // The first app is scoped, so it is destroyed before the second app is built with the same
        // watcher.
        COrdavisApp app(&watcher);
        ASSERT_TRUE(app.InitInstance({before}, false));
        int current = -1;
        QString title;
        // Set after InitInstance, so the start-up with the good image is not sampled and only the
        // later open is.
        watcher.onMessage = [&] {
            rows = app.MainFrame()->ListView()->model()->rowCount();
            current = app.MainFrame()->ListView()->CurrentRow();
            title = app.MainFrame()->windowTitle();
        };
        EXPECT_TRUE(app.MainFrame()->OpenDocumentFile(damagedPath));
        ASSERT_EQ(watcher.texts.size(), 1u);
        EXPECT_EQ(watcher.texts.front(), CBlockListing::kDecompressionWarning);
        // At the moment of the warning there are 4 rows (the three blocks plus the tape mark), row
        // 0 is current and the title is the new file's. So the listing was replaced before the
        // message.
        EXPECT_EQ(rows, 4);
        EXPECT_EQ(current, 0);
        EXPECT_EQ(title, "damaged.het - Ordavis64");
    }

    // The same from the command line: after the rows, before the event loop.
    watcher.texts.clear();
    rows = -1;
    COrdavisApp second(&watcher);
    // This time the hook is set before InitInstance, so the warning raised during command-line
    // start-up is sampled; 4 rows shows the listing came first.
    watcher.onMessage = [&] { rows = second.MainFrame()->ListView()->model()->rowCount(); };
    ASSERT_TRUE(second.InitInstance({damagedPath}, false));
    EXPECT_EQ(watcher.texts.size(), 1u);
    EXPECT_EQ(rows, 4);
}

}  // namespace
}  // namespace framefix
