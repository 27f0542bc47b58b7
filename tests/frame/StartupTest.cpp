// Start-up from the command line, its failure path, and the settings that a
// restart keeps.

#include <QSettings>
#include <QToolBar>

#include "browser/CommandIds.h"
#include "tests/frame/FrameFixture.h"

namespace framefix {
namespace {

using StartupTest = FrameTest;

TEST_F(StartupTest, AnImagePathOpensBeforeTheWindowShows)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    EXPECT_EQ(List().model()->rowCount(), 21);
    EXPECT_TRUE(Frame().isVisible());
}

TEST_F(StartupTest, AnImageThatFailsToOpenEndsStartUpWithoutTheWindow)
{
    EXPECT_FALSE(Start({images.filePath("missing.aws").toStdString()}));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, EMessageIcon::Error);
    EXPECT_FALSE(Frame().isVisible());
}

TEST_F(StartupTest, TheProgramExitsNonZeroOnABadCommandLine)
{
    docfix::RecordingSink runSink;
    EXPECT_EQ(RunBrowserWindow({images.filePath("missing.aws").toStdString()}, &runSink), kBrowserExitCannotOpen);
    EXPECT_EQ(runSink.messages.size(), 1u);
    const std::string notATape = images.filePath("not-a-tape.aws").toStdString();
    {
        std::FILE* f = std::fopen(notATape.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("This is plain text, not a tape image at all.\n", f);
        std::fclose(f);
    }
    EXPECT_EQ(RunBrowserWindow({notATape}, &runSink), kBrowserExitCannotOpen);
    EXPECT_EQ(runSink.messages.size(), 2u);
    EXPECT_EQ(RunBrowserWindow({"a.aws", "b.aws"}, &runSink), kBrowserExitBadCommandLine);
}

TEST_F(StartupTest, FirstRunDefaults)
{
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(App().Settings().dwMaxBlockSize, 2097152u);
    EXPECT_EQ(App().Settings().m_nDefTextCP, 20924);
    EXPECT_TRUE(Frame().RecentFiles().isEmpty());
    EXPECT_FALSE(Frame().Action(ID_FILE_MRU_FIRST)->isEnabled());
    EXPECT_EQ(Frame().windowTitle(), "Untitled - Ordavis64");
}

TEST_F(StartupTest, SettingsAreKeptAcrossARestart)
{
    {
        QSettings store;
        store.setValue("Limits/dwMaxBlockSize", 131072);
    }
    const std::string path = Write(TwoDataSets(), "kept.aws");
    ASSERT_TRUE(Start({path}));
    EXPECT_EQ(App().Settings().dwMaxBlockSize, 131072u);
    Frame().Execute(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(Frame().ToolbarShown());
    Frame().resize(640, 430);
    const QSize size = Frame().size();
    Doc().SetEbcdicCodePage(37);
    Quit();

    {
        const QSettings store;
        EXPECT_EQ(store.value("Settings/DefTextCP").toInt(), 37);
        EXPECT_TRUE(store.contains("BarsState"));
        EXPECT_EQ(store.value("Recent File List/File1").toString().toStdString(), path);
        EXPECT_EQ(store.value("Limits/dwMaxBlockSize").toInt(), 131072);  // never written back
    }

    ASSERT_TRUE(Start({}));
    EXPECT_EQ(App().Settings().m_nDefTextCP, 37);
    EXPECT_FALSE(Frame().ToolbarShown());
    EXPECT_FALSE(Frame().Action(ID_VIEW_TOOLBAR)->isChecked());
    EXPECT_EQ(Frame().size(), size);
    ASSERT_EQ(Frame().RecentFiles().size(), 1);
    EXPECT_EQ(Frame().RecentFiles().front().toStdString(), path);
}

TEST_F(StartupTest, TheRecentFileListKeepsNineEntriesNewestFirst)
{
    ASSERT_TRUE(Start({}));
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
        store.setValue("BarsState", QByteArray("\x01\x02not a layout", 14));
    }
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(Frame().ToolbarShown());
}

}  // namespace
}  // namespace framefix
