#pragma once
// Dialogs built from their templates: the dialog and its controls get the
// positions and sizes the template gives in dialog units, converted with the
// base units of the dialog's font.

#include <QFont>
#include <QWidget>

#include <initializer_list>

#include "dynamicwnd/DynPos.h"

// Base units of a font: the average width of its letters and its height.
[[nodiscard]] CDialogBaseUnits DialogBaseUnitsOf(const QFont& font);

// Gives the dialog the template's client size.
void SizeFromTemplate(QWidget* dialog, int cx, int cy);
// Gives control its template id and its rectangle (x, y, width, height in
// dialog units) in its dialog's font, widened as FitTextToControl says.
void PlaceFromTemplate(QWidget* control, int id, int x, int y, int cx, int cy);
// A label, check box or radio button whose one line of text is wider than
// the control grows to it (a label away from its alignment edge), within
// its parent; for a control whose text is set after it was placed.
void FitTextToControl(QWidget* control);
// Where a label grown to its text comes closer than gapUnits (dialog units)
// to the fields of its row, or runs into them, the fields move right, all by
// the same amount so that a column of fields stays a column.
void KeepFieldsClearOfLabels(std::initializer_list<const QWidget*> labels, std::initializer_list<QWidget*> fields,
                             int gapUnits = 3);
