/*
 * Reads and writes the block data view's eight display values in a settings store. Load passes
 * what it read through Sanitize, while Save writes the members as they stand.
 */
#include "browser/settings/DataViewSettings.h"

#include <QSettings>

#include "browser/settings/StoredInt.h"

namespace {

int ReadInt(const QSettings& store, const char* key, int current)
{
    return ReadStoredInt(store, QLatin1String(key), current);
}

}  // namespace

void CDataViewSettings::Load(const QSettings& store)
{
    m_nBytesPerGroup = ReadInt(store, "Settings/BytesPerGroup", m_nBytesPerGroup);
    m_nBytesPerLine = ReadInt(store, "Settings/BytesPerLine", m_nBytesPerLine);
    // The flags are kept as numbers; Sanitize turns any non-zero value read here into 1.
    m_bDynamicBPR = ReadInt(store, "Settings/DynamicBPR", m_bDynamicBPR);
    m_bEBCDICMode = ReadInt(store, "Settings/EBCDICMode", m_bEBCDICMode);
    m_bViewHex = ReadInt(store, "Settings/ViewHex", m_bViewHex);
    m_nTextRecLen = ReadInt(store, "Settings/TextRecLen", m_nTextRecLen);
    // The font name is read as a string with no numeric check; a blank one is replaced in
    // Sanitize.
    m_strFontName = store.value(QStringLiteral("Settings/DisplayFontName"), m_strFontName).toString();
    m_nFontSize = ReadInt(store, "Settings/DisplayFontSize", m_nFontSize);
    Sanitize();
}

void CDataViewSettings::Save(QSettings& store) const
{
    store.setValue(QStringLiteral("Settings/BytesPerGroup"), m_nBytesPerGroup);
    store.setValue(QStringLiteral("Settings/BytesPerLine"), m_nBytesPerLine);
    store.setValue(QStringLiteral("Settings/DynamicBPR"), m_bDynamicBPR);
    store.setValue(QStringLiteral("Settings/EBCDICMode"), m_bEBCDICMode);
    store.setValue(QStringLiteral("Settings/ViewHex"), m_bViewHex);
    store.setValue(QStringLiteral("Settings/TextRecLen"), m_nTextRecLen);
    store.setValue(QStringLiteral("Settings/DisplayFontName"), m_strFontName);
    store.setValue(QStringLiteral("Settings/DisplayFontSize"), m_nFontSize);
}

void CDataViewSettings::Sanitize()
{
    // A default-constructed instance supplies each fallback, so the defaults live only in the
    // member initialisers.
    const CDataViewSettings defaults;
    m_bDynamicBPR = m_bDynamicBPR != 0 ? 1 : 0;
    m_bEBCDICMode = m_bEBCDICMode != 0 ? 1 : 0;
    m_bViewHex = m_bViewHex != 0 ? 1 : 0;
    if (m_nTextRecLen < 1 || m_nTextRecLen > kMaxRecordLength)
        m_nTextRecLen = defaults.m_nTextRecLen;
    if (m_nBytesPerLine < 1 || m_nBytesPerLine > kMaxRecordLength)
        m_nBytesPerLine = defaults.m_nBytesPerLine;
    if (m_nBytesPerGroup < 1 || m_nBytesPerGroup > kMaxRecordLength)
        m_nBytesPerGroup = defaults.m_nBytesPerGroup;
    // The group is checked against the line only after the line width itself is checked. With a
    // fixed width of 16 and a stored group of 32, the group becomes 16.
    if (!m_bDynamicBPR && m_nBytesPerGroup > m_nBytesPerLine)
        m_nBytesPerGroup = m_nBytesPerLine;
    if (m_strFontName.trimmed().isEmpty())
        m_strFontName = defaults.m_strFontName;
    if (m_nFontSize < 1 || m_nFontSize > kMaxFontSize)
        m_nFontSize = defaults.m_nFontSize;
}
