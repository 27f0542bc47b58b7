#pragma once
// CHelpButtonDlg: the base of every dialog of the browser. It knows its
// template id (its help id) and runs OnInitDialog once, right before the
// dialog is first shown, as the dialog manager does after creating the
// controls. Caption help comes later; until then the base adds nothing a user
// sees.

#include <QDialog>
#include <QString>

class CHelpButtonDlg : public QDialog {
public:
    CHelpButtonDlg(int templateId, QWidget* parent);
    ~CHelpButtonDlg() override;
    CHelpButtonDlg(const CHelpButtonDlg&) = delete;
    CHelpButtonDlg& operator=(const CHelpButtonDlg&) = delete;

    [[nodiscard]] int GetHelpId() const { return m_nHelpId; }
    // Sets the window text; the caption repaints with it.
    void SetCaptionText(const QString& text);

    // Runs OnInitDialog unless it ran already; showing the dialog does this
    // by itself. Tests call it to look at a dialog without showing it.
    bool InitDialog();
    [[nodiscard]] bool IsInitialized() const { return m_bInitialized; }

    void setVisible(bool visible) override;

protected:
    virtual bool OnInitDialog() { return true; }

private:
    int m_nHelpId;
    bool m_bInitialized = false;
};
