/*
 * Wraps a CHexEdit and exchanges state with it through the HEXEDITFMT record. Each operation reads
 * the control's format back, changes a field in m_set and the matching format fields, and sets
 * dwMask to name the fields that apply. It then calls SetFormat, and FinishSetting repaints, reads
 * back, saves the settings and emits StateChanged. The settings load from the settings store in
 * the constructor and are saved after each change and in the destructor. ShowBlock passes the
 * document's block bytes to the control, while copy, selection and the enable and check answers
 * ask the control directly.
 */
#include "browser/dataview/MyHexEditView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QSettings>

#include <algorithm>
#include <cstring>

#include "browser/ui/CommandIds.h"
#include "tape/doc/OrdavisDoc.h"
#include "utility/CodePage.h"

namespace {

// The EBCDIC code page used when there is no document or its code page is not an EBCDIC one.
constexpr int kDefaultEbcdicCodePage = kCodePage20924;

// Each load and save opens a fresh QSettings on the same fixed organization and application names.
QSettings Store()
{
    return QSettings(QStringLiteral("Halvren"), QStringLiteral("Ordavis64"));
}

// Cuts text copied in text-only mode into lines of the record length; a
// last, shorter piece gets no line break.
QString SplitIntoRecords(const QString& text, int recordLength)
{
    // A record length below 1 counts as 1, so the loop always advances. For text "abcdefghij" with
    // length 4 the result is "abcd\r\nefgh\r\nij".
    const int len = std::max(1, recordLength);
    QString out;
    // Reserves room for one line break per whole record plus one.
    out.reserve(text.size() + (text.size() / len + 1) * CMyHexEditView::kRecordLineBreakLen);
    for (qsizetype at = 0; at < text.size(); at += len) {
        const qsizetype n = std::min<qsizetype>(len, text.size() - at);
        out += QStringView(text).mid(at, n);
        // Only whole records get a break, so text of exactly two records ends with one.
        if (n == len)
            out += QStringLiteral("\r\n");
    }
    return out;
}

}  // namespace

CMyHexEditView::CMyHexEditView(COrdavisDoc* doc, QWidget* parent) : QWidget(parent), m_pDoc(doc)
{
    // The palette colours are read before ApplyInitialFormat, which copies them into the format.
    const QPalette pal = palette();
    m_crText = pal.color(QPalette::Text);
    m_crBack = pal.color(QPalette::Base);
    m_crSelText = pal.color(QPalette::HighlightedText);
    m_crSelBack = pal.color(QPalette::Highlight);
    LoadSettings();
    // The control does not exist yet, so this call only fills m_logFont, which ApplyInitialFormat
    // passes on through pLogFont.
    ApplyDisplayFont();

    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_hexEdit = new CHexEdit(this);
    m_hexEdit->setObjectName(QStringLiteral("hexedit%1").arg(kControlId));
    m_hexEdit->setGeometry(rect());
    setFocusProxy(m_hexEdit);
    connect(m_hexEdit, &CHexEdit::SelectionChanged, this, &CMyHexEditView::StateChanged);
    connect(m_hexEdit, &CHexEdit::CopyRequested, this, &CMyHexEditView::Copy);
    connect(m_hexEdit, &CHexEdit::AsciiRequested, this, &CMyHexEditView::SetAsciiMode);
    connect(m_hexEdit, &CHexEdit::EbcdicRequested, this, &CMyHexEditView::SetEbcdicMode);

    // This needs the control and the loaded settings, so it runs last.
    ApplyInitialFormat();
}

CMyHexEditView::~CMyHexEditView()
{
    SaveSettings();
}

// ---- code pages ------------------------------------------------------------

int CMyHexEditView::AsciiCodePage() const
{
    // The document's ASCII code page is used only when the tables know it and it is not EBCDIC;
    // anything else, or no document, gives kCodePageAnsi.
    const int cp = m_pDoc ? m_pDoc->GetAsciiCodePage() : kCodePageAnsi;
    return IsSupportedCodePage(cp) && !IsEbcdicCodePage(cp) ? cp : kCodePageAnsi;
}

