// The data view's Display Format and Display Font commands.

#include <QDialog>

#include "browser/dataview/MyHexEditView.h"
#include "browser/dialogs/MyFontDialog.h"
#include "browser/dialogs/SettingsDialog.h"
#include "browser/ui/CommandIds.h"
#include "browser/ui/ModalDialog.h"
#include "tape/doc/OrdavisDoc.h"

// Fills the settings dialog from m_set and the document's EBCDIC code page. On OK it applies each
// value through the ordinary setting operations, with repainting held until the end.
void CMyHexEditView::OnDisplayFormat(CMessageSink* rangeMessages)
{
    RefreshFormat();
    CSettingsDialog dialog;
    dialog.SetMessageSink(rangeMessages);
    dialog.m_nBytesPerGroup = static_cast<std::uint32_t>(m_set.m_nBytesPerGroup);
    dialog.m_nBytesPerLine = static_cast<std::uint32_t>(m_set.m_nBytesPerLine);
    dialog.m_bDynamic = m_set.m_bDynamicBPR;
    dialog.m_nTextFormat = m_set.m_bEBCDICMode != 0 ? 1 : 0;
    dialog.m_nRecordLength = static_cast<std::uint32_t>(m_set.m_nTextRecLen);
    // With a document the dialog shows its stored code page as it is; the checked fallback applies
    // only without one.
    dialog.m_nCodePage = m_pDoc != nullptr ? m_pDoc->GetEbcdicCodePage() : EbcdicCodePage();
    if (DoModal(dialog) != QDialog::Accepted)
        return;

    const bool dynamic = dialog.m_bDynamic != 0;
    // The record length is stored before SetViewHex lays text-only lines out with it.
    m_set.m_nTextRecLen = static_cast<int>(dialog.m_nRecordLength);
    // The code page goes to the document before SetEbcdicMode, because EbcdicCodePage reads it
    // from there each time.
    if (m_pDoc != nullptr)
        m_pDoc->SetEbcdicCodePage(dialog.m_nCodePage);

    m_hexEdit->setUpdatesEnabled(false);
    // Dynamic mode is set first. The width is set only when dynamic mode is off, since
    // SetBytesPerLine would turn it off again.
    SetDynamicBPR(dynamic);
    if (!dynamic)
        SetBytesPerLine(static_cast<int>(dialog.m_nBytesPerLine & 0xFF));
    SetBytesPerGroup(static_cast<int>(dialog.m_nBytesPerGroup & 0xFF));
    if (dialog.m_nTextFormat == 1)
        SetEbcdicMode();
    else
        SetAsciiMode();
    // Unchanged, but lays text-only mode out with the new record length.
    SetViewHex(m_set.m_bViewHex != 0);
    m_hexEdit->setUpdatesEnabled(true);
    m_hexEdit->viewport()->update();
    RefreshFormat();
    SaveSettings();
    emit StateChanged();
}

void CMyHexEditView::OnDisplayFont()
{
    CMyFontDialog dialog(QStringLiteral("Display Font"), m_logFont, this);
    dialog.SetHelpCommand(ID_DISPLAY_FONT, kDisplayFontPrompt);
    if (DoModal(dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    // The size is taken in whole points, and ApplyDisplayFont falls back to the system fixed font
    // if the family is missing.
    m_set.m_strFontName = chosen.family();
    m_set.m_nFontSize = CMyFontDialog::WholePoints(chosen);
    ApplyDisplayFont();
    m_hexEdit->viewport()->update();
    RefreshFormat();
    SaveSettings();
    emit StateChanged();
}
