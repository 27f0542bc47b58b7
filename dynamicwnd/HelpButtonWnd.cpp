#include "dynamicwnd/HelpButtonWnd.h"

CHelpButtonDlg::CHelpButtonDlg(int templateId, QWidget* parent) : QDialog(parent), m_nHelpId(templateId)
{
    // No "?" in the caption until context help is there to answer it.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

CHelpButtonDlg::~CHelpButtonDlg() = default;

void CHelpButtonDlg::SetCaptionText(const QString& text)
{
    setWindowTitle(text);
}

bool CHelpButtonDlg::InitDialog()
{
    if (m_bInitialized)
        return true;
    m_bInitialized = true;
    return OnInitDialog();
}

void CHelpButtonDlg::setVisible(bool visible)
{
    // Before the first show, so that the layout and the restored position
    // are in place when the window appears.
    if (visible && !m_bInitialized)
        InitDialog();
    QDialog::setVisible(visible);
}
