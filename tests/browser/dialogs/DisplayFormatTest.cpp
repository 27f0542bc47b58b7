// Display Format: the dialog's greying, refusals and code page buttons
// without running it, and the command applying its values to the data view
// in order (dynamic width, record length in text-only mode, code page kept
// by the document until exit); Display Font and Printer Font with the sizes
// they keep; the printing commands' enabling.

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

#include "browser/dialogs/MyFontDialog.h"
#include "browser/dialogs/SettingsDialog.h"
#include "browser/print/BlockPrinting.h"
#include "browser/ui/CommandIds.h"
#include "tests/browser/dialogs/DialogsFixture.h"
#include "tests/browser/frame/FrameFixture.h"

namespace dialogsfix {
namespace {

using framefix::FrameTest;
namespace tb = tapebuild;
using D = CSettingsDialog;

// qobject_cast gives nullptr when the control with that id is not a QLineEdit; callers dereference
// the result directly, so the id must name an edit.
QLineEdit* Edit(const D& dialog, int id)
{
    return qobject_cast<QLineEdit*>(dialog.Control(id));
}

// QAbstractButton covers both the radio buttons and the check boxes, so one helper serves clicks
// and checked states.
QAbstractButton* Button(const D& dialog, int id)
{
    return qobject_cast<QAbstractButton*>(dialog.Control(id));
}

// The members are set before InitDialog, which loads them into the controls: m_bDynamic 1 greys
// the bytes-per-line edit and its spin, and m_nTextFormat 0, the ASCII choice, greys the four code
// page buttons while bytes per group stays enabled.
TEST(SettingsDialogTest, DynamicGreysBytesPerLineAndAsciiGreysTheCodePages)
{
    framefix::SettingsDir settings;
    D dialog;
    dialog.m_bDynamic = 1;
    dialog.m_nTextFormat = 0;
    dialog.m_nCodePage = 20924;
    dialog.InitDialog();
    EXPECT_FALSE(dialog.Control(D::IDC_BYTES_PER_LINE)->isEnabled());
    EXPECT_FALSE(dialog.Control(D::IDC_LINE_SPIN)->isEnabled());
    EXPECT_TRUE(dialog.Control(D::IDC_BYTES_PER_GROUP)->isEnabled());
    for (int id : {D::IDC_CP037, D::IDC_CP500, D::IDC_CP1047, D::IDC_CP924})
        EXPECT_FALSE(dialog.Control(id)->isEnabled()) << id;
    // 20924, the stored default, is 924 and shows as 924; it stays as stored.
    EXPECT_TRUE(Button(dialog, D::IDC_CP924)->isChecked());
    EXPECT_EQ(Button(dialog, D::IDC_CP924)->text(), "924");
    EXPECT_EQ(dialog.m_nCodePage, 20924);

    // Each click updates the members at once, without OK: EBCDIC enables the code pages, CP500
    // sets m_nCodePage to 500, and DYNAMIC, checked from the start, turns m_bDynamic to 0 and
    // enables bytes per line again.
    Button(dialog, D::IDC_EBCDIC)->click();
    for (int id : {D::IDC_CP037, D::IDC_CP500, D::IDC_CP1047, D::IDC_CP924})
        EXPECT_TRUE(dialog.Control(id)->isEnabled()) << id;
    Button(dialog, D::IDC_CP500)->click();
    EXPECT_EQ(dialog.m_nCodePage, 500);
    Button(dialog, D::IDC_DYNAMIC)->click();
    EXPECT_TRUE(dialog.Control(D::IDC_BYTES_PER_LINE)->isEnabled());
    EXPECT_TRUE(dialog.Control(D::IDC_LINE_SPIN)->isEnabled());
    EXPECT_EQ(dialog.m_bDynamic, 0);
}

TEST(SettingsDialogTest, UpDownControlsStepWithinTheirRanges)
{
    framefix::SettingsDir settings;
    D dialog;
    dialog.m_nBytesPerGroup = 8;
    dialog.m_nRecordLength = 1;
    dialog.InitDialog();
    auto* group = static_cast<CUpDownCtrl*>(dialog.Control(D::IDC_GROUP_SPIN));
    auto* reclen = static_cast<CUpDownCtrl*>(dialog.Control(D::IDC_RECLEN_SPIN));
    EXPECT_EQ(group->High(), 8);
    EXPECT_EQ(static_cast<CUpDownCtrl*>(dialog.Control(D::IDC_LINE_SPIN))->High(), 255);
    // Step changes the paired edit's text and stops at the range ends: up from 8 stays 8, down
    // gives 7, and down from a record length of 1 stays 1.
    group->Step(1);
    EXPECT_EQ(Edit(dialog, D::IDC_BYTES_PER_GROUP)->text(), "8");
    group->Step(-1);
    EXPECT_EQ(Edit(dialog, D::IDC_BYTES_PER_GROUP)->text(), "7");
    reclen->Step(-1);
    EXPECT_EQ(Edit(dialog, D::IDC_RECORD_LENGTH)->text(), "1");

    // Typing takes only what fits the range.
    struct Typed {
        int id;
        const char* keys;
        const char* kept;
    };
    // A key is refused when the text would leave the range: for 2569 in the record length, 2 and
    // 25 are taken, 256 is refused and so is 259, leaving 25; 300 in bytes per line keeps 30 the
    // same way.
    for (const Typed& t : {Typed{D::IDC_BYTES_PER_GROUP, "9", ""}, Typed{D::IDC_BYTES_PER_GROUP, "x8", "8"},
                           Typed{D::IDC_BYTES_PER_LINE, "300", "30"}, Typed{D::IDC_RECORD_LENGTH, "255", "255"},
                           Typed{D::IDC_RECORD_LENGTH, "2569", "25"}}) {
        QLineEdit* edit = Edit(dialog, t.id);
        // Cleared first so each case types into an empty field.
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(t.keys));
        EXPECT_EQ(edit->text(), QString::fromLatin1(t.kept)) << t.id << " " << t.keys;
    }
}

struct RangeCase {
    int id;
    const char* text;
    const char* message;
};

// Lets gtest name a failing parameter by control and text instead of dumping its bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << "control " << c.id << " \"" << c.text << '"'; }

class SettingsRangeTable : public ::testing::TestWithParam<RangeCase> {};

TEST_P(SettingsRangeTable, RefusedWithTheRangeMessageAndTheDialogStaysOpen)
{
    framefix::SettingsDir settings;
    docfix::RecordingSink messages;
    D dialog;
    dialog.SetMessageSink(&messages);
    dialog.InitDialog();
    dialog.show();
    // The text is put in with setText, not typed, and accept then gives the range message, so
    // values like 0 and 256 reach the checks made on OK.
    Edit(dialog, GetParam().id)->setText(QString::fromLatin1(GetParam().text));
    // A refused accept leaves the dialog shown with result 0, QDialog::Rejected.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, GetParam().message);
    // The checks come after every exchange: the focus is on the ASCII button.
    if (std::string(GetParam().message).find("between") != std::string::npos) {
        EXPECT_EQ(dialog.focusWidget(), dialog.Control(D::IDC_ASCII));
    }
    // Closes the dialog that accept left open.
    dialog.reject();
}

// Each range is tried just past both ends, 0 and the top plus one, and the empty record length
// gets the shorter message.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRangeTable,
    ::testing::Values(RangeCase{D::IDC_BYTES_PER_GROUP, "0", "Please enter a positive integer between 1 and 8."},
                      RangeCase{D::IDC_BYTES_PER_GROUP, "9", "Please enter a positive integer between 1 and 8."},
                      RangeCase{D::IDC_BYTES_PER_LINE, "0", "Please enter a positive integer between 1 and 255."},
                      RangeCase{D::IDC_BYTES_PER_LINE, "256", "Please enter a positive integer between 1 and 255."},
                      RangeCase{D::IDC_RECORD_LENGTH, "0", "Please enter a positive integer between 1 and 255."},
                      RangeCase{D::IDC_RECORD_LENGTH, "256", "Please enter a positive integer between 1 and 255."},
                      RangeCase{D::IDC_RECORD_LENGTH, "", "Please enter a positive integer."}));

