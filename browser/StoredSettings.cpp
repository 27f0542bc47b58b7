/*
 * Reads the stored block-size limit and default text code page, and keeps the built-in default for
 * any value that does not convert to a number.
 */
#include "browser/StoredSettings.h"

#include <QSettings>

COrdavisSettings ReadStoredSettings()
{
    COrdavisSettings settings;
    const QSettings store("Halvren", "Ordavis64");
    bool ok = false;
    const uint maxBlockSize = store.value("Limits/dwMaxBlockSize", settings.dwMaxBlockSize).toUInt(&ok);
    if (ok)
        settings.dwMaxBlockSize = maxBlockSize;
    const int codePage = store.value("Settings/DefTextCP", settings.m_nDefTextCP).toInt(&ok);
    if (ok)
        settings.m_nDefTextCP = codePage;
    return settings;
}
