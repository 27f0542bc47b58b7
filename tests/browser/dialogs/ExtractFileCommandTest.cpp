// Extract File... as the user runs it: which rows enable it and which file
// the dialog starts on, the extraction through the controller compared byte
// for byte with what `Ordavis64 --extract` writes for the same choices, and
// the messages after success, warnings, damage and a cancel (which leaves an
// existing target as it was and no temporary file behind).

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <filesystem>
#include <fstream>

#include "browser/frame/ExtractFileCommand.h"
#include "browser/ui/CommandIds.h"
#include "tape/report/BlockListing.h"
#include "tests/browser/dialogs/DialogsFixture.h"
#include "tests/browser/dialogs/ExtractDialogFixture.h"
#include "tests/common/ProgramRun.h"

namespace extractdlgfix {
namespace {

namespace tb = tapebuild;
using dialogsfix::ModalAnswer;

// Runs the command for file with the dialog set by `set` and accepted.
std::optional<CExtractResult> RunAccepted(COrdavisDoc& doc, CMessageSink& sink, QWidget* owner, std::int32_t file,
                                          const std::function<void(CExtractDlg&)>& set,
                                          CProgressFactory* progress = nullptr)
{
    ModalAnswer answer([&](QDialog& dialog) {
        auto* extract = dynamic_cast<CExtractDlg*>(&dialog);
        if (extract == nullptr)
            return static_cast<int>(QDialog::Rejected);
        set(*extract);
        extract->accept();
        return extract->result();
    });
    CExtractFileCommand command(doc, sink);
    command.SetProgressFactory(progress);
    return command.Run(owner, file);
}

TEST_F(ExtractDialogTest, RowsEnableTheCommandForTheFileTheyBelongTo)
{
    // With no tape open there is no row to belong to, so the command stays disabled.
    ASSERT_TRUE(Start({}));
    EXPECT_FALSE(Frame().Action(ID_FILE_EXTRACT)->isEnabled());
    Quit();

    ASSERT_TRUE(StartOn(framefix::TwoDataSets()));
    // Rows: 0 VOL1, 1 HDR1, 2 HDR2, 3 TM, 4..6 data, 7 TM, 8 EOF1, 9 EOF2, 10 TM,
    // 11 HDR1, 12 HDR2, 13 TM, 14..15 data, 16 TM, 17 EOF1, 18 EOF2, 19 TM, 20 TM.
    struct Row {
        int row;
        std::int32_t file;  // 0: disabled
    };
    // Each pair is a row and the file it belongs to. The tapemark after the header labels (row 3)
    // still counts as file 1, and the first data block (row 4) as file 2. The trailer labels and
    // their tapemark (rows 8 to 10) make file 3. Row 20, the extra tapemark at the end, belongs to
    // no file, so the command is disabled there.
    const Row rows[] = {{0, 1}, {2, 1}, {3, 1}, {4, 2}, {6, 2}, {7, 2}, {8, 3}, {10, 3},
                        {14, 5}, {16, 5}, {19, 6}, {20, 0}};
    for (const Row& r : rows) {
        List().SelectRow(r.row);
        // The action's enabled state is only refreshed here, so without this call the check below
        // would see the state left over from the previous row.
        Frame().UpdateCommandUI();
        EXPECT_EQ(ExtractFileOfRow(List().Listing(), r.row), r.file) << r.row;
        EXPECT_EQ(Frame().Action(ID_FILE_EXTRACT)->isEnabled(), r.file != 0) << r.row;
    }
    // Rows before the first and past the last give 0, the same as a row that belongs to no file.
    EXPECT_EQ(ExtractFileOfRow(List().Listing(), -1), 0);
    EXPECT_EQ(ExtractFileOfRow(List().Listing(), List().Listing().RowCount()), 0);

    // A tapemark first on the tape ends no file.
    Quit();
    // Rows are 0 tapemark, 1 and 2 data, 3 tapemark. The blocks after the leading tapemark are
    // numbered file 1, and the closing tapemark belongs to that same file.
    ASSERT_TRUE(StartOn(tb::Build(tb::TapePlan().TapeMark().Blocks(2, 100).TapeMark())));
    EXPECT_EQ(ExtractFileOfRow(List().Listing(), 0), 0);
    EXPECT_EQ(ExtractFileOfRow(List().Listing(), 1), 1);
    EXPECT_EQ(ExtractFileOfRow(List().Listing(), 3), 1);
}

TEST_F(ExtractDialogTest, TheDialogStartsOnTheFileOfTheCurrentRow)
{
    ASSERT_TRUE(StartOn(framefix::TwoDataSets()));
    struct Row {
        int row;
        bool byDataSet;
        std::int32_t chosen;
    };
    // Labels choose their data set by name; data and tapemarks their file.
    const Row rows[] = {{0, true, 2}, {7, false, 2}, {9, true, 2}, {12, true, 5}, {15, false, 5}};
    for (const Row& r : rows) {
        List().SelectRow(r.row);
        bool byDataSet = false;
        std::int32_t chosen = 0;
        // The answer only records the dialog's starting state and then rejects it, so every pass
        // ends as a cancel.
        ModalAnswer answer([&](QDialog& dialog) {
            auto& extract = dynamic_cast<CExtractDlg&>(dialog);
            byDataSet = extract.Radio(CExtractDlg::kDataSetId)->isChecked();
            chosen = extract.ChosenFile()->number;
            return static_cast<int>(QDialog::Rejected);
        });
        // Execute reports true even when the dialog is cancelled; the command still counts as
        // handled.
        ASSERT_TRUE(Frame().Execute(ID_FILE_EXTRACT)) << r.row;
        EXPECT_EQ(answer.Count(), 1) << r.row;
        EXPECT_EQ(byDataSet, r.byDataSet) << r.row;
        EXPECT_EQ(chosen, r.chosen) << r.row;
    }
    // Cancelled, nothing was written and nothing said.
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(FolderEntries(TapeFolder()), std::vector<std::string>{"tape.aws"});
}

TEST_F(ExtractDialogTest, TheWindowWritesWhatTheCommandLineWrites)
{
    ASSERT_TRUE(StartOn(AllFormats(tb::Format::HetZlib), "tape.het"));
    const std::string folder = TapeFolder();
    // The window holds its tape exclusively: the program reads a copy.
    const std::string copy = folder + "/copy.het";
    // Both sides work from identical bytes, so any difference in output comes from the extraction,
    // not from the input.
    std::filesystem::copy_file(TapePath(), copy);
    struct Case {
        const char* why;
        std::int32_t file;
        std::function<void(CExtractDlg&)> set;
        std::vector<std::string> args;  // --extract's, before IMAGE -o OUT
        const char* described;          // the file the message names
        const char* units;              // and what it counts
    };
    // In the spanned case the test starts on file 2, but data-set combo index 5 chooses FMT.VBS.
    // The message therefore names file 17. This shows that the combo's choice, not the starting
    // file, decides what is extracted.
    const Case cases[] = {
        {"raw", 5, [](CExtractDlg&) {}, {"5"}, "file 5 (FMT.FB)", "2 blocks"},
        {"records of spanned blocks", 2,
         [](CExtractDlg& d) {
             d.Radio(CExtractDlg::kDataSetId)->setChecked(true);
             d.DataSetCombo()->setCurrentIndex(5);
             d.Radio(CExtractDlg::kRecordsId)->setChecked(true);
         },
         {"--records", "--dataset", "FMT.VBS"}, "file 17 (FMT.VBS)", "9 records"},
        {"text in the labels' page, stripped", 8,
         [](CExtractDlg& d) {
             d.Radio(CExtractDlg::kTextId)->setChecked(true);
             d.Check(CExtractDlg::kStripId)->setChecked(true);
         },
         {"--text", "--strip", "8"}, "file 8 (FMT.FBS)", "9 lines"},
        {"text with the label overridden", 5,
         [](CExtractDlg& d) {
             d.Radio(CExtractDlg::kTextId)->setChecked(true);
             // Overriding the record format and length is matched on the command line by --recfm
             // FB --lrecl 20. It turns file 5's two blocks into 18 lines.
             d.FormatCombo()->setCurrentText("FB");
             d.LreclEdit()->setText("20");
         },
         {"--text=37", "--recfm", "FB", "--lrecl", "20", "5"}, "file 5 (FMT.FB)", "18 lines"},
        {"undefined records", 20,
         [](CExtractDlg& d) {
             d.Radio(CExtractDlg::kTextId)->setChecked(true);
             // Code-page combo index 3 is expected to match --text=1047. The untouched default in
             // the previous case is matched by --text=37.
             d.CodePageCombo()->setCurrentIndex(3);
         },
         {"--text=1047", "20"}, "file 20 (FMT.U)", "9 lines"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The counter gives each case its own gui and cli files, so one case's output cannot be
        // read by the next.
        const std::string gui = folder + "/gui" + std::to_string(++n);
        const std::string cli = folder + "/cli" + std::to_string(n);
        // Clearing the sink lets each case demand exactly one message of its own.
        sink.messages.clear();
        const std::optional<CExtractResult> result = RunAccepted(Doc(), sink, &Frame(), c.file, [&](CExtractDlg& d) {
            c.set(d);
            // The output path is set after the case's own choices, so it has the last word
            // whatever those choices do to the proposed name.
            d.OutputEdit()->setText(QString::fromStdString(gui));
        });
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->ok) << result->error;
        // The progress dialog is gone and the window usable again.
        EXPECT_TRUE(Frame().isEnabled());

        std::vector<std::string> args = {"--extract"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {copy, "-o", cli});
        const CProgramOutcome outcome = RunProgram(ORDAVIS64_PATH, args, images.path().toStdString());
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const std::string expected = ReadFileBytes(cli);
        // Requiring a non-empty file stops two empty outputs from passing the comparison.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(ReadFileBytes(gui), expected);

        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].icon, EMessageIcon::Information);
        // For the raw case the text reads "Extracted file 5 (FMT.FB) to", then a newline, then the
        // gui1 path and a colon, then a newline and "2 blocks, N bytes.", where N is the size of
        // the command line's output.
        EXPECT_EQ(sink.messages[0].text, std::string("Extracted ") + c.described + " to\n" + gui + ":\n" + c.units +
                                             ", " + std::to_string(expected.size()) + " bytes.");
    }
}