class DisplayFormatTest : public FrameTest {
protected:
    // Runs Display Format through the frame; edit changes the open dialog,
    // then it is accepted (or rejected when cancel).
    void DisplayFormat(const std::function<void(D&)>& edit, bool cancel = false)
    {
        // The answer captures edit and cancel by reference; both outlive it, as answer is
        // destroyed when DisplayFormat returns. Any other dialog that opens is rejected untouched.
        ModalAnswer answer([&](QDialog& dialog) {
            auto* settings = dynamic_cast<D*>(&dialog);
            if (settings == nullptr)
                return static_cast<int>(QDialog::Rejected);
            edit(*settings);
            if (cancel) {
                settings->reject();
                return static_cast<int>(QDialog::Rejected);
            }
            settings->accept();
            // The dialog's own result is passed back, so an OK refused by the range checks reaches
            // the frame as 0, a cancel.
            return settings->result();
        });
        ASSERT_TRUE(Frame().Execute(ID_DISPLAY_FORMAT));
        // A count of 1 shows the command ran exactly one modal dialog.
        EXPECT_EQ(answer.Count(), 1);
    }
};

TEST_F(DisplayFormatTest, OkAppliesTheValuesAndStoresTheCodePageChosen)
{
    ASSERT_TRUE(StartWith(framefix::BlocksOnly(3)));
    EXPECT_EQ(Doc().GetEbcdicCodePage(), 20924);
    // The stored value 20924 must survive both a cancel and an unchanged OK, even though the
    // dialog shows it as 924.
    DisplayFormat([](D&) {}, true);
    EXPECT_EQ(Doc().GetEbcdicCodePage(), 20924);  // Cancel keeps it
    DisplayFormat([](D&) {});
    EXPECT_EQ(Doc().GetEbcdicCodePage(), 20924);  // so does OK without a change

    DisplayFormat([](D& d) {
        // setChecked does not emit clicked as click() does, so the dynamic handler is called
        // directly to ungrey bytes per line.
        Button(d, D::IDC_DYNAMIC)->setChecked(false);
        d.OnDynamic();
        Edit(d, D::IDC_BYTES_PER_LINE)->setText("24");
        Edit(d, D::IDC_BYTES_PER_GROUP)->setText("8");
        Button(d, D::IDC_EBCDIC)->click();
        Button(d, D::IDC_CP1047)->click();
    });
    // The values reach three places: the data view's settings, the hex edit's format and the
    // settings store.
    EXPECT_EQ(Data().Settings().m_nBytesPerLine, 24);
    EXPECT_EQ(Data().Settings().m_nBytesPerGroup, 8);
    EXPECT_EQ(Data().Settings().m_bDynamicBPR, 0);
    EXPECT_TRUE(Data().IsEbcdicMode());
    EXPECT_EQ(Doc().GetEbcdicCodePage(), 1047);
    HEXEDITFMT fmt;
    Data().HexEdit()->GetFormat(fmt);
    EXPECT_EQ(fmt.nBytesPerLine, 24);
    EXPECT_EQ(fmt.nBytesPerGroup, 8);
    const QSettings store;
    EXPECT_EQ(store.value("Settings/BytesPerLine").toInt(), 24);
    EXPECT_EQ(store.value("Settings/BytesPerGroup").toInt(), 8);
    // The code page reaches the store as DefTextCP only when the browser quits.
    Quit();
    EXPECT_EQ(QSettings().value("Settings/DefTextCP").toInt(), 1047);
}

