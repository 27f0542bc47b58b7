// The Extract File dialog on its own: the record format prefilled from each
// data set's HDR2 label, the choice of file, the output name it proposes,
// what it refuses, how its choices map onto the options --extract gives the
// core, its help texts and its layout.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "browser/cli/HeadlessCommands.h"
#include "browser/help/HelpWindowTables.h"
#include "dynamicwnd/DlgCtrlId.h"
#include "dynamicwnd/HelpTables.h"
#include "dynamicwnd/WhatsThis.h"
#include "tests/browser/dialogs/ExtractDialogFixture.h"

namespace extractdlgfix {
namespace {

namespace tb = tapebuild;

// Data set k has its data in file 3k+2, so the ninth, index 8, is file 26; each dialog is opened
// on that file and on the label files either side of it.
TEST_F(ExtractDialogTest, TheRecordFormatComesFromTheLabelBeforeTheChosenFile)
{
    ASSERT_TRUE(StartOn(AllFormats()));
    int index = 0;
    for (const FormatCase& c : FormatCases()) {
        const std::int32_t dataFile = 3 * index + 2;
        SCOPED_TRACE(std::string(c.dataSet) + " in file " + std::to_string(dataFile));
        const std::string name(tb::RecordFormatName(c.layout.format));
        // U has record length 0, which the dialog shows as an empty LRECL rather than 0.
        const QString lrecl = c.layout.recordLength == 0 ? QString() : QString::number(c.layout.recordLength);
        const QString blksize = QString::number(c.layout.blockLength);

        // The data file itself, physically.
        auto dialog = Dialog(dataFile);
        // Opened on the data file itself, the physical file choice is made and its caption names
        // the file number.
        EXPECT_TRUE(dialog->Radio(CExtractDlg::kPhysicalFileId)->isChecked());
        EXPECT_TRUE(dialog->Radio(CExtractDlg::kPhysicalFileId)->text().contains(QString::number(dataFile)));
        EXPECT_EQ(dialog->ChosenFile()->number, dataFile);
        EXPECT_EQ(dialog->FormatCombo()->currentText().toStdString(), name);
        EXPECT_EQ(dialog->LreclEdit()->text(), lrecl);
        EXPECT_EQ(dialog->BlksizeEdit()->text(), blksize);
        EXPECT_EQ(dialog->FormatSource()->text(), "Taken from the HDR2 label before the file.");

        // Its header labels stand for it: the data set is chosen by name.
        dialog = Dialog(dataFile - 1);
        // Opening on a header label file switches to the data set choice and moves the chosen file
        // forward to the data, with that data set's format.
        EXPECT_TRUE(dialog->Radio(CExtractDlg::kDataSetId)->isChecked());
        EXPECT_EQ(dialog->ChosenFile()->number, dataFile);
        EXPECT_EQ(dialog->FormatCombo()->currentText().toStdString(), name);
        // And so do its trailer labels.
        dialog = Dialog(dataFile + 1);
        EXPECT_EQ(dialog->ChosenFile()->number, dataFile);
        ++index;
    }
}

TEST_F(ExtractDialogTest, DataSetsAreOfferedByNameAndEachBringsItsOwnFormat)
{
    ASSERT_TRUE(StartOn(AllFormats()));
    // Each combo entry names a data set and its data file; the second TWICE.FB is told apart as
    // TWICE.FB#2.
    auto dialog = Dialog(2);
    QStringList entries;
    for (int i = 0; i < dialog->DataSetCombo()->count(); ++i)
        entries << dialog->DataSetCombo()->itemText(i);
    EXPECT_EQ(entries, QStringList({"FMT.F (file 2)", "FMT.FB (file 5)", "FMT.FBS (file 8)", "FMT.V (file 11)",
                                    "FMT.VB (file 14)", "FMT.VBS (file 17)", "FMT.U (file 20)", "TWICE.FB (file 23)",
                                    "TWICE.FB#2 (file 26)"}));
    dialog->Radio(CExtractDlg::kDataSetId)->setChecked(true);
    // Choosing entry 8 brings file 26 and its VB label, with LRECL 104, while the physical file
    // caption still names the file the dialog opened on.
    dialog->DataSetCombo()->setCurrentIndex(8);
    EXPECT_EQ(dialog->ChosenFile()->number, 26);
    EXPECT_EQ(dialog->FormatCombo()->currentText(), "VB");
    EXPECT_EQ(dialog->LreclEdit()->text(), "104");
    EXPECT_TRUE(dialog->Radio(CExtractDlg::kPhysicalFileId)->text().startsWith("&This physical file: File 2 (FMT.F)"));

    // An unlabeled tape has no data sets to choose from and no label to
    // prefill from: each block is a record.
    Quit();
    ASSERT_TRUE(StartOn(framefix::BlocksOnly(3)));
    dialog = Dialog(1);
    // With no labels both data set controls are greyed and the format falls back to U with no
    // LRECL.
    EXPECT_FALSE(dialog->Radio(CExtractDlg::kDataSetId)->isEnabled());
    EXPECT_FALSE(dialog->DataSetCombo()->isEnabled());
    EXPECT_TRUE(dialog->Radio(CExtractDlg::kPhysicalFileId)->isChecked());
    EXPECT_EQ(dialog->FormatCombo()->currentText(), "U");
    EXPECT_EQ(dialog->LreclEdit()->text(), "");
    EXPECT_EQ(dialog->FormatSource()->text(), "No HDR2 label: each block is one record.");
}

TEST_F(ExtractDialogTest, TheOutputNameIsProposedFromTheDataSetName)
{
    ASSERT_TRUE(StartOn(AllFormats()));
    const std::string folder = TapeFolder();
    auto dialog = Dialog(5);
    // The proposal is the tape's folder plus the data set name of file 5, FMT.FB.
    EXPECT_EQ(dialog->OutputEdit()->text().toStdString(), folder + "/FMT.FB");
    // Text gets .txt; another data set its own name.
    dialog->Radio(CExtractDlg::kTextId)->setChecked(true);
    EXPECT_EQ(dialog->OutputEdit()->text().toStdString(), folder + "/FMT.FB.txt");
    dialog->Radio(CExtractDlg::kDataSetId)->setChecked(true);
    dialog->DataSetCombo()->setCurrentIndex(8);
    // The proposal uses the data set name without the #2 that marks the second TWICE.FB in the
    // combo.
    EXPECT_EQ(dialog->OutputEdit()->text().toStdString(), folder + "/TWICE.FB.txt");
    // A name the user typed stays.
    dialog->OutputEdit()->setText("mine.out");
    dialog->Radio(CExtractDlg::kRecordsId)->setChecked(true);
    dialog->DataSetCombo()->setCurrentIndex(0);
    EXPECT_EQ(dialog->OutputEdit()->text(), "mine.out");
    // Browse starts from the name in the box, relative to the proposal's folder.
    QString offered;
    // The browse function is replaced so no file dialog opens; it records the starting path it is
    // given and returns a path in sub.
    dialog->SetBrowseFunction([&](QWidget*, const QString& proposed) {
        offered = proposed;
        return QString::fromStdString(folder + "/sub/chosen.dat");
    });
    dialog->OnBrowse();
    EXPECT_EQ(offered.toStdString(), folder + "/mine.out");
    EXPECT_EQ(dialog->OutputEdit()->text().toStdString(), folder + "/sub/chosen.dat");
    // A cancelled file dialog leaves the name alone.
    dialog->SetBrowseFunction([](QWidget*, const QString&) { return QString(); });
    dialog->OnBrowse();
    EXPECT_EQ(dialog->OutputEdit()->text().toStdString(), folder + "/sub/chosen.dat");

    // The folder of an accepted output is where the next proposal goes.
    std::filesystem::create_directory(folder + "/sub");
    dialog->accept();
    ASSERT_EQ(dialog->result(), QDialog::Accepted) << (sink.messages.empty() ? "" : sink.messages.back().text);
    EXPECT_EQ(dialog->Request().output, folder + "/sub/chosen.dat");
    // A new dialog on file 2 now proposes FMT.F in sub, the folder just accepted.
    EXPECT_EQ(Dialog(2)->OutputEdit()->text().toStdString(), folder + "/sub/FMT.F");
    // A file without labels is named by its number.
    Quit();
    ASSERT_TRUE(StartOn(framefix::BlocksOnly(3)));
    // The stored folder is removed so the proposal starts from this tape's folder; file 1 has no
    // data set name and is named FILE0001.
    QSettings().remove(CExtractDlg::kFolderKey);
    EXPECT_EQ(Dialog(1)->OutputEdit()->text().toStdString(), TapeFolder() + "/FILE0001");
}

// Each refused accept keeps the dialog open with one message under the application caption and the
// focus on the field at fault.
TEST_F(ExtractDialogTest, ChoicesThatDoNotHoldKeepTheDialogOpenWithAMessage)
{
    ASSERT_TRUE(StartOn(AllFormats()));
    const std::string folder = TapeFolder();
    std::filesystem::create_directory(folder + "/existing-folder");
    struct Case {
        const char* why;
        std::function<void(CExtractDlg&)> set;
        const char* message;
        int focus;  // the control the message is about
    };
    // Each case breaks one field; LRECL 8O uses the letter O, 4294967296 is one past the largest
    // 32-bit unsigned value, a blank LRECL counts as missing for FBS, and the relative tape.aws is
    // resolved to the open tape itself.
    const Case cases[] = {
        {"no output name", [](CExtractDlg& d) { d.OutputEdit()->clear(); },
         "Enter the name of the file to write, or choose one with Browse.", CExtractDlg::kOutputId},
        {"LRECL not a number",
         [](CExtractDlg& d) {
             d.Radio(CExtractDlg::kRecordsId)->setChecked(true);
             SetFormat(d, "FB", "8O", "");
         },
         "The record length (LRECL) must be a number from 1 up, not \"8O\".", CExtractDlg::kLreclId},
        {"LRECL zero",
         [](CExtractDlg& d) {
             d.Radio(CExtractDlg::kTextId)->setChecked(true);
             SetFormat(d, "F", "0", "");
         },
         "The record length (LRECL) must be a number from 1 up, not \"0\".", CExtractDlg::kLreclId},
        {"LRECL past 32 bits",
         [](CExtractDlg& d) {
             d.Radio(CExtractDlg::kRecordsId)->setChecked(true);
             SetFormat(d, "V", "4294967296", "");
         },
         "The record length (LRECL) must be a number from 1 up, not \"4294967296\".", CExtractDlg::kLreclId},
        {"BLKSIZE negative",
         [](CExtractDlg& d) {
             d.Radio(CExtractDlg::kRecordsId)->setChecked(true);
             SetFormat(d, "VB", "", "-5");
         },
         "The block size (BLKSIZE) must be a number from 1 up, not \"-5\".", CExtractDlg::kBlksizeId},
        {"fixed records without a length",
         [](CExtractDlg& d) {
             d.Radio(CExtractDlg::kRecordsId)->setChecked(true);
             SetFormat(d, "FBS", " ", "800");
         },
         "Fixed-length records (FBS) need their record length: enter the LRECL.", CExtractDlg::kLreclId},
        {"output is a folder",
         [&](CExtractDlg& d) { d.OutputEdit()->setText(QString::fromStdString(folder + "/existing-folder")); },
         "is a folder. Enter the name of a file in it.", CExtractDlg::kOutputId},
        {"output in a folder that is not there",
         [&](CExtractDlg& d) { d.OutputEdit()->setText(QString::fromStdString(folder + "/missing/out.txt")); },
         "/missing\" does not exist.", CExtractDlg::kOutputId},
        {"output is the tape itself", [&](CExtractDlg& d) { d.OutputEdit()->setText("tape.aws"); },
         "is the open tape image. Choose another file to write.", CExtractDlg::kOutputId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto dialog = Dialog(5);
        dialog->show();
        // The dialog is made active so setting focus on the refused control takes effect and
        // focusWidget can be compared.
        QApplication::setActiveWindow(dialog.get());
        c.set(*dialog);
        // Messages from earlier cases are cleared so exactly one message, from this accept, is
        // counted.
        sink.messages.clear();
        dialog->accept();
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(sink.messages.size(), 1u);
        // Messages are matched by a part of their text, since some begin with the output path.
        EXPECT_NE(sink.messages[0].text.find(c.message), std::string::npos) << sink.messages[0].text;
        EXPECT_EQ(sink.messages[0].caption, kApplicationCaption);
        EXPECT_EQ(QApplication::focusWidget(), dialog->Control(c.focus)) << c.why;
        // The refused accept left the dialog open, so it is closed here.
        dialog->done(QDialog::Rejected);
    }
    // Nothing was stored as the folder of an output.
    EXPECT_FALSE(QSettings().contains(CExtractDlg::kFolderKey));
}

// A file already at the output's name is replaced only when the user says
// so, as a save dialog asks; No keeps the dialog open on the name.
TEST_F(ExtractDialogTest, AnExistingOutputIsReplacedOnlyWhenTheUserSaysSo)
{
    ASSERT_TRUE(StartOn(AllFormats()));
    const std::string keep = TapeFolder() + "/keep.txt";
    // The existing file holds "kept", which the last check reads back unchanged.
    std::ofstream(keep) << "kept";
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        auto dialog = Dialog(5);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        dialog->OutputEdit()->setText(QString::fromStdString(keep));
        std::vector<QString> asked;
        dialog->SetReplaceQuestion([&](QWidget*, const QString& question) {
            asked.push_back(question);
            return yes;
        });
        sink.messages.clear();
        dialog->accept();
        // The question is asked once, naming only the file, not its folder.
        EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("keep.txt already exists.\nDo you want to replace it?")});
        // An existing file raises no message in the sink; the question is its only prompt.
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_EQ(dialog->result() == QDialog::Accepted, yes);
        if (yes) {
            // Yes accepts and marks the request to replace the file.
            EXPECT_TRUE(dialog->Request().replaceExisting);
        } else {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), dialog->Control(CExtractDlg::kOutputId));
        }
        dialog->done(QDialog::Rejected);
    }
    // A new name asks nothing and replaces nothing.
    auto dialog = Dialog(5);
    dialog->OutputEdit()->setText(QString::fromStdString(TapeFolder() + "/new.txt"));
    // The question throws if called, so the new name proves no question is asked.
    dialog->SetReplaceQuestion([](QWidget*, const QString&) -> bool { throw std::logic_error("asked"); });
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->Request().replaceExisting);
    // Accepting only builds the request: keep.txt is still as written, after both the No and the
    // Yes.
    EXPECT_EQ(ReadFileBytes(keep), "kept");
}