// A code page the tables do not know (a hand-edited setting) shows as 924.
int CMyHexEditView::EbcdicCodePage() const
{
    const int cp = m_pDoc ? m_pDoc->GetEbcdicCodePage() : kDefaultEbcdicCodePage;
    return IsEbcdicCodePage(cp) ? cp : kDefaultEbcdicCodePage;
}

// ---- format exchange -------------------------------------------------------

void CMyHexEditView::ApplyInitialFormat()
{
    m_hexEdit->SetInitialMode(1, 1);
    // Reading back first makes m_fmt start from the control's own values, so fields not set below
    // keep them.
    RefreshFormat();
    m_fmt.crText = ToColorRef(m_crText);
    m_fmt.crBack = ToColorRef(m_crBack);
    m_fmt.crSelText = ToColorRef(m_crSelText);
    m_fmt.crSelBack = ToColorRef(m_crSelBack);
    // Three creation layouts are possible. Dynamic hex passes 0 bytes per line and lets the
    // control choose. Fixed hex uses the stored bytes per line. Text only uses the record length
    // as the line width.
    if (m_set.m_bViewHex && m_set.m_bDynamicBPR) {
        m_fmt.dwStyle = HES_BASE | HES_HEXAREA | HES_DYNAMICBPL;
        m_fmt.nBytesPerLine = 0;
        m_fmt.dwMask = HEF_CREATE_DYNAMIC;
    } else if (m_set.m_bViewHex) {
        m_fmt.dwStyle = HES_BASE | HES_HEXAREA;
        m_fmt.nBytesPerLine = static_cast<std::uint8_t>(m_set.m_nBytesPerLine);
        m_fmt.dwMask = HEF_CREATE_FIXED;
    } else {
        m_fmt.dwStyle = HES_BASE;
        m_fmt.nBytesPerLine = static_cast<std::uint8_t>(m_set.m_nTextRecLen);
        m_fmt.dwMask = HEF_CREATE_FIXED;
    }
    m_fmt.nPos1 = 0;
    m_fmt.nPos2 = 0;
    m_fmt.nBytesPerGroup = static_cast<std::uint8_t>(m_set.m_nBytesPerGroup);
    m_fmt.nAsciiCP = AsciiCodePage();
    // The text area follows the EBCDIC mode; the separate nAsciiCP always carries the ASCII page.
    m_fmt.nTextCP = m_set.m_bEBCDICMode ? EbcdicCodePage() : AsciiCodePage();
    m_fmt.nAux = m_nAux;
    m_fmt.pLogFont = &m_logFont;
    m_hexEdit->SetFormat(m_fmt);
    ApplyDisplayFont();
    // The read-back lets m_fmt and, in dynamic mode, m_set.m_nBytesPerLine take what the control
    // actually chose.
    RefreshFormat();
}

void CMyHexEditView::RefreshFormat()
{
    // Clearing first leaves no mask or data pointer from an earlier call in m_fmt.
    m_fmt = HEXEDITFMT{};
    m_hexEdit->GetFormat(m_fmt);
    // In dynamic mode the control decides the width, and the stored value follows it.
    // SetDynamicBPR(false) and WidthForOneLine then use that width.
    if (m_set.m_bDynamicBPR)
        m_set.m_nBytesPerLine = m_fmt.nBytesPerLine;
}

void CMyHexEditView::ApplyDisplayFont()
{
    QFont font(m_set.m_strFontName);
    font.setPointSize(m_set.m_nFontSize);
    // A missing family falls back to the system fixed font at the same point size.
    if (!QFontDatabase::hasFamily(m_set.m_strFontName)) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(m_set.m_nFontSize);
    }
    font.setStyleHint(QFont::TypeWriter);
    m_logFont = font;
    if (m_hexEdit)
        m_hexEdit->SetDisplayFont(m_logFont);
}

void CMyHexEditView::FinishSetting()
{
    // Callers have already set dwMask and the fields it names.
    m_hexEdit->SetFormat(m_fmt);
    m_hexEdit->viewport()->update();
    RefreshFormat();
    SaveSettings();
    emit StateChanged();
}

