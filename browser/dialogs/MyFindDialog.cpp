/*
 * Runs the Find dialog. It lays its controls out from template coordinates and keeps its options
 * and its most-recent list in QSettings under kSection. The constructor builds and wires the
 * controls and loads the settings. OnInitDialog copies the public fields into the controls, and
 * edits and clicks feed those fields back, with UpdateControls keeping the check boxes consistent.
 * accept reads every control, validates and saves the settings before closing. The public fields
 * are the interface: a caller may preset them before showing and reads them after acceptance.
 */
#include "browser/dialogs/MyFindDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include <algorithm>

#include "browser/settings/StoredInt.h"
#include "browser/ui/WindowPlacement.h"
#include "dynamicwnd/DialogTemplate.h"
#include "dynamicwnd/DlgCtrlId.h"
#include "tape/doc/MessageSink.h"
#include "tape/find/FindText.h"
#include "utility/widgets/FLComboBoxEx.h"

namespace {

// The dialog's whole size, in the same units as the PlaceFromTemplate coordinates below.
constexpr int kCx = 262;
constexpr int kCy = 86;

QSettings Store()
{
    return QSettings(QStringLiteral("Halvren"), QStringLiteral("Ordavis64"));
}

// Joins the section and the value name, e.g. "FindMRU/MatchCase"; the MRU entries are keyed by
// their index, as "FindMRU/0".
QString Key(const char* value)
{
    return QString::fromLatin1(CMyFindDialog::kSection) + QLatin1Char('/') + QLatin1String(value);
}

int ReadInt(const QSettings& store, const char* value, int fallback)
{
    return ReadStoredInt(store, Key(value), fallback);
}

}  // namespace

CMyFindDialog::CMyFindDialog(QWidget* parent, CMessageSink& sink) : CHelpButtonDlg(kTemplateId, parent), m_sink(sink)
{
    setWindowTitle(QStringLiteral("Find"));
    // The size comes from the template first and is then frozen at that size.
    SizeFromTemplate(this, kCx, kCy);
    // A fixed frame, as its template has.
    setFixedSize(size());

    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    PlaceFromTemplate(label, kFindWhatLabelId, 7, 9, 40, 8);
    m_pCombo = new CFLComboBoxEx(false, this);
    PlaceFromTemplate(m_pCombo, kComboId, 48, 7, 146, 14);
    label->setBuddy(m_pCombo);

    auto* how = new QGroupBox(QStringLiteral("How"), this);
    PlaceFromTemplate(how, kHowGroupId, 7, 27, 88, 52);
    m_pMatchWord = new QCheckBox(QStringLiteral("Match whole &word"), this);
    PlaceFromTemplate(m_pMatchWord, kMatchWordId, 13, 39, 78, 10);
    m_pMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    PlaceFromTemplate(m_pMatchCase, kMatchCaseId, 13, 51, 78, 10);
    m_pHexSearch = new QCheckBox(QStringLiteral("He&x search"), this);
    PlaceFromTemplate(m_pHexSearch, kHexSearchId, 13, 63, 78, 10);

    auto* where = new QGroupBox(QStringLiteral("Where"), this);
    PlaceFromTemplate(where, kWhereGroupId, 100, 27, 46, 52);
    const char* const whereTexts[3] = {"&Block", "&File", "&Tape"};
    auto* whereGroup = new QButtonGroup(this);
    // The radio ids run on from kBlockId and the group ids 0 to 2 match m_nSearchWhere; Radio()
    // relies on that consecutive order.
    for (int k = 0; k < 3; ++k) {
        m_pWhere[k] = new QRadioButton(QString::fromLatin1(whereTexts[k]), this);
        PlaceFromTemplate(m_pWhere[k], kBlockId + k, 106, 39 + 12 * k, 36, 10);
        whereGroup->addButton(m_pWhere[k], k);
    }

    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
    PlaceFromTemplate(direction, kDirectionGroupId, 151, 27, 43, 52);
    const char* const directionTexts[2] = {"&Up", "&Down"};
    auto* directionGroup = new QButtonGroup(this);
    // Group index 0 is Up and 1 is Down, matching m_nDirection.
    for (int k = 0; k < 2; ++k) {
        m_pDirection[k] = new QRadioButton(QString::fromLatin1(directionTexts[k]), this);
        PlaceFromTemplate(m_pDirection[k], kUpId + k, 157, 39 + 12 * k, 34, 10);
        directionGroup->addButton(m_pDirection[k], k);
    }

    m_pFindNext = new QPushButton(QStringLiteral("&Find Next"), this);
    m_pFindNext->setDefault(true);
    PlaceFromTemplate(m_pFindNext, IDOK, 201, 7, 54, 14);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    PlaceFromTemplate(m_pCancel, IDCANCEL, 201, 25, 54, 14);
    m_pHelp = new QPushButton(QStringLiteral("Help"), this);
    // Context help comes with the help file; until then the button cannot be pressed.
    m_pHelp->setEnabled(false);
    PlaceFromTemplate(m_pHelp, IDHELP, 201, 43, 54, 14);

    // Find Next goes through the accept override, so validation and saving happen before the
    // dialog closes.
    connect(m_pFindNext, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pCombo, &QComboBox::editTextChanged, this, [this] { OnEditChange(); });
    connect(m_pCombo, qOverload<int>(&QComboBox::activated), this, [this](int index) { OnSelEndOk(index); });
    // clicked fires only on user action, not on setChecked, so the setChecked calls in
    // UpdateControls do not call back into OnCheck.
    for (QCheckBox* box : {m_pMatchWord, m_pMatchCase, m_pHexSearch})
        connect(box, &QCheckBox::clicked, this, [this] { OnCheck(); });

    LoadSettings();
    // The text starts as the most recent search, so a caller sees it even before the dialog is
    // shown.
    if (!m_mruList.empty())
        m_strText = m_mruList.front();
}