TEST_F(ExtractDialogTest, CancelLeavesTheTargetAsItWasAndNoTemporaryFile)
{
    // 3000 records of 80 bytes in 800-byte blocks make 300 blocks. That is enough work that the
    // progress report is polled, and the cancel lands mid-extraction.
    std::vector<tb::DataRecord> records(3000, tb::EncodeText(std::string(80, 'X'), tb::Charset::Ebcdic));
    ASSERT_TRUE(StartOn(tb::Build(tb::TapePlan(tb::Format::HetBzip2)
                                      .Vol1("VOL001")
                                      .DataSet("BIG.FB", {tb::RecordFormat::FB, 80, 800}, records)
                                      .TapeMark()),
                        "big.het"));
    const std::string target = TapeFolder() + "/BIG.FB";
    std::ofstream(target) << "the file that was there";

    docfix::RecordingProgressFactory progress;
    // The recording progress factory reports a cancel at its first poll.
    progress.log.cancelAtPoll = 1;
    const std::optional<CExtractResult> result = RunAccepted(
        Doc(), sink, &Frame(), 2, [](CExtractDlg& d) { d.Radio(CExtractDlg::kTextId)->setChecked(true); }, &progress);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->cancelled);
    EXPECT_FALSE(result->ok);
    // The proposal was BIG.FB.txt; ask for the existing file's name instead.
    EXPECT_EQ(progress.log.opened, 1);
    EXPECT_EQ(progress.log.destroyed, 1);
    EXPECT_TRUE(sink.messages.empty());

    // Resetting the poll count makes the cancel fire again at the first poll of the second run.
    progress.log.polls = 0;
    const std::optional<CExtractResult> over = RunAccepted(
        Doc(), sink, &Frame(), 2,
        [&](CExtractDlg& d) {
            d.OutputEdit()->setText(QString::fromStdString(target));
            // Answering yes to the replace question lets the run go ahead over the existing file.
            // The cancel must then leave the old contents in place.
            d.SetReplaceQuestion([](QWidget*, const QString&) { return true; });
        },
        &progress);
    ASSERT_TRUE(over.has_value());
    EXPECT_TRUE(over->cancelled);
    EXPECT_EQ(ReadFileBytes(target), "the file that was there");
    // Only the old target and the tape remain. Neither the first run's BIG.FB.txt nor a temporary
    // file from the second run is left behind.
    EXPECT_EQ(FolderEntries(TapeFolder()), (std::vector<std::string>{"BIG.FB", "big.het"}));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ExtractDialogTest, DamageIsToldWithItsBlockAndOffsetAndWarningsListed)
{
    tb::DataSetInfo vb;
    vb.recordFormat = 'V';
    vb.blockLength = 120;
    vb.recordLength = 104;
    tb::DataSetInfo fb;
    fb.blockLength = 200;
    fb.recordLength = 40;
    tb::TapePlan plan(tb::Format::Aws);
    // Data set BAD.VB has its data in file 2, and SHORT.FB has its data in file 5.
    plan.Vol1("VOL001")
        .Hdr("BAD.VB", vb).TapeMark()
        // A record descriptor word that runs past its block.
        .BytesBlock(tb::SpellBlock("<14,0><40,0>ABCDEF")).TapeMark()
        .Eof("BAD.VB", {}, vb).TapeMark()
        .Hdr("SHORT.FB", fb).TapeMark()
        // Two records of 40 and 10 bytes left over.
        .BytesBlock(std::vector<std::uint8_t>(90, 0x40)).TapeMark()
        .Eof("SHORT.FB", {}, fb).TapeMark()
        .TapeMark();
    ASSERT_TRUE(StartOn(tb::Build(plan)));
    const std::string folder = TapeFolder();

    const auto records = [](CExtractDlg& d) { d.Radio(CExtractDlg::kRecordsId)->setChecked(true); };
    std::optional<CExtractResult> result = RunAccepted(Doc(), sink, &Frame(), 2, records);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->ok);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, EMessageIcon::Error);
    const std::string& failed = sink.messages[0].text;
    // rfind with a start position of 0 returning 0 tests that the text begins with this prefix.
    EXPECT_EQ(failed.rfind("Could not extract file 2 (BAD.VB):\nblock 1 (image offset ", 0), 0u) << failed;
    EXPECT_NE(failed.find("byte 4: the record descriptor word gives 40 bytes, past the end of the block"),
              std::string::npos)
        << failed;
    EXPECT_NE(failed.find("\n\nNothing was written to " + folder + "/BAD.VB."), std::string::npos) << failed;
    // A damaged block fails the whole extraction, and the file the message names does not exist.
    EXPECT_FALSE(std::filesystem::exists(folder + "/BAD.VB"));

    sink.messages.clear();
    // 90 bytes at a record length of 40 split into 40, 40 and 10. That is counted as 3 records,
    // with one warning for the short tail.
    result = RunAccepted(Doc(), sink, &Frame(), 5, records);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->ok) << result->error;
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, EMessageIcon::Warning);
    const std::string& warned = sink.messages[0].text;
    EXPECT_EQ(warned.rfind("Extracted file 5 (SHORT.FB) to\n" + folder + "/SHORT.FB:\n3 records, 90 bytes.\n\n"
                           "Warnings:\nblock 1 (image offset ",
                           0),
              0u)
        << warned;
    EXPECT_NE(warned.find("not a whole number of 40-byte records"), std::string::npos) << warned;
    // All 90 bytes are written as they were, the short last record included.
    EXPECT_EQ(ReadFileBytes(folder + "/SHORT.FB"), std::string(90, '\x40'));
}

TEST(ExtractOutcomeTextTest, ManyWarningsAreCounted)
{
    CExtractResult result;
    result.ok = true;
    result.records = 1;
    result.bytesWritten = 1;
    for (int i = 0; i < 13; ++i)
        result.warnings.push_back("warning " + std::to_string(i));
    // With one record and one byte the counts use the singular forms, "1 record, 1 byte".
    const std::string text = ExtractOutcomeText("file 1", "/out", EExtractMode::Records, result);
    EXPECT_EQ(text.rfind("Extracted file 1 to\n/out:\n1 record, 1 byte.\n\nWarnings:\nwarning 0\n", 0), 0u) << text;
    // Warnings 0 to 9 are listed and the rest are only counted: 13 minus the 10 listed gives "...
    // and 3 more warnings".
    EXPECT_NE(text.find("\nwarning 9\n... and 3 more warnings."), std::string::npos) << text;
    EXPECT_EQ(text.find("warning 10"), std::string::npos) << text;
}

}  // namespace
}  // namespace extractdlgfix
