// The progress dialog: percentage, Cancel reported once per press, Escape as
// Cancel, Enter ignored, fixed height, width and remembered position, the
// owner disabled meanwhile; and Cancel pressed during a real scan.

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <vector>

#include "browser/dialogs/ProgDlg.h"
#include "tests/browser/frame/FrameFixture.h"

namespace framefix {
namespace {

// Settings are cleared before each test because dialogs reuse the width and position a previous
// one left behind (see WidthHeightAndRememberedPosition). The owner is shown so that disabling it
// while a dialog is open can be observed.
class ProgressDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SettingsDir::ClearAll();
        owner.resize(300, 200);
        owner.show();
    }
    QMainWindow owner;
};

struct PercentCase {
    int low, high, pos;
    const char* text;
};

TEST_F(ProgressDlgTest, PercentageText)
{
    // Worked cases: 50 of 0..200 is 25%, and 15 of 10..20 is (15-10)/(20-10), which is 50%. The
    // empty range 0..0 gives 0% even with the position at 5.
    const PercentCase cases[] = {
        {0, 0, 5, "0%"}, {0, 100, 100, "100%"}, {0, 200, 50, "25%"}, {10, 20, 15, "50%"}, {0, 100, 0, "0%"},
    };
    for (const PercentCase& c : cases) {
        CProgressDlg dialog;
        dialog.Open(&owner);
        dialog.SetBounds(c.low, c.high);
        dialog.SetPosition(c.pos);
        EXPECT_EQ(dialog.PercentText(), c.text) << c.low << ".." << c.high << " at " << c.pos;
        // The bar takes the raw position, even when it lies outside the bounds, as with 5 in 0..0.
        EXPECT_EQ(dialog.BarValue(), c.pos);
        // Each dialog is destroyed before the next one opens, which re-enables the owner in
        // between.
        dialog.DestroyWindow();
    }
}

// The dialog skips the percentage arithmetic while the position stays within
// the span of the percentage shown; every position of a walk, forwards, back
// and past the ends, must still show what the progress state computes.
TEST_F(ProgressDlgTest, PercentageFollowsEveryPositionOfAWalk)
{
    struct Walk {
        int low, high;
    };
    const Walk walks[] = {{0, 99}, {0, 12344}, {-50, 7}, {3, 4}, {0, 250}};
    for (const Walk& w : walks) {
        CProgressDlg dialog;
        dialog.Open(&owner);
        dialog.SetBounds(w.low, w.high);
        std::vector<int> positions;
        // The walk goes upward from two below the low bound to two above the high one, then back
        // down from the high bound in steps of 7. For 3..4 the positions are 1, 2, 3, 4, 5, 6,
        // then 4.
        for (int pos = w.low - 2; pos <= w.high + 2; ++pos)
            positions.push_back(pos);
        for (int pos = w.high; pos >= w.low; pos -= 7)
            positions.push_back(pos);
        for (const int pos : positions) {
            dialog.SetPosition(pos);
            // The expected text comes from CProgressState's full arithmetic, so the dialog's
            // shortcut is checked against it at every position. The wide ranges, such as 0..12344,
            // keep the same percentage for many positions in a row.
            const int percent = CProgressState::ProgressPercent(pos, w.low, w.high);
            // ASSERT stops the walk at the first mismatch instead of reporting thousands of
            // failures.
            ASSERT_EQ(dialog.PercentText().toStdString(), CProgressState::FormatPercent(percent))
                << w.low << ".." << w.high << " at " << pos;
        }
        dialog.DestroyWindow();
    }
}

