// The main window closed while a tape loads inside its progress dialog: the
// load is cancelled, says nothing, frees the tape, and the window closes once
// it is down, so no process is left without a window.

#include <QApplication>
#include <QTimer>

#include "platform/File.h"
#include "tests/browser/frame/FrameFixture.h"

namespace framefix {
namespace {

namespace tb = tapebuild;

using CloseDuringLoadTest = FrameTest;

TEST_F(CloseDuringLoadTest, TheLoadIsCancelledAndTheWindowClosesAfterIt)
{
    // Enough blocks that the load lets window events run more than once.
    tb::TapePlan plan(tb::Format::Aws);
    plan.Blocks(200000, 16, tb::Fill::Pattern).TapeMark();
    const std::string path = Write(tb::Build(plan), "slow.aws");

    ASSERT_TRUE(Start({}));
    Frame().show();
    Pump();
    bool closeSeen = false;
    bool windowUpDuringLoad = false;
    // The first time the load lets events run, the user closes the window.
    QTimer::singleShot(0, &Frame(), [&] {
        closeSeen = Frame().IsBusy();
        Frame().close();
        windowUpDuringLoad = Frame().isVisible();
    });
    EXPECT_FALSE(Frame().OpenDocumentFile(path));

    EXPECT_TRUE(closeSeen) << "the close came after the load";
    EXPECT_TRUE(windowUpDuringLoad) << "the window went while the load still ran";
    EXPECT_FALSE(Frame().isVisible());
    EXPECT_TRUE(Frame().ExitRequested());
    EXPECT_TRUE(sink.messages.empty()) << "a cancelled load said something on the way out";
    EXPECT_FALSE(Doc().IsOpen());
    // The tape is free again.
    platform::File file;
    EXPECT_TRUE(file.OpenExclusive(path, platform::Access::Read));
}

TEST_F(CloseDuringLoadTest, AnIdleWindowClosesAtOnce)
{
    ASSERT_TRUE(StartWith(TwoDataSets()));
    Frame().show();
    Pump();
    EXPECT_TRUE(Frame().close());
    EXPECT_FALSE(Frame().isVisible());
    EXPECT_FALSE(Frame().ExitRequested());
}

}  // namespace
}  // namespace framefix
