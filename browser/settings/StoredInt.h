#pragma once
// A whole number from the settings store: the stored value at key, or
// current when there is none or it is not a number.

#include <QSettings>
#include <QString>

[[nodiscard]] inline int ReadStoredInt(const QSettings& store, const QString& key, int current)
{
    bool ok = false;
    const int value = store.value(key, current).toInt(&ok);
    return ok ? value : current;
}