TEST_F(ProgressDlgTest, CancelIsReportedOncePerPoll)
{
    CProgressDlg dialog;
    ASSERT_TRUE(dialog.Open(&owner));
    EXPECT_EQ(dialog.PollCancel(), 0);
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    // Two clicks before a poll are reported as one cancel, and the poll clears it, so the next
    // poll reads 0.
    EXPECT_EQ(dialog.PollCancel(), 1);
    EXPECT_EQ(dialog.PollCancel(), 0);
    EXPECT_TRUE(dialog.isVisible());  // Cancel never closes it

    // Escape counts as a Cancel press but does not close the dialog, unlike a plain QDialog's
    // reject.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.PollCancel(), 1);
    EXPECT_TRUE(dialog.isVisible());

    // Neither Return nor Enter registers a cancel, whether it is sent to the dialog or to the
    // button.
    QTest::keyClick(&dialog, Qt::Key_Return);
    QTest::keyClick(dialog.CancelButton(), Qt::Key_Return);
    QTest::keyClick(&dialog, Qt::Key_Enter);
    EXPECT_EQ(dialog.PollCancel(), 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ProgressDlgTest, OwnerIsDisabledWhileShown)
{
    // Held in a unique_ptr so that destroying the window and destroying the object can be checked
    // separately; the owner stays enabled after both.
    auto dialog = std::make_unique<CProgressDlg>();
    ASSERT_TRUE(dialog->Open(&owner));
    EXPECT_FALSE(owner.isEnabled());
    dialog->DestroyWindow();
    EXPECT_TRUE(owner.isEnabled());
    dialog.reset();
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(ProgressDlgTest, AnOwnerAlreadyDisabledStaysDisabled)
{
    // The dialog gives the owner back the state it found, rather than enabling it on close
    // regardless.
    owner.setEnabled(false);
    CProgressDlg dialog;
    dialog.Open(&owner);
    dialog.DestroyWindow();
    EXPECT_FALSE(owner.isEnabled());
    // Re-enabled so the owner is left as the fixture made it.
    owner.setEnabled(true);
}

TEST_F(ProgressDlgTest, WidthHeightAndRememberedPosition)
{
    QPoint where;
    {
        CProgressDlg dialog;
        dialog.Open(&owner);
        EXPECT_EQ(dialog.width(), CProgressDlg::kDefaultWidth);
        const int height = dialog.height();
        // Resizing taller has no effect on the height, which stays fixed, while the new width of
        // 500 is kept.
        dialog.resize(500, height + 60);
        EXPECT_EQ(dialog.height(), height);
        EXPECT_EQ(dialog.width(), 500);
        dialog.move(140, 90);
        where = dialog.pos();
        dialog.DestroyWindow();
    }
    // A fresh dialog opens with the width and position the last one closed with.
    CProgressDlg again;
    again.Open(&owner);
    EXPECT_EQ(again.width(), 500);
    EXPECT_EQ(again.pos(), where);
}

TEST_F(ProgressDlgTest, CallsAfterDestroyDoNothingVisible)
{
    CProgressDlg dialog;
    dialog.Open(&owner);
    dialog.DestroyWindow();
    // Once the window is destroyed, Escape records no cancel and SetPosition does not show the
    // dialog again.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.PollCancel(), 0);
    dialog.SetPosition(50);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ProgressDlgTest, CancelIsDrawnAsTheDefaultButtonYetEnterDoesNotPressIt)
{
    CProgressDlg dialog;
    dialog.Open(&owner);
    EXPECT_TRUE(dialog.CancelButton()->isDefault());
    dialog.CancelButton()->setFocus();
    // Return and Enter do not press the default button, even when it has focus.
    QTest::keyClick(dialog.CancelButton(), Qt::Key_Return);
    QTest::keyClick(dialog.CancelButton(), Qt::Key_Enter);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.PollCancel(), 0);
    // Space on the focused button does press it.
    QTest::keyClick(dialog.CancelButton(), Qt::Key_Space);
    EXPECT_NE(dialog.PollCancel(), 0);
}

TEST_F(ProgressDlgTest, ClosedMaximisedItReopensAtItsNormalPlace)
{
    QRect normal;
    {
        CProgressDlg dialog;
        dialog.Open(&owner);
        normal = dialog.geometry();
        // Events are processed so the maximised state takes effect before the dialog is destroyed.
        dialog.setWindowState(Qt::WindowMaximized);
        QApplication::processEvents();
        dialog.DestroyWindow();
    }
    CProgressDlg again;
    again.Open(&owner);
    // The reopened dialog comes back at its normal size, not maximised.
    EXPECT_FALSE(again.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(again.size(), normal.size());
}

TEST_F(ProgressDlgTest, TheCaptionDecodesTheFileNameAsTheFileSystemSpellsIt)
{
    CProgressDlg dialog;
    // The caption is taken as UTF-8 bytes, as the file system spells the name.
    dialog.SetCaption("Reading: /tapes/sch\xC3\xA4" "den.aws");
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Reading: /tapes/sch\xC3\xA4" "den.aws"));
    // Bytes that are no character of the encoding still show, as replacements.
    dialog.SetCaption("Reading: /tapes/sch\xE4" "den.aws");
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Reading: /tapes/sch\xEF\xBF\xBD" "den.aws"));
}

using ScanCancelTest = FrameTest;

TEST_F(ScanCancelTest, CancelDuringTheScanStopsTheOpen)
{
    ASSERT_TRUE(Start({}));
    Frame().show();
    // 3000 blocks keep the scan running long enough for the progress dialog to appear.
    const std::string path = Write(BlocksOnly(3000), "long.aws");
    bool sawDialog = false;
    bool ownerDisabled = false;
    // A zero-delay timer can only fire once events are processed, so it runs while
    // OpenDocumentFile is still under way. It finds the visible progress dialog, notes whether the
    // frame is disabled, and presses Cancel.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<CProgressDlg*>(widget);
            if (dialog != nullptr && dialog->isVisible()) {
                sawDialog = true;
                ownerDisabled = !Frame().isEnabled();
                EXPECT_TRUE(dialog->windowTitle().startsWith("Reading: "));
                QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
            }
        }
    });
    // Cancelling the scan fails the whole open with a message containing "aborted". The frame is
    // enabled again, the list stays empty, and the dialog is hidden afterwards.
    EXPECT_FALSE(Frame().OpenDocumentFile(path));
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(ownerDisabled);
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_NE(sink.messages.back().text.find("aborted"), std::string::npos) << sink.messages.back().text;
    EXPECT_TRUE(Frame().isEnabled());
    EXPECT_EQ(List().model()->rowCount(), 0);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<CProgressDlg*>(widget) != nullptr) {
            EXPECT_FALSE(widget->isVisible());
        }
    }
}

