#include "browser/print/Latin1Glyphs.h"

#include <QFont>
#include <QGlyphRun>
#include <QPainter>

CLatin1Glyphs::CLatin1Glyphs(const QFont& font) : m_font(QRawFont::fromFont(font))
{
    QString all(256, QChar());
    for (int c = 0; c < 256; ++c)
        all[c] = QChar(c);
    const QList<quint32> indexes = m_font.glyphIndexesForString(all);
    if (indexes.size() != 256)
        return;  // no glyphs at all: every line goes the text way
    // The font's own advances, not rounded: the data lines keep the pitch
    // of the text drawn around them, and a PDF reader that rebuilds lines
    // from glyph positions finds the same columns in both.
    const QList<QPointF> advances = m_font.advancesForGlyphIndexes(indexes);
    for (int c = 0; c < 256; ++c) {
        m_index[c] = indexes[c];
        m_advance[c] = advances.value(c).x();
    }
}

bool CLatin1Glyphs::Covers(std::string_view latin1) const
{
    for (const char c : latin1) {
        if (m_index[static_cast<unsigned char>(c)] == 0)
            return false;
    }
    return true;
}

void CLatin1Glyphs::CRun::Add(std::string_view latin1, QPointF origin)
{
    double x = origin.x();
    for (const char c : latin1) {
        const auto u = static_cast<unsigned char>(c);
        m_indexes.append(m_glyphs.m_index[u]);
        m_positions.append(QPointF(x, origin.y()));
        x += m_glyphs.m_advance[u];
    }
}

void CLatin1Glyphs::CRun::Draw(QPainter& painter)
{
    if (m_indexes.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_glyphs.m_font);
    run.setGlyphIndexes(m_indexes);
    run.setPositions(m_positions);
    painter.drawGlyphRun(QPointF(0, 0), run);
    m_indexes.clear();
    m_positions.clear();
}