// The dialog's choices give the core the options the same choices on the
// command line give it.
TEST_F(ExtractDialogTest, ChoicesMapOntoTheOptionsOfTheCommandLine)
{
    ASSERT_TRUE(StartOn(AllFormats()));
    struct Case {
        const char* why;
        std::int32_t file;
        std::function<void(CExtractDlg&)> set;
        std::vector<std::string> args;  // --extract's, before IMAGE -o OUT
    };
    // mode returns a setter that checks one mode radio; raw is the default, so the raw cases only
    // change options.
    const auto mode = [](int id) { return [id](CExtractDlg& d) { d.Radio(id)->setChecked(true); }; };
    // File 5 is FMT.FB, whose label gives FB, 40 and 200; code page entries 2 and 0 give 500 and
    // 1252; blanks around an LRECL are trimmed and an empty BLKSIZE is left out; a data set chosen
    // by name gives --dataset instead of a file number; U gives no --lrecl; and strip is dropped
    // outside text mode.
    const Case cases[] = {
        {"raw", 5, mode(CExtractDlg::kRawId), {"5"}},
        {"raw keeps going", 5,
         [](CExtractDlg& d) { d.Check(CExtractDlg::kKeepGoingId)->setChecked(true); }, {"--keep-going", "5"}},
        {"records in the label's format", 5, mode(CExtractDlg::kRecordsId),
         {"--records", "--recfm", "FB", "--lrecl", "40", "--blksize", "200", "5"}},
        {"text, page and strip", 5,
         [](CExtractDlg& d) {
             d.Radio(CExtractDlg::kTextId)->setChecked(true);
             d.CodePageCombo()->setCurrentIndex(2);
             d.Check(CExtractDlg::kStripId)->setChecked(true);
         },
         {"--text=500", "--strip", "--recfm", "FB", "--lrecl", "40", "--blksize", "200", "5"}},
        {"the label overridden", 5,
         [](CExtractDlg& d) {
             d.Radio(CExtractDlg::kTextId)->setChecked(true);
             d.CodePageCombo()->setCurrentIndex(0);
             SetFormat(d, "F", " 4 ", "");
         },
         {"--text=1252", "--recfm", "F", "--lrecl", "4", "5"}},
        {"a data set by name, repeated", 2,
         [](CExtractDlg& d) {
             d.Radio(CExtractDlg::kDataSetId)->setChecked(true);
             d.DataSetCombo()->setCurrentIndex(8);
             d.Radio(CExtractDlg::kRecordsId)->setChecked(true);
             d.Check(CExtractDlg::kKeepGoingId)->setChecked(true);
         },
         {"--records", "--keep-going", "--recfm", "VB", "--lrecl", "104", "--blksize", "120", "--dataset",
          "TWICE.FB#2"}},
        {"undefined records", 20, mode(CExtractDlg::kRecordsId), {"--records", "--recfm", "U", "--blksize", "300", "20"}},
        {"strip is for text only", 5,
         [](CExtractDlg& d) {
             d.Check(CExtractDlg::kStripId)->setChecked(true);
             d.Radio(CExtractDlg::kRecordsId)->setChecked(true);
         },
         {"--records", "--recfm", "FB", "--lrecl", "40", "--blksize", "200", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Every case passes code page 37, so the text cases show the page chosen in the combo
        // rather than the one passed.
        auto dialog = Dialog(c.file, 37);
        c.set(*dialog);
        dialog->accept();
        ASSERT_EQ(dialog->result(), QDialog::Accepted) << (sink.messages.empty() ? "" : sink.messages.back().text);
        const CExtractRequest& got = dialog->Request();

        std::vector<std::string> args = {"--extract"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The dialog's output is passed as OUT so the command line is complete; the fields below
        // are then compared one by one.
        args.insert(args.end(), {TapePath(), "-o", got.output});
        const CHeadlessCommand parsed = ParseHeadlessCommandLine(args);
        ASSERT_EQ(parsed.error, "");
        const CExtractRequest& expected = parsed.extract;
        EXPECT_EQ(got.choice, expected.choice);
        // The file number is compared only when a number was chosen; a data set choice is compared
        // by name and k.
        if (expected.choice == CExtractRequest::EChoice::Number) {
            EXPECT_EQ(got.fileNumber, expected.fileNumber);
        }
        EXPECT_EQ(got.dataSet.name, expected.dataSet.name);
        EXPECT_EQ(got.dataSet.k, expected.dataSet.k);
        EXPECT_EQ(got.options.mode, expected.options.mode);
        EXPECT_EQ(got.options.codePage, expected.options.codePage);
        EXPECT_EQ(got.options.stripTrailingBlanks, expected.options.stripTrailingBlanks);
        EXPECT_EQ(got.options.keepGoing, expected.options.keepGoing);
        EXPECT_EQ(got.options.recordFormat, expected.options.recordFormat);
    }
}

TEST_F(ExtractDialogTest, ControlsFollowTheMode)
{
    ASSERT_TRUE(StartOn(AllFormats()));
    auto dialog = Dialog(5);
    // Raw first: no records to cut, no text to decode.
    EXPECT_TRUE(dialog->Radio(CExtractDlg::kRawId)->isChecked());
    const int formatControls[] = {CExtractDlg::kFormatId, CExtractDlg::kLreclId, CExtractDlg::kBlksizeId};
    struct Expect {
        int mode;
        bool format;
        bool text;
    };
    // Raw greys the format and text controls, records enables the format only, and text enables
    // both.
    for (const Expect e : {Expect{CExtractDlg::kRawId, false, false}, Expect{CExtractDlg::kRecordsId, true, false},
                           Expect{CExtractDlg::kTextId, true, true}}) {
        dialog->Radio(e.mode)->setChecked(true);
        for (const int id : formatControls)
            EXPECT_EQ(dialog->Control(id)->isEnabled(), e.format) << e.mode << " " << id;
        EXPECT_EQ(dialog->CodePageCombo()->isEnabled(), e.text) << e.mode;
        EXPECT_EQ(dialog->Check(CExtractDlg::kStripId)->isEnabled(), e.text) << e.mode;
    }
    // The page offered first is the one the controller passes (the labels').
    EXPECT_EQ(dialog->CodePageCombo()->currentData().toInt(), 37);
    EXPECT_EQ(Dialog(5, 924)->CodePageCombo()->currentData().toInt(), 924);
}

TEST_F(ExtractDialogTest, EveryControlHasItsBalloonAndF1ItsTopic)
{
    ASSERT_TRUE(StartOn(AllFormats()));
    std::vector<std::pair<std::uint32_t, std::uint32_t>> requests;
    // The handler records each help request as window and topic; it captures the local requests,
    // so it is cleared at the end.
    SetHelpTopicHandler([&](std::uint32_t window, std::uint32_t topic) { requests.emplace_back(window, topic); });
    auto dialog = Dialog(5);
    EXPECT_TRUE(dialog->whatsThis().contains("<b>Extract File</b>"));
    int controls = 0;
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        const int id = GetDlgCtrlID(child);
        // Ids of 0 or below and the size grip are neither counted nor checked.
        if (id <= 0 || id == cdxCDynamicWnd::kSizeIconId)
            continue;
        ++controls;
        EXPECT_FALSE(child->whatsThis().isEmpty()) << "control " << id;
    }
    EXPECT_EQ(controls, 25);  // 22 of the dialog's own, OK, Cancel and Help

    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    QApplication::processEvents();
    // The record format is for records and text only.
    dialog->Radio(CExtractDlg::kRecordsId)->setChecked(true);
    // Records mode enables LRECL so it can take the focus that F1 then asks about.
    dialog->LreclEdit()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), dialog->LreclEdit());
    // F1 on the focused LRECL asks for its own topic, and the Help button for the dialog's, both
    // under the Extract help window id.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(dialog->LreclEdit(), &f1);
    dialog->Button(IDHELP)->click();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], std::make_pair(kExtractHelpId, HelpContextId(kExtractHelpId, CExtractDlg::kLreclId)));
    EXPECT_EQ(requests[1], std::make_pair(kExtractHelpId, HelpContextId(kExtractHelpId, IDHELP)));
    // Cleared because the handler refers to requests, which ends with this test.
    SetHelpTopicHandler(nullptr);
    dialog->done(QDialog::Rejected);
}