// ---- showing a block -------------------------------------------------------

void CMyHexEditView::ShowBlock(int chunk)
{
    const std::uint8_t* raw = nullptr;
    std::uint32_t rawLen = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t dataLen = 0;
    // For -1, no document or an empty one, raw and data stay null and the control gets zero bytes.
    if (chunk != -1 && m_pDoc && m_pDoc->GetChunkCount() > 0)
        m_pDoc->GetBlockData(chunk, raw, rawLen, data, dataLen);

    std::int32_t area = 0;
    m_hexEdit->GetCaret(nullptr, nullptr, &area);
    // Text-only mode has no hex area (0), so the caret goes to the text area (1).
    if (area == 0 && !m_set.m_bViewHex)
        area = 1;

    RefreshFormat();
    // Only the data fields are sent, so the layout and code pages stay as they are.
    m_fmt.dwMask = HEF_DATA;
    m_fmt.nPos1 = -1;
    // A block that cannot be decompressed shows in its stored form; the
    // length always comes with the pointer it belongs to.
    if (data) {
        m_fmt.pData = data;
        m_fmt.nDataLen = dataLen;
    } else {
        m_fmt.pData = raw;
        m_fmt.nDataLen = raw ? rawLen : 0;
    }

    // Updates are off so the new data and the selection reset are painted together.
    m_hexEdit->setUpdatesEnabled(false);
    m_hexEdit->SetFormat(m_fmt);
    // Puts the caret at the start of the block in the kept area.
    m_hexEdit->SetSelArea(0, 0, area, false);
    m_hexEdit->setUpdatesEnabled(true);
    m_hexEdit->viewport()->update();
    RefreshFormat();
    emit StateChanged();
}

// ---- setting operations ----------------------------------------------------

void CMyHexEditView::SetAsciiMode()
{
    RefreshFormat();
    // The mode is stored before FinishSetting saves the settings.
    m_set.m_bEBCDICMode = 0;
    m_fmt.dwMask = HEF_TEXTCP;
    m_fmt.nTextCP = AsciiCodePage();
    FinishSetting();
}

void CMyHexEditView::SetEbcdicMode()
{
    RefreshFormat();
    m_set.m_bEBCDICMode = 1;
    m_fmt.dwMask = HEF_TEXTCP;
    m_fmt.nTextCP = EbcdicCodePage();
    FinishSetting();
}

void CMyHexEditView::SetBytesPerGroup(int n)
{
    RefreshFormat();
    // Groups are kept between 1 and the largest record length.
    m_set.m_nBytesPerGroup = std::clamp(n, 1, CDataViewSettings::kMaxRecordLength);
    m_fmt.dwMask = HEF_BYTESPERGROUP;
    m_fmt.nBytesPerGroup = static_cast<std::uint8_t>(m_set.m_nBytesPerGroup);
    FinishSetting();
}

void CMyHexEditView::SetDynamicBPR(bool on)
{
    RefreshFormat();
    m_set.m_bDynamicBPR = on ? 1 : 0;
    if (on) {
        m_fmt.dwStyle |= HES_DYNAMICBPL;
        m_fmt.dwMask = HEF_STYLE;
    } else {
        // Turning dynamic off restores the stored width, which RefreshFormat kept equal to the
        // control's last dynamic width.
        m_fmt.dwStyle &= ~HES_DYNAMICBPL;
        m_fmt.nBytesPerLine = static_cast<std::uint8_t>(m_set.m_nBytesPerLine);
        m_fmt.dwMask = HEF_STYLE | HEF_BYTESPERLINE;
    }
    FinishSetting();
}

void CMyHexEditView::SetBytesPerLine(int n)
{
    // A fixed width needs dynamic mode off, so this setter turns it off first.
    SetDynamicBPR(false);
    RefreshFormat();
    m_set.m_nBytesPerLine = std::clamp(n, 1, CDataViewSettings::kMaxRecordLength);
    m_fmt.dwMask = HEF_BYTESPERLINE;
    m_fmt.nBytesPerLine = static_cast<std::uint8_t>(m_set.m_nBytesPerLine);
    FinishSetting();
}