TEST_F(ScanCancelTest, CancelWhileListingKeepsTheRowsAndTheTitleSaysSoWithoutAMessage)
{
    ASSERT_TRUE(StartWith(BlocksOnly(3), "first.aws"));
    Frame().show();
    // Enough compressed blocks that the listing, which measures each one,
    // is still going when Cancel is pressed.
    tapebuild::TapePlan plan(tapebuild::Format::HetZlib);
    plan.Blocks(100000, 800).TapeMark();
    const std::string path = Write(tapebuild::Build(plan), "long.het");
    QString titleWhileLoading;
    bool cancelled = false;
    QTimer poll;
    // Polled every millisecond so that Cancel lands after the scan but before the listing of
    // 100000 compressed blocks is finished.
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The scan is done once the index holds the tape's chunks: from then
        // on the progress dialog stands for the listing.
        if (cancelled || Doc().GetChunkCount() < 100000)
            return;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<CProgressDlg*>(widget);
            if (dialog != nullptr && dialog->isVisible()) {
                titleWhileLoading = Frame().windowTitle();
                QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
                cancelled = true;
            }
        }
    });
    poll.start();
    // The open still succeeds, because only the listing was cut short and the tape itself was
    // read.
    EXPECT_TRUE(Frame().OpenDocumentFile(path));
    poll.stop();
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(titleWhileLoading.startsWith("long.het")) << titleWhileLoading.toStdString();
    EXPECT_TRUE(List().Listing().WasCancelled());
    EXPECT_GT(List().model()->rowCount(), 0);
    // Fewer than 100001 rows, which is the full count of 100000 block rows plus one tapemark row.
    EXPECT_LT(List().model()->rowCount(), 100001);
    EXPECT_EQ(Frame().windowTitle(), "long.het (shown in part) - " + QCoreApplication::applicationName());
    // The message after << is evaluated only when the expectation fails, so front() is never
    // called on an empty vector.
    EXPECT_TRUE(sink.messages.empty()) << sink.messages.front().text;

    // A whole load of the next tape drops the mark.
    ASSERT_TRUE(Frame().OpenDocumentFile(Write(BlocksOnly(3), "next.aws")));
    EXPECT_EQ(Frame().windowTitle(), "next.aws - " + QCoreApplication::applicationName());
}

}  // namespace
}  // namespace framefix
