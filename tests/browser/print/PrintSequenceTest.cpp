// Page Setup, Print Preview and Print Block in any order and any number of
// times in one run: each print lands where its print dialog said, and the
// preview's Print... goes through that dialog too.

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <string>
#include <vector>

#include "browser/print/BlockPrinting.h"
#include "browser/print/PrintPreviewDlg.h"
#include "browser/ui/CommandIds.h"
#include "browser/ui/ModalDialog.h"
#include "tests/browser/frame/FrameFixture.h"

namespace {

namespace tb = tapebuild;

// Runs the frame's print commands with every modal dialog answered in code through SetModalHook
// instead of being shown, and records in met which kinds of dialog each command opened.
class PrintSequenceTest : public framefix::FrameTest {
protected:
    // The hook that rejects everything captures nothing, and it has to be installed before
    // FrameTest::TearDown, so a dialog opened during teardown is not answered by a lambda that
    // still writes to this fixture's members.
    void TearDown() override
    {
        SetModalHook([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
        FrameTest::TearDown();
    }

    // The dialogs a step met, by kind.
    std::vector<std::string> met;
    // Where the next print dialog sends the job.
    QString nextPdf;

    // The checks run in order and the first match wins: print dialogs are redirected to a PDF at
    // nextPdf and accepted, page setup is accepted, and the preview either asks to print or is
    // rejected. Anything else is logged as "other" and rejected, so an unexpected dialog shows up
    // as a mismatch in met.
    void AnswerDialogs()
    {
        SetModalHook([this](QDialog& dialog) {
            if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
                met.push_back("print");
                // Both the format and the file name are set on the dialog's own printer, so the
                // job it accepts is written to nextPdf instead of going to a real printer.
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(nextPdf);
                return static_cast<int>(QDialog::Accepted);
            }
            if (qobject_cast<QPageSetupDialog*>(&dialog) != nullptr) {
                met.push_back("page setup");
                return static_cast<int>(QDialog::Accepted);
            }
            // CPrintPreviewDlg is matched with dynamic_cast, while the Qt dialogs are matched with
            // qobject_cast.
            if (dynamic_cast<CPrintPreviewDlg*>(&dialog) != nullptr) {
                met.push_back("preview");
                return previewPrints ? CPrintPreviewDlg::kPrintChosen : static_cast<int>(QDialog::Rejected);
            }
            met.push_back("other");
            return static_cast<int>(QDialog::Rejected);
        });
    }
    // This is read when the preview is answered, not when the hook is installed, so each step sets
    // it before Run.
    bool previewPrints = false;

    // Pump() runs after the trigger so the checks that follow see what the command led to,
    // including a print dialog opened from inside the preview.
    void Run(int command)
    {
        Frame().Action(command)->trigger();
        Pump();
    }

    // A file passes only if it opens, starts with the PDF signature and is over 500 bytes, so a
    // missing, empty or header-only file fails. The read happens only after a successful open.
    [[nodiscard]] static bool IsPdf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-" && file.size() > 500;
    }
};

TEST_F(PrintSequenceTest, PrintPreviewAndPageSetupWorkInAnyOrder)
{
    // One 3000-byte block and a tapemark, with row 0 selected, give every command in the sequence
    // the same content to print.
    tb::TapePlan plan(tb::Format::Aws);
    plan.Block(3000).TapeMark();
    ASSERT_TRUE(StartWith(tb::Build(plan)));
    List().SelectRow(0);
    Pump();
    AnswerDialogs();
    const QString dir = images.path();

    struct Step {
        const char* name;
        int command;
        bool previewPrints;
        const char* pdf;  // the file the print dialog chooses, or none
        std::vector<std::string> dialogs;
    };
    // The steps share the fixture and the frame, so each one runs after the effects of those
    // before it. Page setup sits between two printing previews to check that it leaves the next
    // print working.
    const Step steps[] = {
        {"preview, then its Print...", ID_FILE_PRINT_PREVIEW, true, "a.pdf", {"preview", "print"}},
        {"print after the preview printed", ID_FILE_PRINT, false, "b.pdf", {"print"}},
        {"preview closed without printing", ID_FILE_PRINT_PREVIEW, false, nullptr, {"preview"}},
        {"page setup", ID_FILE_PAGE_SETUP, false, nullptr, {"page setup"}},
        {"preview after page setup prints again", ID_FILE_PRINT_PREVIEW, true, "c.pdf", {"preview", "print"}},
        {"and print once more", ID_FILE_PRINT, false, "d.pdf", {"print"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        met.clear();
        previewPrints = step.previewPrints;
        // A step that expects no print gets an empty nextPdf. If a print dialog appears anyway,
        // met shows "print" where the step does not list it.
        nextPdf = step.pdf != nullptr ? dir + "/" + step.pdf : QString();
        Run(step.command);
        EXPECT_EQ(met, step.dialogs);
        if (step.pdf != nullptr)
            EXPECT_TRUE(IsPdf(nextPdf)) << nextPdf.toStdString();
        // gtest streams the message only when the check fails, so front() is called only when
        // messages is not empty.
        EXPECT_TRUE(sink.messages.empty()) << sink.messages.front().text;
    }
    // Each print wrote its own file; none replaced another's.
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf"})
        EXPECT_TRUE(IsPdf(dir + "/" + name)) << name;
}

TEST_F(PrintSequenceTest, PagesPrintInLandscapeUnlessPageSetupChosePortrait)
{
    tb::TapePlan plan(tb::Format::Aws);
    plan.Block(100).TapeMark();
    ASSERT_TRUE(StartWith(tb::Build(plan)));
    // A fresh run starts in landscape, both in the Printing object's own flag and in the
    // QPrinter's page layout.
    EXPECT_TRUE(List().Printing().IsPrinterLandscape());
    EXPECT_EQ(List().Printing().Printer().pageLayout().orientation(), QPageLayout::Landscape);

    // Portrait is set on the printer before Page Setup is accepted unchanged, so the accepted
    // dialog carries portrait back into Printing().
    List().Printing().Printer().setPageOrientation(QPageLayout::Portrait);
    SetModalHook([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
    Run(ID_FILE_PAGE_SETUP);
    EXPECT_FALSE(List().Printing().Landscape());
    // Quit and StartWith begin a second run, which checks that the orientation chosen in the first
    // one is kept.
    Quit();
    // The next run starts in the orientation chosen.
    ASSERT_TRUE(StartWith(tb::Build(plan)));
    EXPECT_EQ(List().Printing().Printer().pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_FALSE(List().Printing().Landscape());
}

}  // namespace
