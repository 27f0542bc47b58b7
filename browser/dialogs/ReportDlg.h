#pragma once
// The base of the two report dialogs (Tape Summary, Block Details): a
// read-only report text in "Courier" 10 points on white, above OK, Help and
// Cancel; resizable, with the text growing both ways and the buttons keeping
// centred along the bottom; its placement remembered by name.

#include <QString>

#include <string>
#include <utility>

#include "dynamicwnd/cdxCDynamicDialog.h"

class CReportTextView;
class QPushButton;

// Where a report dialog's controls lie in its template (dialog units).
struct CReportTemplate {
    int id;
    const char* caption;
    int cx, cy;               // dialog
    int editCx, editCy;       // edit control at 7,7
    int okX, helpX, cancelX;  // buttons at y 125, 50 x 14
};

class CReportDlg : public cdxCDynamicHelpDialog {
public:
    static constexpr int kEditId = 1026;
    static constexpr int kIconId = 128;

    // The report's lines end with "\r\n"; its bytes are UTF-8 where they
    // decode as such (paths), else the ANSI code page.
    void SetReportText(std::string text) { m_strText = std::move(text); }
    void SetTitle(const QString& title) { m_strTitle = title; }

    [[nodiscard]] CReportTextView* Edit() const { return m_pEdit; }
    [[nodiscard]] QPushButton* Button(int id) const;
    [[nodiscard]] const char* PlacementName() const { return m_pszPlacement; }

    void done(int result) override;

    // The report bytes as the text box shows them: "\r\n" as line breaks.
    [[nodiscard]] static QString ReportToDisplay(const std::string& text);

protected:
    CReportDlg(const CReportTemplate& dialogTemplate, const char* placementName, QWidget* parent);

    bool OnInitDialog() override;
    [[nodiscard]] const CDynamicMapEntry* GetDynamicMap() const override;

private:
    // On first use (no placement stored) a report line of about this many
    // columns shows whole.
    static constexpr int kFirstUseColumns = 90;
    void WidenForReportLines();

    const char* m_pszPlacement;
    QString m_strTitle;
    std::string m_strText;
    CReportTextView* m_pEdit = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pHelp = nullptr;
    QPushButton* m_pCancel = nullptr;
};
