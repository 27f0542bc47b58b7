/*
 * Builds the Display Format dialog in code at template coordinates, keeps its values in the public
 * members, fills the controls from them when the dialog opens and reads them back on OK. The
 * constructor places each control under its id, pairs each number edit with a CUpDownCtrl buddy
 * and connects the check box and radio buttons to the handlers that enable the controls depending
 * on them. OnInitDialog then fills the edits, sets the spin ranges, checks the page button and
 * spreads the rows across the width before the saved placement is restored. accept runs
 * UpdateData(true), which parses, stores and range-checks, and stays open on a refusal; done saves
 * the placement.
 */
#include "browser/dialogs/SettingsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <iterator>

#include "browser/ui/MessageBoxSink.h"
#include "browser/ui/WindowPlacement.h"
#include "dynamicwnd/DialogTemplate.h"
#include "dynamicwnd/DlgCtrlId.h"
#include "utility/CodePage.h"
#include "utility/DecimalNumber.h"
#include "utility/StringPrintf.h"

namespace {

// The dialog's size in template units, and the number of equal parts the width is cut into when
// the rows are spread (the indexes in OnInitDialog's spread table pick one of these parts).
constexpr int kCx = 197;
constexpr int kCy = 189;
constexpr int kDivisions = 7;

// A plain edit that takes digits or nothing; on the three buddy edits SetRange32 later puts a
// CUpToValidator in place of this one.
QLineEdit* NumberEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // Digits only, as a numbers-only edit takes them.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// The digits of a number no larger than high: a key that would make the
// number too large is not taken, so the range message on OK is a last
// resort (an empty field, or one below the range).
class CUpToValidator final : public QValidator {
public:
    // high is the largest number the edit will take; nothing here holds the low end.
    CUpToValidator(int high, QObject* parent) : QValidator(parent), m_nHigh(high) {}

    // Empty stays Intermediate so a field can be cleared and retyped; with high 255, "25" is
    // Acceptable and the key that would make it "256" is refused.
    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Intermediate;
        // isDigit also takes digits of other scripts, so the code above '9' turns those away and
        // only ASCII digits reach toInt.
        for (const QChar c : input)
            if (!c.isDigit() || c.unicode() > '9')
                return Invalid;
        // Nine digits at most keeps toInt inside int (999,999,999 fits); a tenth digit is refused,
        // even as a leading zero.
        if (input.size() > 9 || input.toInt() > m_nHigh)
            return Invalid;
        return Acceptable;
    }

private:
    int m_nHigh;
};

}  // namespace

// Two stacked arrow buttons with no margins fill the control; auto-repeat steps again while an
// arrow is held, and NoFocus leaves the focus (and the caret) in the buddy edit.
CUpDownCtrl::CUpDownCtrl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto& [arrow, delta] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
        auto* button = new QToolButton(this);
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // delta is copied into the lambda, so the up arrow always steps +1 and the down arrow -1.
        connect(button, &QToolButton::clicked, this, [this, delta = delta] { Step(delta); });
        layout->addWidget(button);
    }
}

// The validator goes on only when a buddy is already set, so SetBuddy must come first; the dialog
// sets buddies in its constructor and ranges in OnInitDialog.
void CUpDownCtrl::SetRange32(int low, int high)
{
    m_nLow = low;
    m_nHigh = high;
    if (m_pBuddy != nullptr)
        m_pBuddy->setValidator(new CUpToValidator(high, m_pBuddy));
}

// A disabled control (the line spin while the width is dynamic) and one without a buddy do
// nothing.
void CUpDownCtrl::Step(int delta)
{
    if (m_pBuddy == nullptr || !isEnabled())
        return;
    bool ok = false;
    // With range 1..8, "8" stepped up stays 8 by the clamp, "3" stepped down gives 2, and text
    // that does not parse (an empty field) becomes the low end, 1.
    const int value = m_pBuddy->text().toInt(&ok);
    const int next = ok ? std::clamp(value + delta, m_nLow, m_nHigh) : m_nLow;
    m_pBuddy->setText(QString::number(next));
}

