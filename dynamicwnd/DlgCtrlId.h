#pragma once
// Control ids on widgets: the layout maps, the help registrations and the
// dialogs' code name their controls by the numbers of the dialog templates.

#include <QWidget>

// Dialog button ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDHELP = 9;

void SetDlgCtrlID(QWidget* control, int id);
// 0 for a widget without an id.
[[nodiscard]] int GetDlgCtrlID(const QWidget* control);
// The direct child of dialog with that id, or null.
[[nodiscard]] QWidget* GetDlgItem(const QWidget* dialog, int id);
