#pragma once
// The printer font, the margins and the page orientation as the settings
// store keeps them: the font under "Settings", the margins under "Margins" in
// thousandths of an inch, as for landscape paper, and beside them whether
// pages print in landscape (the default) or portrait.

#include <QString>

#include "tape/report/PrintLayout.h"

class QSettings;

struct CPrinterSettings {
    QString m_strFontName = QStringLiteral("Courier New");
    int m_nFontSize = 10;   // points
    CMargins m_margins;     // landscape form
    bool m_bLandscape = true;

    void Load(const QSettings& store);
    void Save(QSettings& store) const;
};
