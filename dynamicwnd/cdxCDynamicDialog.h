#pragma once
// The resizable dialog bases: cdxCDynamicDlg<Base> joins the layout engine
// with its memory to a dialog class, and cdxCDynamicHelpDialog, on the
// help-button dialog, is what the browser's resizable dialogs derive from. A
// derived dialog creates its controls, gives its layout map (GetDynamicMap)
// and lets the base start the layout in OnInitDialog.

#include <QChildEvent>
#include <QEvent>

#include "dynamicwnd/cdxCDynamicWndEx.h"
#include "dynamicwnd/HelpButtonWnd.h"
#include "dynamicwnd/StoredPosition.h"

template <class Base>
class cdxCDynamicDlg : public Base, public cdxCDynamicWndEx {
public:
    cdxCDynamicDlg(int templateId, QWidget* parent, int freedom = fdAll, int flags = flSizeIcon)
        : Base(templateId, parent), cdxCDynamicWndEx(freedom, flags)
    {
        m_nExFlags = flRestoreState;
        m_strPositionKey = QString::fromStdString(PositionKeyForTemplate(static_cast<std::uint32_t>(templateId)));
    }
    // Ends the layout while the window still exists, so its position is kept.
    ~cdxCDynamicDlg() override { DoDestroyWindow(); }

    // Ends the layout (storing the position) and hides the dialog.
    virtual void DestroyWindow()
    {
        DoDestroyWindow();
        Base::hide();
    }

    void done(int result) override
    {
        DoDestroyWindow();
        Base::done(result);
    }

protected:
    bool OnInitDialog() override
    {
        const bool result = Base::OnInitDialog();
        DoInitWindow(this);
        return result;
    }

    bool event(QEvent* e) override
    {
        const bool handled = Base::event(e);
        switch (e->type()) {
        case QEvent::Resize: OnSize(); break;
        case QEvent::ChildRemoved: OnChildRemoved(static_cast<QChildEvent*>(e)->child()); break;
        case QEvent::WindowStateChange: OnWindowStateChanged(); break;
        default: break;
        }
        return handled;
    }
};

class cdxCDynamicHelpDialog : public cdxCDynamicDlg<CHelpButtonDlg> {
public:
    using cdxCDynamicDlg<CHelpButtonDlg>::cdxCDynamicDlg;
};
