#include "dynamicwnd/DialogTemplate.h"

#include <QFontMetrics>
#include <QString>

#include "dynamicwnd/DlgCtrlId.h"

CDialogBaseUnits DialogBaseUnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return CDialogBaseUnits{AverageCharWidth(letters), metrics.height()};
}

void SizeFromTemplate(QWidget* dialog, int cx, int cy)
{
    const CDynSize size = DialogSizeToPixels(cx, cy, DialogBaseUnitsOf(dialog->font()));
    dialog->resize(size.cx, size.cy);
}

void PlaceFromTemplate(QWidget* control, int id, int x, int y, int cx, int cy)
{
    const QWidget* dialog = control->parentWidget();
    const CDynRect r = DialogUnitsToPixels(x, y, cx, cy, DialogBaseUnitsOf(dialog != nullptr ? dialog->font()
                                                                                            : control->font()));
    SetDlgCtrlID(control, id);
    control->setGeometry(r.left, r.top, r.Width(), r.Height());
}
