#include "browser/ui/ModalDialog.h"

#include <QApplication>
#include <QDialog>

#include <utility>

namespace {
ModalHook& Hook()
{
    static ModalHook hook;
    return hook;
}
}  // namespace

void SetModalHook(ModalHook hook)
{
    Hook() = std::move(hook);
}

int DoModal(QDialog& dialog)
{
    // A dialog blocks only the window it belongs to, not the whole program:
    // the help window that F1 opens from the dialog stays usable beside it.
    // One made without a parent belongs to the window that was active.
    if (dialog.parentWidget() == nullptr) {
        QWidget* active = QApplication::activeWindow();
        if (active != nullptr && active != &dialog && !dialog.isVisible())
            dialog.setParent(active, dialog.windowFlags());
    }
    if (dialog.parentWidget() != nullptr && dialog.windowModality() == Qt::NonModal)
        dialog.setWindowModality(Qt::WindowModal);
    if (Hook())
        return Hook()(dialog);
    return dialog.exec();
}