TEST_F(DisplayFormatTest, DynamicTakesTheControlsWidthWhateverTheGreyedFieldHeld)
{
    ASSERT_TRUE(StartWith(framefix::BlocksOnly(3)));
    DisplayFormat([](D& d) {
        Button(d, D::IDC_DYNAMIC)->setChecked(true);
        d.OnDynamic();
        // The greyed field's 200 is ignored: with dynamic width on, bytes per line comes from the
        // control, and the settings and the store take that same width.
        Edit(d, D::IDC_BYTES_PER_LINE)->setText("200");
    });
    HEXEDITFMT fmt;
    Data().HexEdit()->GetFormat(fmt);
    EXPECT_EQ(Data().Settings().m_bDynamicBPR, 1);
    EXPECT_EQ(Data().Settings().m_nBytesPerLine, fmt.nBytesPerLine);
    EXPECT_NE(fmt.nBytesPerLine, 200);
    EXPECT_EQ(QSettings().value("Settings/BytesPerLine").toInt(), fmt.nBytesPerLine);
}

TEST_F(DisplayFormatTest, TextOnlyLaysOutWithTheNewRecordLength)
{
    ASSERT_TRUE(StartWith(framefix::BlocksOnly(3)));
    // In text-only mode the record length is the line width: 33 typed gives 33 bytes per line in
    // the hex edit.
    ASSERT_TRUE(Frame().Execute(ID_VIEW_TEXT_ONLY));
    DisplayFormat([](D& d) { Edit(d, D::IDC_RECORD_LENGTH)->setText("33"); });
    HEXEDITFMT fmt;
    Data().HexEdit()->GetFormat(fmt);
    EXPECT_EQ(Data().Settings().m_nTextRecLen, 33);
    EXPECT_EQ(fmt.nBytesPerLine, 33);
    EXPECT_EQ(QSettings().value("Settings/TextRecLen").toInt(), 33);
}

