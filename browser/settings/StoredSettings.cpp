#include "browser/settings/StoredSettings.h"

#include <QSettings>

#include "utility/CodePage.h"

COrdavisSettings ReadStoredSettings()
{
    COrdavisSettings settings;
    const QSettings store("Halvren", "Ordavis64");
    bool ok = false;
    const uint maxBlockSize = store.value("Limits/dwMaxBlockSize", settings.dwMaxBlockSize).toUInt(&ok);
    if (ok)
        settings.dwMaxBlockSize = maxBlockSize;
    // Labels are read in an EBCDIC page; any other stored page would leave
    // every label unrecognised, so the default page stands in for it.
    const int codePage = store.value("Settings/DefTextCP", settings.m_nDefTextCP).toInt(&ok);
    if (ok && IsEbcdicCodePage(codePage))
        settings.m_nDefTextCP = codePage;
    return settings;
}
