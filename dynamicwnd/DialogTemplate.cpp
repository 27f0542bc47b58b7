#include "dynamicwnd/DialogTemplate.h"

#include <climits>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QString>

#include <algorithm>

#include "dynamicwnd/DlgCtrlId.h"

CDialogBaseUnits DialogBaseUnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return CDialogBaseUnits{AverageCharWidth(letters), metrics.height()};
}

namespace {

// The width a one-line text control needs for its whole text, or 0 for any
// other control (and for text that wraps, which grows down, not across).
int OneLineTextWidth(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->wordWrap() || label->text().isEmpty() || label->text().contains(QLatin1Char('\n')))
            return 0;
        return label->sizeHint().width();
    }
    if (qobject_cast<const QCheckBox*>(control) != nullptr || qobject_cast<const QRadioButton*>(control) != nullptr)
        return control->sizeHint().width();
    return 0;
}

}  // namespace

void FitTextToControl(QWidget* control)
{
    // Templates are drawn up for one dialog font. In another the average
    // letter keeps to scale, but a given text need not: with wide blanks and
    // punctuation it runs past its rectangle and loses its last letters.
    // The control then grows by what is missing, away from the edge its text
    // keeps to, but not out of its parent.
    const int need = OneLineTextWidth(control);
    QRect r = control->geometry();
    if (need <= r.width())
        return;
    const int more = need - r.width();
    const auto* label = qobject_cast<const QLabel*>(control);
    const Qt::Alignment align = label != nullptr ? label->alignment() : Qt::AlignLeft;
    if ((align & Qt::AlignRight) != 0)
        r.setLeft(r.left() - more);
    else if ((align & Qt::AlignHCenter) != 0)
        r.adjust(-more / 2, 0, more - more / 2, 0);
    else
        r.setRight(r.right() + more);
    const QRect placed = control->geometry();
    if (const QWidget* parent = control->parentWidget()) {
        r.setLeft(std::max(r.left(), std::min(0, placed.left())));
        r.setRight(std::min(r.right(), std::max(parent->width() - 1, placed.right())));
    }
    control->setGeometry(r);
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
    FitTextToControl(control);
}

void KeepFieldsClearOfLabels(std::initializer_list<const QWidget*> labels, std::initializer_list<QWidget*> fields,
                             int gapUnits)
{
    if (fields.size() == 0 || labels.size() == 0)
        return;
    const QWidget* dialog = (*fields.begin())->parentWidget();
    const CDynRect gap =
        DialogUnitsToPixels(0, 0, gapUnits, 0, DialogBaseUnitsOf(dialog != nullptr ? dialog->font() : QFont()));
    int fieldsLeft = INT_MAX;
    for (const QWidget* field : fields)
        fieldsLeft = std::min(fieldsLeft, field->x());
    int shift = 0;
    for (const QWidget* label : labels)
        shift = std::max(shift, label->x() + label->width() + gap.Width() - fieldsLeft);
    if (shift > 0)
        for (QWidget* field : fields)
            field->move(field->x() + shift, field->y());
}