// Direction is never stored, so each dialog starts with m_nDirection's default of down. The scope
// is clamped to 0–2 with tape as the default. Entries are read by index up to Count, so a Count of
// 0 or less reads none, and more than 16 entries are cut back to kMaxMru.
void CMyFindDialog::LoadSettings()
{
    const QSettings store = Store();
    m_bMatchWord = ReadInt(store, "MatchWord", 0);
    m_bMatchCase = ReadInt(store, "MatchCase", 0);
    m_bHexSearch = ReadInt(store, "HexSearch", 0);
    m_nSearchWhere = std::clamp(ReadInt(store, "SearchWhere", 2), 0, 2);
    const int count = ReadInt(store, "Count", 0);
    m_mruList.clear();
    for (int k = 0; k < count; ++k)
        m_mruList.push_back(
            CFLComboBoxEx::ToAnsi(store.value(Key(std::to_string(k).c_str())).toString()));
    if (m_mruList.size() > kMaxMru)
        m_mruList.resize(kMaxMru);
}

// The saved list is the current text, then the combo's other items in order. Only exact copies of
// the current text are dropped. With text "abc" and items "xyz", "abc", "def", it saves "abc",
// "xyz", "def" with Count 3, at most 16 entries.
void CMyFindDialog::SaveSettings() const
{
    QSettings store = Store();
    store.setValue(Key("MatchWord"), m_bMatchWord);
    store.setValue(Key("MatchCase"), m_bMatchCase);
    store.setValue(Key("HexSearch"), m_bHexSearch);
    store.setValue(Key("SearchWhere"), m_nSearchWhere);
    // The current text first, then the other entries in the combo's order.
    std::vector<std::string> list{m_strText};
    for (int k = 0; k < m_pCombo->count(); ++k) {
        const std::string item = m_pCombo->ItemText(k);
        if (item != m_strText)
            list.push_back(item);
    }
    if (list.size() > kMaxMru)
        list.resize(kMaxMru);
    store.setValue(Key("Count"), static_cast<int>(list.size()));
    for (std::size_t k = 0; k < list.size(); ++k)
        store.setValue(Key(std::to_string(k).c_str()), CFLComboBoxEx::FromAnsi(list[k]));
}

bool CMyFindDialog::OnInitDialog()
{
    setWindowIcon(QApplication::windowIcon());
    CHelpButtonDlg::OnInitDialog();
    RegisterHelpStrings();
    RegisterHelpIdRemaps();

    // Without the blocker, clear() would empty the edit text and fire OnEditChange, overwriting
    // m_strText with an empty string before it is put back. The blocker lasts to the end of the
    // function.
    const QSignalBlocker blocker(m_pCombo);
    m_pCombo->clear();
    for (const std::string& entry : m_mruList)
        m_pCombo->AddItem(entry);
    // A preset text wins; otherwise the first MRU entry is selected.
    if (!m_strText.empty()) {
        m_pCombo->SetEditText(m_strText);
    } else if (!m_mruList.empty()) {
        m_strText = m_mruList.front();
        m_pCombo->setCurrentIndex(0);
    }
    m_pMatchWord->setChecked(m_bMatchWord != 0);
    m_pMatchCase->setChecked(m_bMatchCase != 0);
    m_pHexSearch->setChecked(m_bHexSearch != 0);
    // Clamped again because a caller may set the public field out of range; any nonzero direction
    // means Down.
    m_pWhere[std::clamp(m_nSearchWhere, 0, 2)]->setChecked(true);
    m_pDirection[m_nDirection != 0 ? 1 : 0]->setChecked(true);
    // The hex flag is derived from the text before UpdateControls decides which boxes are enabled.
    DeriveHexCheck();
    UpdateControls();
    CWindowPlacement().Restore(QString::fromLatin1(kPlacementName), this, 1);
    m_pCombo->setFocus();
    return true;
}

