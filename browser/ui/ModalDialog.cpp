#include "browser/ui/ModalDialog.h"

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
    if (Hook())
        return Hook()(dialog);
    return dialog.exec();
}
