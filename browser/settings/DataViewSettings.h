#pragma once
// The block data view's display settings as the settings store keeps them
// under "Settings", and what values the view accepts.

#include <QString>

class QSettings;

struct CDataViewSettings {
    static constexpr int kMaxRecordLength = 255;  // the control's line width is one byte
    static constexpr int kMaxFontSize = 144;

    int m_nBytesPerGroup = 4;
    int m_nBytesPerLine = 16;
    int m_bDynamicBPR = 1;
    int m_bEBCDICMode = 1;
    int m_bViewHex = 1;
    int m_nTextRecLen = 80;
    QString m_strFontName = QStringLiteral("Courier New");
    int m_nFontSize = 10;

    // Reads the eight values, each with the current value as default, then
    // brings values the view cannot use back to sane ones (Sanitize).
    void Load(const QSettings& store);
    void Save(QSettings& store) const;
    // A record length, line width or font size outside its range and an empty
    // font name take their defaults; a group of 0 or above 255 takes 4, and with
    // a fixed width a group wider than the line is cut to the line; the flags
    // become 0 or 1.
    void Sanitize();
};
