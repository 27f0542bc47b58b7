#include "dynamicwnd/HelpButtonWnd.h"

#include <QApplication>
#include <QPushButton>
#include <QShortcut>
#include <QWhatsThis>

#include "dynamicwnd/DlgCtrlId.h"
#include "dynamicwnd/HelpTables.h"
#include "dynamicwnd/WhatsThis.h"

CHelpButtonDlg::CHelpButtonDlg(int templateId, QWidget* parent) : QDialog(parent), m_nHelpId(templateId)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    // Shortcuts, not key handling: a focused spin box or edit takes every
    // key press it is sent, F1 included, before the dialog would see it.
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), this), &QShortcut::activated, this,
            [] { QWhatsThis::enterWhatsThisMode(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            &CHelpButtonDlg::RequestFocusedTopic);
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
    const bool result = OnInitDialog();
    // After OnInitDialog: the controls exist with their ids by then.
    const auto helpId = static_cast<std::uint32_t>(m_nHelpId);
    ApplyWhatsThis(this, helpId);
    if (auto* help = qobject_cast<QPushButton*>(GetDlgItem(this, IDHELP))) {
        help->setEnabled(true);
        connect(help, &QPushButton::clicked, this, [helpId] { RequestHelpTopic(helpId, HelpContextId(helpId, IDHELP)); });
    }
    return result;
}

void CHelpButtonDlg::RequestFocusedTopic()
{
    // The focused control's topic; the window's own when no control of this
    // dialog has the focus.
    const QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && !isAncestorOf(focus))
        focus = nullptr;
    int control = 0;
    for (; focus != nullptr && focus != this && control == 0; focus = focus->parentWidget())
        control = GetDlgCtrlID(focus);
    const auto helpId = static_cast<std::uint32_t>(m_nHelpId);
    RequestHelpTopic(helpId, HelpContextId(helpId, control > 0 ? static_cast<std::uint32_t>(control) : 0));
}

void CHelpButtonDlg::setVisible(bool visible)
{
    // Before the first show, so that the layout and the restored position
    // are in place when the window appears.
    if (visible && !m_bInitialized)
        InitDialog();
    QDialog::setVisible(visible);
}