void CMyHexEditView::SetViewHex(bool on)
{
    RefreshFormat();
    m_set.m_bViewHex = on ? 1 : 0;
    if (on) {
        m_fmt.dwStyle |= HES_HEXAREA;
        if (m_set.m_bDynamicBPR)
            m_fmt.dwStyle |= HES_DYNAMICBPL;
        m_fmt.nBytesPerLine = static_cast<std::uint8_t>(m_set.m_nBytesPerLine);
    } else {
        // Text only drops the dynamic style and lays lines out at the record length.
        m_fmt.dwStyle &= ~(HES_HEXAREA | HES_DYNAMICBPL);
        m_fmt.nBytesPerLine = static_cast<std::uint8_t>(m_set.m_nTextRecLen);
    }
    m_fmt.dwMask = HEF_STYLE | HEF_BYTESPERLINE;
    m_hexEdit->setUpdatesEnabled(false);
    m_hexEdit->SetFormat(m_fmt);
    // Sends the text code page again after the layout change; that call's FinishSetting also reads
    // back and saves.
    if (m_set.m_bEBCDICMode)
        SetEbcdicMode();
    else
        SetAsciiMode();
    m_hexEdit->setUpdatesEnabled(true);
    m_hexEdit->viewport()->update();
    RefreshFormat();
    SaveSettings();
    emit StateChanged();
}

// ---- selection and copy ----------------------------------------------------

void CMyHexEditView::SetFocusArea(int area)
{
    if (area == 0 && !m_set.m_bViewHex)
        area = 1;
    std::int32_t start = 0;
    std::int32_t end = 0;
    // The current selection is kept and only the area holding the caret changes.
    m_hexEdit->GetSel(&start, &end);
    m_hexEdit->SetSelArea(start, end, area, true);
    emit StateChanged();
}

bool CMyHexEditView::GetSelectedBytes(std::unique_ptr<std::uint8_t[]>& bytes, std::int64_t& length) const
{
    bytes.reset();
    length = 0;
    std::int64_t start = 0;
    std::int64_t end = 0;
    m_hexEdit->GetSelRange(&start, &end);
    // An empty selection returns false and leaves bytes null and length 0.
    if (start == end)
        return false;
    m_hexEdit->GetOrderedSel(&start, &end);
    const std::int64_t max = m_pDoc ? m_pDoc->GetMaxBlockSize() : COrdavisSettings::kDefaultMaxBlockSize;
    // The control copies out all its data into a buffer of the document's largest block size. The
    // selection is then clamped to what was copied.
    auto buffer = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(max));
    const std::int64_t count = std::clamp<std::int64_t>(m_hexEdit->CopyDataOut(buffer.get(), max), 0, max);
    start = std::clamp<std::int64_t>(start, 0, count);
    end = std::clamp<std::int64_t>(end, 0, count);
    length = end - start;
    // At least one byte is allocated, so a selection clamped to nothing still returns true with a
    // non-null array. For example, a selection of 10..20 over 15 copied bytes gives length 5.
    bytes = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(std::max<std::int64_t>(length, 1)));
    if (length > 0)
        std::memcpy(bytes.get(), buffer.get() + start, static_cast<std::size_t>(length));
    return true;
}

int CMyHexEditView::GetCaretArea() const
{
    std::int32_t area = 0;
    m_hexEdit->GetCaret(nullptr, nullptr, &area);
    return area;
}

bool CMyHexEditView::HasSelection() const
{
    std::int32_t start = 0;
    std::int32_t end = 0;
    m_hexEdit->GetSel(&start, &end);
    return start != end;
}

void CMyHexEditView::Copy()
{
    if (!HasSelection())
        return;
    // In text-only mode the control's clipboard text is read back and cut into record-length
    // lines.
    m_hexEdit->CopySelection();
    if (m_set.m_bViewHex)
        return;
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(SplitIntoRecords(clipboard->text(), m_set.m_nTextRecLen));
}

void CMyHexEditView::SelectAll()
{
    m_hexEdit->SetSel(0, -1, false);
}

// ---- commands --------------------------------------------------------------

