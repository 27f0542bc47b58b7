#pragma once
// CHelpButtonDlg: the base of the browser's dialogs that have a help topic
// (directly, or through cdxCDynamicHelpDialog for the resizable ones). It
// knows its template id (its help id) and runs OnInitDialog once, right
// before the dialog is first shown, when its controls exist. It gives the dialog's controls their What's This? texts from the
// dialog's help table, a "?" in the caption where the window manager draws
// one, Shift+F1 for What's This?, F1 for the focused control's help topic,
// and makes the Help button (id 9) open the dialog's topic.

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
    void RequestFocusedTopic();

    int m_nHelpId;
    bool m_bInitialized = false;
};