// Check, Radio and Button map template ids to their widgets and give nullptr for any other id.
QCheckBox* CMyFindDialog::Check(int id) const
{
    switch (id) {
    case kMatchWordId: return m_pMatchWord;
    case kMatchCaseId: return m_pMatchCase;
    case kHexSearchId: return m_pHexSearch;
    default: return nullptr;
    }
}

QRadioButton* CMyFindDialog::Radio(int id) const
{
    if (id >= kBlockId && id <= kTapeId)
        return m_pWhere[id - kBlockId];
    if (id == kUpId || id == kDownId)
        return m_pDirection[id - kUpId];
    return nullptr;
}

QPushButton* CMyFindDialog::Button(int id) const
{
    switch (id) {
    case IDOK: return m_pFindNext;
    case IDHELP: return m_pHelp;
    case IDCANCEL: return m_pCancel;
    default: return nullptr;
    }
}

void CMyFindDialog::OnEditChange()
{
    m_pCombo->GetEditText(m_strText);
    DeriveHexCheck();
    UpdateControls();
}

// An index of -1 means no item was chosen, and the text is left as it was.
void CMyFindDialog::OnSelEndOk(int index)
{
    if (index >= 0)
        m_strText = m_pCombo->ItemText(index);
    DeriveHexCheck();
    UpdateControls();
}

void CMyFindDialog::OnCheck()
{
    // All three flags are taken from the boxes, then UpdateControls may override them; checking
    // hex clears and disables the other two.
    m_bMatchWord = m_pMatchWord->isChecked() ? 1 : 0;
    m_bMatchCase = m_pMatchCase->isChecked() ? 1 : 0;
    m_bHexSearch = m_pHexSearch->isChecked() ? 1 : 0;
    UpdateControls();
}

// Only a text starting with "0x" or "0X" touches the flag. It is on when the rest passes
// IsValidHexFindString and off when it fails; any other text leaves the user's choice alone.
void CMyFindDialog::DeriveHexCheck()
{
    if (m_strText.size() >= 2 && m_strText[0] == '0' && (m_strText[1] == 'x' || m_strText[1] == 'X'))
        m_bHexSearch = IsValidHexFindString(StripHexPrefix(m_strText)) ? 1 : 0;
}

void CMyFindDialog::UpdateControls()
{
    // Rules kept: hex excludes word and case, a non-word text excludes whole word, and empty text
    // disables every box and Find Next. The flags are written back so the boxes always show them.
    const bool hasText = !m_strText.empty();
    if (m_bHexSearch != 0) {
        m_bMatchWord = 0;
        m_bMatchCase = 0;
    } else if (m_bMatchWord != 0 && !IsWordText(m_strText)) {
        m_bMatchWord = 0;
    }
    m_pMatchWord->setChecked(m_bMatchWord != 0);
    m_pMatchCase->setChecked(m_bMatchCase != 0);
    m_pHexSearch->setChecked(m_bHexSearch != 0);
    m_pMatchWord->setEnabled(hasText && m_bHexSearch == 0);
    m_pMatchCase->setEnabled(hasText && m_bHexSearch == 0);
    m_pHexSearch->setEnabled(hasText);
    m_pFindNext->setEnabled(hasText);
}

void CMyFindDialog::ReadControls()
{
    m_pCombo->GetEditText(m_strText);
    m_bMatchWord = m_pMatchWord->isChecked() ? 1 : 0;
    m_bMatchCase = m_pMatchCase->isChecked() ? 1 : 0;
    m_bHexSearch = m_pHexSearch->isChecked() ? 1 : 0;
    // The last checked Where button sets the scope; if none is checked, the previous value stays.
    for (int k = 0; k < 3; ++k)
        if (m_pWhere[k]->isChecked())
            m_nSearchWhere = k;
    m_nDirection = m_pDirection[1]->isChecked() ? 1 : 0;
}

// A non-empty message from ValidateFindText is shown and the dialog stays open. On success, hex
// clears word and case again, so the fields agree whatever the boxes showed.
bool CMyFindDialog::Validate()
{
    const std::string message = ValidateFindText(m_strText, m_bHexSearch != 0, m_bMatchWord != 0);
    if (!message.empty()) {
        m_sink.ShowMessage(EMessageIcon::None, kApplicationCaption, message);
        return false;
    }
    if (m_bHexSearch != 0) {
        m_bMatchWord = 0;
        m_bMatchCase = 0;
    }
    return true;
}

void CMyFindDialog::accept()
{
    // The order matters: controls are read, then validated; a failed check returns without saving
    // or closing.
    InitDialog();
    ReadControls();
    if (!Validate())
        return;
    SaveSettings();
    CHelpButtonDlg::accept();
}

void CMyFindDialog::done(int result)
{
    // Placement is saved only once the dialog was initialized, matching the Restore done in
    // OnInitDialog.
    if (IsInitialized())
        CWindowPlacement().Save(QString::fromLatin1(kPlacementName), this);
    CHelpButtonDlg::done(result);
}
