/*
 * Stores a control id on a widget as a dynamic property and finds a dialog's control by that id.
 */
#include "dynamicwnd/DlgCtrlId.h"

#include <QVariant>

namespace {
constexpr const char* kIdProperty = "dlgCtrlId";
}

void SetDlgCtrlID(QWidget* control, int id)
{
    if (control != nullptr)
        control->setProperty(kIdProperty, id);
}

int GetDlgCtrlID(const QWidget* control)
{
    // A widget without the property reads as 0.
    return control != nullptr ? control->property(kIdProperty).toInt() : 0;
}

QWidget* GetDlgItem(const QWidget* dialog, int id)
{
    if (dialog == nullptr)
        return nullptr;
    for (QObject* child : dialog->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Only direct children are searched, and separate windows among them are skipped. The
        // first match wins.
        if (widget != nullptr && !widget->isWindow() && GetDlgCtrlID(widget) == id)
            return widget;
    }
    return nullptr;
}