TEST(MyFontDialogTest, SizesAreKeptInWholePoints)
{
    QFont font;
    font.setPointSizeF(9.5);
    // WholePoints drops the fraction rather than rounding: 9.5 points gives 9, not 10.
    EXPECT_EQ(CMyFontDialog::WholePoints(font), 9);
    font.setPointSizeF(12);
    EXPECT_EQ(CMyFontDialog::WholePoints(font), 12);
}

TEST_F(DisplayFormatTest, FontChoosersKeepTheChosenFontUnderTheirOwnSettings)
{
    ASSERT_TRUE(StartWith(framefix::BlocksOnly(3)));
    QStringList captions;
    QFont chosen;
    // One answer serves both commands; the captions collected show which chooser ran and in what
    // order, and each must offer monospaced fonts only.
    ModalAnswer answer([&](QDialog& dialog) {
        auto* chooser = dynamic_cast<CMyFontDialog*>(&dialog);
        if (chooser == nullptr)
            return static_cast<int>(QDialog::Rejected);
        captions << chooser->windowTitle();
        EXPECT_TRUE(chooser->testOption(QFontDialog::MonospacedFonts));
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(14);
        chooser->setCurrentFont(font);
        chooser->accept();
        // selectedFont is read after accept, when the chooser has taken the current font as its
        // selection.
        chosen = chooser->selectedFont();
        return static_cast<int>(QDialog::Accepted);
    });
    ASSERT_TRUE(Frame().Execute(ID_DISPLAY_FONT));
    EXPECT_EQ(Data().Settings().m_nFontSize, CMyFontDialog::WholePoints(chosen));
    EXPECT_EQ(Data().Settings().m_strFontName, chosen.family());
    ASSERT_TRUE(Frame().Execute(ID_PRINTER_FONT));
    EXPECT_EQ(List().Printing().Settings().m_nFontSize, CMyFontDialog::WholePoints(chosen));
    EXPECT_EQ(List().Printing().Settings().m_strFontName, chosen.family());
    EXPECT_EQ(captions, (QStringList{"Display Font", "Printer Font"}));
    Quit();
    // Both font names are in the store after quit, under separate keys.
    EXPECT_EQ(QSettings().value("Settings/PrinterFontName").toString(), chosen.family());
    EXPECT_EQ(QSettings().value("Settings/DisplayFontName").toString(), chosen.family());
}

TEST_F(DisplayFormatTest, PrintCommandsNeedBytesInTheDataView)
{
    tb::TapePlan plan(tb::Format::Aws);
    // One 100-byte block and a tapemark: row 0 has bytes to print, row 1 has none.
    plan.Block(100).TapeMark();
    ASSERT_TRUE(StartWith(tb::Build(plan)));
    Frame().UpdateCommandUI();
    for (int id : {ID_FILE_PAGE_SETUP, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT, ID_PRINTER_FONT, ID_DISPLAY_FORMAT,
                   ID_DISPLAY_FONT})
        EXPECT_TRUE(Frame().Action(id)->isEnabled()) << id;
    List().SelectRow(1);  // the tapemark: nothing to print
    // Pump lets the selection change reach the data view before the command states are recomputed.
    Pump();
    Frame().UpdateCommandUI();
    EXPECT_FALSE(Frame().Action(ID_FILE_PRINT_PREVIEW)->isEnabled());
    EXPECT_FALSE(Frame().Action(ID_FILE_PRINT)->isEnabled());
    // Page setup stays enabled without bytes; only preview and print need them.
    EXPECT_TRUE(Frame().Action(ID_FILE_PAGE_SETUP)->isEnabled());
    // No printer on a test machine: the margins are taken as stored (landscape).
    EXPECT_TRUE(List().Printing().IsPrinterLandscape());
    EXPECT_EQ(List().Printing().Margins(), (CMargins{1000, 1000, 1000, 1000}));
}

}  // namespace
}  // namespace dialogsfix
