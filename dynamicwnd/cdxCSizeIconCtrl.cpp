/*
 * Makes the dialog's size grip, gives it its control id and its hinted size, shows or hides it by
 * the dialog's window state, and swallows double clicks on it.
 */
#include "dynamicwnd/cdxCSizeIconCtrl.h"

#include <QMouseEvent>

#include "dynamicwnd/DlgCtrlId.h"

cdxCSizeIconCtrl::cdxCSizeIconCtrl(QWidget* dialog, bool hideWhenMaximised)
    : QSizeGrip(dialog), m_bHideWhenMaximised(hideWhenMaximised)
{
    SetDlgCtrlID(this, kControlId);
    resize(sizeHint());
}

void cdxCSizeIconCtrl::FollowWindowState()
{
    const QWidget* dialog = window();
    // Full screen counts as maximised, since there is nothing to drag there either.
    const bool maximised = dialog != nullptr && (dialog->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    setVisible(!(m_bHideWhenMaximised && maximised));
}

void cdxCSizeIconCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // An accepted event does not propagate, so the double click never reaches the dialog.
    event->accept();
}