TEST_F(ExtractDialogTest, LayoutTextsFitTabOrderAndOnlyTheWidthChanges)
{
    ASSERT_TRUE(StartOn(AllFormats()));
    auto dialog = Dialog(5);
    dialog->show();
    QApplication::processEvents();
    // No text is cut: every label, radio button and check box is as wide as
    // its text needs, a button wider than its text, the wrapped note as high
    // as its lines.
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        const int id = GetDlgCtrlID(child);
        auto* label = qobject_cast<QLabel*>(child);
        if (label != nullptr && label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        } else if (auto* button = qobject_cast<QPushButton*>(child)) {
            const QString text = button->text().remove(QLatin1Char('&'));
            // The & marking the mnemonic is removed before measuring, and the button must exceed
            // its text by more than 8 pixels.
            EXPECT_GT(button->width(), button->fontMetrics().horizontalAdvance(text) + 8) << id;
        } else if (label != nullptr || qobject_cast<QAbstractButton*>(child) != nullptr) {
            EXPECT_GE(child->width(), child->sizeHint().width()) << id;
        } else {
            continue;
        }
        EXPECT_GE(child->height(), child->fontMetrics().height()) << id;
    }

    // Tab visits the controls in reading order.
    const int order[] = {CExtractDlg::kPhysicalFileId, CExtractDlg::kDataSetId, CExtractDlg::kDataSetComboId,
                         CExtractDlg::kRawId, CExtractDlg::kRecordsId, CExtractDlg::kTextId,
                         CExtractDlg::kCodePageId, CExtractDlg::kStripId, CExtractDlg::kFormatId,
                         CExtractDlg::kLreclId, CExtractDlg::kBlksizeId, CExtractDlg::kKeepGoingId,
                         CExtractDlg::kOutputId, CExtractDlg::kBrowseId, IDOK, IDCANCEL, IDHELP};
    std::vector<int> visited;
    QWidget* w = dialog->Control(order[0]);
    // The focus chain is walked from the first control, keeping only the listed ids; the step
    // limit stops the walk if the chain circles without reaching all of them.
    for (int step = 0; step < 500 && visited.size() < std::size(order); ++step, w = w->nextInFocusChain()) {
        const int id = GetDlgCtrlID(w);
        if (std::find(std::begin(order), std::end(order), id) != std::end(order))
            visited.push_back(id);
    }
    EXPECT_EQ(visited, std::vector<int>(std::begin(order), std::end(order)));

    // Wider: the names and the path get the room, the buttons keep right.
    const QRect output = dialog->OutputEdit()->geometry();
    const QRect browse = dialog->Button(CExtractDlg::kBrowseId)->geometry();
    const QRect ok = dialog->Button(IDOK)->geometry();
    const QRect combo = dialog->DataSetCombo()->geometry();
    const QRect lrecl = dialog->LreclEdit()->geometry();
    const int height = dialog->height();
    // The dialog is grown by 200 across and 100 down; the height stays, so only the width change
    // is laid out.
    dialog->resize(dialog->width() + 200, dialog->height() + 100);
    QApplication::processEvents();
    EXPECT_EQ(dialog->height(), height);
    EXPECT_EQ(dialog->OutputEdit()->geometry(), output.adjusted(0, 0, 200, 0));
    EXPECT_EQ(dialog->Button(CExtractDlg::kBrowseId)->geometry(), browse.translated(200, 0));
    EXPECT_EQ(dialog->Button(IDOK)->geometry(), ok.translated(200, 0));
    EXPECT_EQ(dialog->DataSetCombo()->geometry(), combo.adjusted(0, 0, 200, 0));
    // LRECL shares the extra width: its left edge moves 100 and its right edge 200, so it widens
    // by 100.
    EXPECT_EQ(dialog->LreclEdit()->geometry(), lrecl.adjusted(100, 0, 200, 0));
    // Never narrower than it was made.
    dialog->resize(10, height);
    QApplication::processEvents();
    // Asked for 10 pixels, it keeps its made width, so the output edit is back where it started.
    EXPECT_EQ(dialog->OutputEdit()->geometry(), output);

    // The placement comes back under its name.
    dialog->resize(dialog->width() + 50, height);
    const int width = dialog->width();
    dialog->done(QDialog::Rejected);
    // done stores the placement; a new dialog on the same file takes the width back.
    EXPECT_TRUE(QSettings().contains("ExtractDlg/Placement"));
    auto again = Dialog(5);
    again->show();
    QApplication::processEvents();
    EXPECT_EQ(again->width(), width);
    again->done(QDialog::Rejected);
}

}  // namespace
}  // namespace extractdlgfix
