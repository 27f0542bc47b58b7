/*
 * Reads and writes the printer font, margins and orientation under fixed keys of a QSettings
 * store. Load keeps each member's current value as the fallback, so loading over defaults gives
 * defaults for absent keys. Save writes every member back under the same keys.
 */
#include "browser/print/PrinterSettings.h"

#include <QSettings>

#include "browser/settings/StoredInt.h"

namespace {

int ReadInt(const QSettings& store, const char* key, int current)
{
    return ReadStoredInt(store, QLatin1String(key), current);
}

}  // namespace

void CPrinterSettings::Load(const QSettings& store)
{
    // When the key is absent, QSettings::value returns the given default, which is the current
    // name.
    m_strFontName = store.value(QStringLiteral("Settings/PrinterFontName"), m_strFontName).toString();
    m_nFontSize = ReadInt(store, "Settings/PrinterFontSize", m_nFontSize);
    m_margins.left = ReadInt(store, "Margins/Left", m_margins.left);
    m_margins.top = ReadInt(store, "Margins/Top", m_margins.top);
    m_margins.right = ReadInt(store, "Margins/Right", m_margins.right);
    m_margins.bottom = ReadInt(store, "Margins/Bottom", m_margins.bottom);
    // Orientation is stored as 1 or 0. Any nonzero value read back means landscape.
    m_bLandscape = ReadInt(store, "Margins/Landscape", m_bLandscape ? 1 : 0) != 0;
}

void CPrinterSettings::Save(QSettings& store) const
{
    store.setValue(QStringLiteral("Settings/PrinterFontName"), m_strFontName);
    store.setValue(QStringLiteral("Settings/PrinterFontSize"), m_nFontSize);
    store.setValue(QStringLiteral("Margins/Left"), m_margins.left);
    store.setValue(QStringLiteral("Margins/Top"), m_margins.top);
    store.setValue(QStringLiteral("Margins/Right"), m_margins.right);
    store.setValue(QStringLiteral("Margins/Bottom"), m_margins.bottom);
    store.setValue(QStringLiteral("Margins/Landscape"), m_bLandscape ? 1 : 0);
}
