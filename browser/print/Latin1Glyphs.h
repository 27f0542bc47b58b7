#pragma once
// The glyphs of the 256 Latin-1 characters in one font, looked up once, so
// that a page of data lines (one byte, one character) is drawn as a single
// glyph run: no shaping and no font matching per line, and on a PDF printer
// one text object per page instead of one per line. The text stays
// searchable: the printer maps each glyph back to its character.

#include <QList>
#include <QPointF>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <string_view>

class QFont;
class QPainter;

class CLatin1Glyphs {
public:
    CLatin1Glyphs() = default;  // no glyphs: every line goes the text way
    explicit CLatin1Glyphs(const QFont& font);

    // Whether the font itself has a glyph for every character of text;
    // a line with one it lacks is drawn as text, through the fallback fonts.
    [[nodiscard]] bool Covers(std::string_view latin1) const;

    // The font at the size it draws, the glyph of a character (0 when the
    // font lacks it) and its advance in pixels.
    [[nodiscard]] const QRawFont& RawFont() const { return m_font; }
    [[nodiscard]] quint32 Index(unsigned char c) const { return m_index[c]; }
    [[nodiscard]] double Advance(unsigned char c) const { return m_advance[c]; }

    // A run of glyphs collected line by line and drawn in one call.
    class CRun {
    public:
        explicit CRun(const CLatin1Glyphs& glyphs) : m_glyphs(glyphs) {}
        // The characters of latin1 from the baseline point origin on.
        void Add(std::string_view latin1, QPointF origin);
        // Draws what was added with the painter's pen, and starts over.
        void Draw(QPainter& painter);

    private:
        const CLatin1Glyphs& m_glyphs;
        QList<quint32> m_indexes;
        QList<QPointF> m_positions;
    };

private:
    QRawFont m_font;
    std::array<quint32, 256> m_index{};
    std::array<double, 256> m_advance{};
};
