/*
 * Keeps each window's geometry as the bytes of saveGeometry, under "<name>/Placement" in the
 * default settings store. Restore and RestoreEx ignore showState and flags.
 */
#include "browser/ui/WindowPlacement.h"

#include <QByteArray>
#include <QSettings>
#include <QWidget>

QString CWindowPlacement::SettingsKey(const QString& name)
{
    return name + QStringLiteral("/Placement");
}

void CWindowPlacement::Save(const QString& name, const QWidget* window) const
{
    if (window == nullptr)
        return;
    QSettings settings;
    settings.setValue(SettingsKey(name), window->saveGeometry());
}

bool CWindowPlacement::IsStored(const QString& name) const
{
    // The value is only checked for presence here.
    return QSettings().contains(SettingsKey(name));
}

int CWindowPlacement::Restore(const QString& name, QWidget* window, int showState) const
{
    return RestoreEx(name, window, showState, 0);
}

int CWindowPlacement::RestoreEx(const QString& name, QWidget* window, int /*showState*/, unsigned /*flags*/) const
{
    if (window == nullptr)
        return 0;
    const QSettings settings;
    const QByteArray geometry = settings.value(SettingsKey(name)).toByteArray();
    // restoreGeometry itself keeps a stored frame that no longer fits any
    // screen on the visible desktop.
    if (geometry.isEmpty() || !window->restoreGeometry(geometry))
        return 0;
    return 1;
}