CSettingsDialog::CSettingsDialog(QWidget* parent)
    : cdxCDynamicHelpDialog(kTemplateId, parent, fdAll, flSizeIcon)
{
    setWindowTitle(QStringLiteral("Display Format"));
    // Sizes the dialog to the template's 197 x 189 units; each control below is placed in the same
    // units under its id.
    SizeFromTemplate(this, kCx, kCy);

    auto place = [this](QWidget* w, int id, int x, int y, int cx, int cy) { PlaceFromTemplate(w, id, x, y, cx, cy); };
    place(new QGroupBox(QStringLiteral(" Hex Area Layout "), this), IDC_HEX_GROUP, 7, 5, 183, 55);
    auto* groupLabel = new QLabel(QStringLiteral("Bytes per group:"), this);
    place(groupLabel, IDC_GROUP_LABEL, 19, 22, 52, 8);
    m_pGroupEdit = NumberEdit(this);
    place(m_pGroupEdit, IDC_BYTES_PER_GROUP, 76, 20, 19, 12);
    m_pGroupSpin = new CUpDownCtrl(this);
    place(m_pGroupSpin, IDC_GROUP_SPIN, 97, 20, 10, 12);
    auto* lineLabel = new QLabel(QStringLiteral("Bytes per line:"), this);
    place(lineLabel, IDC_LINE_LABEL, 19, 38, 45, 8);
    m_pLineEdit = NumberEdit(this);
    place(m_pLineEdit, IDC_BYTES_PER_LINE, 76, 36, 19, 12);
    m_pLineSpin = new CUpDownCtrl(this);
    place(m_pLineSpin, IDC_LINE_SPIN, 97, 36, 10, 12);
    m_pDynamic = new QCheckBox(QStringLiteral(" (dynamic)"), this);
    place(m_pDynamic, IDC_DYNAMIC, 116, 38, 48, 10);

    place(new QGroupBox(QStringLiteral(" Text Area Layout "), this), IDC_TEXT_GROUP, 7, 66, 183, 55);
    auto* reclenLabel = new QLabel(QStringLiteral("Record length:"), this);
    place(reclenLabel, IDC_RECLEN_LABEL, 19, 83, 48, 8);
    m_pRecLenEdit = NumberEdit(this);
    place(m_pRecLenEdit, IDC_RECORD_LENGTH, 76, 81, 19, 12);
    m_pRecLenSpin = new CUpDownCtrl(this);
    place(m_pRecLenSpin, IDC_RECLEN_SPIN, 97, 81, 11, 12);
    auto* formatLabel = new QLabel(QStringLiteral("Text format:"), this);
    place(formatLabel, IDC_FORMAT_LABEL, 19, 100, 38, 8);
    m_pAscii = new QRadioButton(QStringLiteral("ASCII"), this);
    place(m_pAscii, IDC_ASCII, 76, 100, 34, 10);
    m_pEbcdic = new QRadioButton(QStringLiteral("EBCDIC"), this);
    place(m_pEbcdic, IDC_EBCDIC, 115, 100, 42, 10);
    // Fonts here run wider than the template's: the labels keep a gap before
    // their fields.
    KeepFieldsClearOfLabels({groupLabel, lineLabel, reclenLabel, formatLabel},
                            {m_pGroupEdit, m_pGroupSpin, m_pLineEdit, m_pLineSpin, m_pDynamic, m_pRecLenEdit,
                             m_pRecLenSpin, m_pAscii, m_pEbcdic});
    // Each radio pair gets its own button group so ASCII/EBCDIC and the four code pages choose
    // apart; all six share this parent and would otherwise exclude each other.
    auto* formats = new QButtonGroup(this);
    formats->addButton(m_pAscii);
    formats->addButton(m_pEbcdic);

    place(new QGroupBox(QStringLiteral("EBCDIC code page"), this), IDC_CODEPAGE_GROUP, 7, 127, 183, 35);
    // The EBCDIC pages of the one list every choice of a page reads, 924
    // among them: the page in use is always one of the buttons.
    const struct {
        int id;
        int x;
        int cx;
    } pages[] = {{IDC_CP037, 20, 24}, {IDC_CP500, 60, 28}, {IDC_CP1047, 104, 32}, {IDC_CP924, 152, 28}};
    // The table of places and the page list must have the same length, since the loop indexes both
    // (and m_pCodePages) by i.
    static_assert(std::size(pages) == std::size(kEbcdicCodePages));
    auto* codePages = new QButtonGroup(this);
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        // Each button's text is the page number itself, and all four sit on one row.
        m_pCodePages[i] = new QRadioButton(QString::number(kEbcdicCodePages[i]), this);
        place(m_pCodePages[i], pages[i].id, pages[i].x, 142, pages[i].cx, 10);
        codePages->addButton(m_pCodePages[i]);
        // clicked comes only from the user, not from setChecked, which is why OnInitDialog calls
        // OnCodePage itself after checking a button.
        connect(m_pCodePages[i], &QRadioButton::clicked, this, [this] { OnCodePage(); });
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    place(ok, IDOK, 17, 168, 50, 14);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    // Context help comes with the help file; until then the button cannot be pressed.
    help->setEnabled(false);
    place(help, IDHELP, 73, 168, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(cancel, IDCANCEL, 129, 168, 50, 14);

    m_pGroupSpin->SetBuddy(m_pGroupEdit);
    m_pLineSpin->SetBuddy(m_pLineEdit);
    m_pRecLenSpin->SetBuddy(m_pRecLenEdit);
    connect(m_pDynamic, &QCheckBox::clicked, this, [this] { OnDynamic(); });
    connect(m_pAscii, &QRadioButton::clicked, this, [this] { OnTextFormat(); });
    connect(m_pEbcdic, &QRadioButton::clicked, this, [this] { OnTextFormat(); });
    // OK goes through the accept override, so the values are read and checked before the dialog
    // closes.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* CSettingsDialog::Control(int id) const
{
    return GetDlgItem(this, id);
}

bool CSettingsDialog::OnInitDialog()
{
    cdxCDynamicHelpDialog::OnInitDialog();
    // The controls are filled before the handlers below run, as those read the check box and the
    // buttons.
    UpdateData(false);
    // These ranges match the bounds CheckRange applies in UpdateData; changing one without the
    // other lets the arrows reach values OK refuses.
    m_pGroupSpin->SetRange32(1, 8);
    m_pLineSpin->SetRange32(1, 255);
    m_pRecLenSpin->SetRange32(1, 255);
    // 20924 is 924 as settings store it; a page not offered shows as 1047.
    const int page = m_nCodePage == kCodePage20924 ? kCodePage924 : m_nCodePage;
    const auto* found = std::find(kEbcdicCodePages.begin(), kEbcdicCodePages.end(), page);
    if (found == kEbcdicCodePages.end())
        found = std::find(kEbcdicCodePages.begin(), kEbcdicCodePages.end(), kCodePage1047);
    m_pCodePages[found - kEbcdicCodePages.begin()]->setChecked(true);
    // Called directly because setChecked sends no clicked: OnCodePage reads the checked button
    // back (keeping 20924 as stored), OnTextFormat enables the pages only for EBCDIC, OnDynamic
    // disables the line width when dynamic.
    OnCodePage();
    OnTextFormat();
    OnDynamic();

    // Wider, the controls keep their place as fractions of the width.
    const struct {
        int index;
        int ids[4];
    } spread[] = {
        {1, {IDC_GROUP_LABEL, IDC_BYTES_PER_GROUP, IDC_GROUP_SPIN, 0}},
        {2, {IDC_LINE_LABEL, IDC_BYTES_PER_LINE, IDC_LINE_SPIN, IDC_DYNAMIC}},
        {4, {IDC_RECLEN_LABEL, IDC_RECORD_LENGTH, IDC_RECLEN_SPIN, 0}},
        {5, {IDC_FORMAT_LABEL, IDC_ASCII, IDC_EBCDIC, 0}},
        {7, {IDC_CP037, IDC_CP500, IDC_CP1047, IDC_CP924}},
    };
    // A zero pads the rows with three controls and is skipped, so only real ids are spread.
    for (const auto& row : spread)
        for (const int id : row.ids)
            if (id != 0)
                SpreadSzXControl(kDivisions, row.index, id, true);
    // Restored after the spreading, so a saved wider size lays out the rows at their fractions.
    CWindowPlacement().Restore(QString::fromLatin1(kPlacementName), this, 0);
    return true;
}

// ---- data exchange ---------------------------------------------------------

void CSettingsDialog::Refuse(const std::string& text, QWidget* focus)
{
    // Without a sink set, a message box sink made here shows the warning.
    CMessageBoxSink boxes;
    CMessageSink& sink = m_pSink != nullptr ? *m_pSink : boxes;
    sink.ShowMessage(EMessageIcon::Warning, kApplicationCaption, text);
    if (focus != nullptr)
        focus->setFocus(Qt::OtherFocusReason);
    // A refused edit has its text selected, so the next keys replace it.
    if (auto* edit = qobject_cast<QLineEdit*>(focus))
        edit->selectAll();
}

bool CSettingsDialog::ReadUnsigned(QLineEdit* edit, std::uint32_t& value)
{
    // Spaces around the number are dropped before parsing; when ParseDecimal gives no number the
    // message is shown with the focus on that edit and value is left as it was.
    const std::string text = edit->text().trimmed().toStdString();
    const std::optional<std::uint32_t> number = ParseDecimal<std::uint32_t>(text);
    if (!number) {
        Refuse("Please enter a positive integer.", edit);
        return false;
    }
    value = *number;
    return true;
}

bool CSettingsDialog::CheckRange(std::uint32_t value, std::uint32_t low, std::uint32_t high, QWidget* focus)
{
    // Both bounds are inclusive: with 1..8, 1 and 8 pass and 0 is refused with "between 1 and 8".
    if (value >= low && value <= high)
        return true;
    Refuse(StringPrintf("Please enter a positive integer between %u and %u.", low, high), focus);
    return false;
}

bool CSettingsDialog::UpdateData(bool save)
{
    if (!save) {
        m_pGroupEdit->setText(QString::number(m_nBytesPerGroup));
        m_pLineEdit->setText(QString::number(m_nBytesPerLine));
        m_pDynamic->setChecked(m_bDynamic != 0);
        m_pRecLenEdit->setText(QString::number(m_nRecordLength));
        m_pAscii->setChecked(m_nTextFormat == 0);
        m_pEbcdic->setChecked(m_nTextFormat == 1);
        return true;
    }
    std::uint32_t group = 0;
    std::uint32_t line = 0;
    std::uint32_t record = 0;
    // A parse failure returns before any member is written; the line width is parsed even while it
    // is disabled by the dynamic box.
    if (!ReadUnsigned(m_pGroupEdit, group) || !ReadUnsigned(m_pLineEdit, line))
        return false;
    const int dynamic = m_pDynamic->isChecked() ? 1 : 0;
    if (!ReadUnsigned(m_pRecLenEdit, record))
        return false;
    // -1 when neither text button is checked.
    const int format = m_pAscii->isChecked() ? 0 : m_pEbcdic->isChecked() ? 1 : -1;
    // The members take the values before the range checks, so a false from a range check leaves
    // them holding what was typed.
    m_nBytesPerGroup = group;
    m_nBytesPerLine = line;
    m_bDynamic = dynamic;
    m_nRecordLength = record;
    m_nTextFormat = format;
    // The checks follow all the exchanges: a refusal leaves the focus on the
    // last control exchanged, the ASCII button.
    return CheckRange(group, 1, 8, m_pAscii) && CheckRange(line, 1, 255, m_pAscii) &&
           CheckRange(record, 1, 255, m_pAscii);
}

// ---- control handlers ------------------------------------------------------

void CSettingsDialog::OnDynamic()
{
    // The member follows the box at once, not only on OK, and the fixed line width can be edited
    // only while dynamic is off.
    m_bDynamic = m_pDynamic->isChecked() ? 1 : 0;
    m_pLineEdit->setEnabled(m_bDynamic == 0);
    m_pLineSpin->setEnabled(m_bDynamic == 0);
}

void CSettingsDialog::OnTextFormat()
{
    // The page buttons can be chosen only while EBCDIC is the text format.
    const bool ebcdic = !m_pAscii->isChecked() && m_pEbcdic->isChecked();
    for (QRadioButton* button : m_pCodePages)
        button->setEnabled(ebcdic);
}

void CSettingsDialog::OnCodePage()
{
    // 1047 is kept when no page button is checked.
    const int before = m_nCodePage;
    m_nCodePage = kCodePage1047;
    for (std::size_t i = 0; i < std::size(m_pCodePages); ++i) {
        if (m_pCodePages[i]->isChecked()) {
            m_nCodePage = kEbcdicCodePages[i];
            break;
        }
    }
    // 924 stays stored under the number it was read as, so OK without a
    // change changes nothing.
    if (m_nCodePage == kCodePage924 && before == kCodePage20924)
        m_nCodePage = kCodePage20924;
}

void CSettingsDialog::accept()
{
    // A refused value keeps the dialog open with the message already shown.
    if (!UpdateData(true))
        return;
    cdxCDynamicHelpDialog::accept();
}

void CSettingsDialog::done(int result)
{
    // The placement is saved on every close, OK or Cancel, as long as IsUp() holds.
    if (IsUp())
        CWindowPlacement().Save(QString::fromLatin1(kPlacementName), this);
    cdxCDynamicHelpDialog::done(result);
}