bool CMyHexEditView::TapeLoaded() const
{
    return m_pDoc && m_pDoc->GetChunkCount() > 0;
}

bool CMyHexEditView::FocusInside() const
{
    const QWidget* focus = QApplication::focusWidget();
    // Focus on the pane itself or any widget inside it counts.
    return focus && (focus == this || isAncestorOf(focus));
}

bool CMyHexEditView::HandleCommand(int id)
{
    switch (id) {
    // Go To belongs to the list view; it fails when no callbacks were set.
    case ID_GOTO: return m_listHandle && m_listHandle(id);
    case ID_EDIT_COPY: Copy(); return true;
    case ID_EDIT_SELECT_ALL: SelectAll(); return true;
    case ID_EDIT_HEX_AREA: SetFocusArea(0); return true;
    case ID_EDIT_TEXT_AREA: SetFocusArea(1); return true;
    case ID_VIEW_ASCII: SetAsciiMode(); return true;
    case ID_VIEW_EBCDIC: SetEbcdicMode(); return true;
    case ID_VIEW_SHOW_HEX: SetViewHex(!m_set.m_bViewHex); return true;
    case ID_DISPLAY_FORMAT: OnDisplayFormat(); return true;
    case ID_DISPLAY_FONT: OnDisplayFont(); return true;
    case ID_VIEW_HEX_AND_TEXT:
        if (!m_set.m_bViewHex)
            SetViewHex(true);
        return true;
    case ID_VIEW_TEXT_ONLY:
        if (m_set.m_bViewHex)
            SetViewHex(false);
        return true;
    default: return false;
    }
}

bool CMyHexEditView::IsCommandEnabled(int id) const
{
    switch (id) {
    case ID_GOTO: return m_listEnabled && m_listEnabled(id);
    case ID_EDIT_COPY: return HasSelection();
    case ID_EDIT_SELECT_ALL: return HoldsBytes();
    case ID_DISPLAY_FORMAT:
    case ID_DISPLAY_FONT: return true;
    // The hex area can take the caret only when it is shown and focus is in the pane.
    case ID_EDIT_HEX_AREA: return TapeLoaded() && m_set.m_bViewHex && FocusInside();
    case ID_EDIT_TEXT_AREA: return TapeLoaded() && FocusInside();
    case ID_VIEW_ASCII:
    case ID_VIEW_EBCDIC:
    case ID_VIEW_SHOW_HEX:
    case ID_VIEW_HEX_AND_TEXT:
    case ID_VIEW_TEXT_ONLY: return TapeLoaded();
    default: return false;
    }
}

bool CMyHexEditView::IsCommandChecked(int id) const
{
    switch (id) {
    case ID_EDIT_HEX_AREA: return GetCaretArea() == 0;
    case ID_EDIT_TEXT_AREA: return GetCaretArea() == 1;
    case ID_VIEW_ASCII: return !m_set.m_bEBCDICMode;
    case ID_VIEW_EBCDIC: return m_set.m_bEBCDICMode != 0;
    case ID_VIEW_SHOW_HEX:
    case ID_VIEW_HEX_AND_TEXT: return m_set.m_bViewHex != 0;
    case ID_VIEW_TEXT_ONLY: return !m_set.m_bViewHex;
    default: return false;
    }
}

// ---- settings and window events --------------------------------------------

void CMyHexEditView::LoadSettings()
{
    m_set.Load(Store());
}

void CMyHexEditView::SaveSettings() const
{
    QSettings store = Store();
    m_set.Save(store);
}

void CMyHexEditView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Focus arriving at the pane is passed on to the control.
    m_hexEdit->setFocus();
    emit StateChanged();
}

int CMyHexEditView::WidthForOneLine() const
{
    return m_hexEdit->WidthForLine(m_set.m_nBytesPerLine, m_set.m_nBytesPerGroup);
}

void CMyHexEditView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_hexEdit->setGeometry(rect());
    // The control refits to the new size, and the read-back picks up a changed dynamic width.
    m_hexEdit->RefitLayout(m_set.m_nBytesPerGroup);
    RefreshFormat();
}
