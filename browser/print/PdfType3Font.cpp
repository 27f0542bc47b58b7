/*
 * Builds a PDF Type 3 font from the printer font's glyph outlines, covering only the Latin-1 codes
 * marked through Use. Use records each character in m_used and refuses text with a character the
 * glyphs lack. Write then emits one glyph procedure stream per marked code, a Widths array
 * spanning FirstChar to LastChar, a ToUnicode CMap that maps each code to itself, and finally the
 * font dictionary under the number it is given. All the pages' text must pass through Use before
 * Write, since Write covers only the characters marked so far.
 */
#include "browser/print/PdfType3Font.h"

#include <QPainterPath>
#include <QRawFont>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "utility/PdfWriter.h"

namespace {

// Glyph space: a thousand units to the font size.
constexpr double kUnits = 1000.0;

// The name is "/g" followed by two uppercase hex digits, so 65 gives "/g41". CharProcs and
// Differences both use it, which keeps their keys in step.
std::string GlyphName(int code)
{
    char name[8];
    std::snprintf(name, sizeof name, "/g%02X", code);
    return name;
}

// Hex(0xE9, 2) gives "<E9>" and Hex(0xE9, 4) gives "<00E9>", the source code and destination forms
// of a bfchar line.
std::string Hex(int value, int digits)
{
    char text[8];
    std::snprintf(text, sizeof text, "<%0*X>", digits, value);
    return text;
}

}  // namespace

CPdfType3Font::CPdfType3Font(const CLatin1Glyphs& glyphs) : m_glyphs(glyphs) {}

double CPdfType3Font::PixelSize() const
{
    return m_glyphs.RawFont().pixelSize();
}

// Stops at the first character that has no glyph, so characters earlier in the same string stay
// marked. Characters already marked skip the glyph lookup.
bool CPdfType3Font::Use(std::string_view latin1)
{
    for (const char c : latin1) {
        const auto u = static_cast<unsigned char>(c);
        if (m_used[u])
            continue;
        // Glyph index 0 stands here for a character the font cannot draw.
        if (m_glyphs.Index(u) == 0)
            return false;
        m_used[u] = true;
    }
    return true;
}

void CPdfType3Font::Write(CPdfWriter& pdf, int number) const
{
    const QRawFont& font = m_glyphs.RawFont();
    // Glyph outlines come in pixels with y growing downward.
    const double scale = kUnits / std::max(1.0, font.pixelSize());
    // Gathers the marked codes in ascending order, so codes.front() and codes.back() are the
    // FirstChar and LastChar written below.
    std::vector<int> codes;
    for (int c = 0; c < 256; ++c) {
        if (m_used[static_cast<std::size_t>(c)])
            codes.push_back(c);
    }
    if (codes.empty())
        codes.push_back(' ');  // a font needs one character at least

    std::string procs = "<<";
    std::string differences;
    QRectF bounds;
    for (const int code : codes) {
        const QPainterPath path = font.pathForGlyph(m_glyphs.Index(static_cast<unsigned char>(code)));
        const QRectF box = path.boundingRect();
        bounds = bounds.united(box);
        std::string glyph;
        AppendPdfNumber(glyph, m_glyphs.Advance(static_cast<unsigned char>(code)) * scale);
        // Shape only: the glyph takes the colour of the text.
        glyph += " 0 ";
        // The box's y values are negated to flip pixel space into PDF space. With scale 25, a box
        // from top -30 to bottom 5 pixels gives lly -125 and ury 750.
        for (const double v : {box.left() * scale, -box.bottom() * scale, box.right() * scale, -box.top() * scale}) {
            AppendPdfNumber(glyph, v);
            glyph += ' ';
        }
        glyph += "d1\n";
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const auto point = [&](const QPainterPath::Element& p) {
                AppendPdfNumber(glyph, p.x * scale);
                glyph += ' ';
                AppendPdfNumber(glyph, -p.y * scale);
                glyph += ' ';
            };
            point(e);
            // Qt stores a cubic as a CurveToElement followed by two data elements. The three
            // points, in order, are the operands of "c", and i skips the two data elements.
            if (e.type == QPainterPath::CurveToElement) {
                point(path.elementAt(i + 1));
                point(path.elementAt(i + 2));
                i += 2;
                glyph += "c\n";
            } else {
                glyph += e.type == QPainterPath::MoveToElement ? "m\n" : "l\n";
            }
        }
        // A glyph with no outline, such as the space, gets no fill, so its procedure only sets the
        // width and the box.
        if (!path.isEmpty())
            glyph += path.fillRule() == Qt::OddEvenFill ? "f*\n" : "f\n";
        // Each glyph procedure gets its own object, which CharProcs refers to by number.
        const int proc = pdf.Reserve();
        pdf.Stream(proc, "", glyph, false);
        procs += GlyphName(code) + ' ' + std::to_string(proc) + " 0 R ";
        differences += std::to_string(code) + ' ' + GlyphName(code) + ' ';
    }
    procs += ">>";

    std::string widths = "[";
    // Widths needs an entry for every code from first to last. Unmarked codes in that range get 0,
    // so text never uses them.
    for (int c = codes.front(); c <= codes.back(); ++c) {
        AppendPdfNumber(widths, m_used[static_cast<std::size_t>(c)] ? m_glyphs.Advance(static_cast<unsigned char>(c)) * scale
                                                                    : 0.0);
        widths += ' ';
    }
    widths += ']';

    // Each code is its Latin-1 character, which is its Unicode code point.
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    // Entries go in blocks of at most 100 per beginbfchar, so 230 codes give blocks of 100, 100
    // and 30.
    for (std::size_t at = 0; at < codes.size(); at += 100) {
        const std::size_t count = std::min<std::size_t>(100, codes.size() - at);
        cmap += std::to_string(count) + " beginbfchar\n";
        for (std::size_t i = at; i < at + count; ++i)
            cmap += Hex(codes[i], 2) + ' ' + Hex(codes[i], 4) + '\n';
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const int toUnicode = pdf.Reserve();
    pdf.Stream(toUnicode, "", cmap, false);

    std::string dict = "<< /Type /Font /Subtype /Type3 /FontBBox [";
    // The font box is the union of all glyph boxes, rounded outward to whole units.
    for (const double v : {std::floor(bounds.left() * scale), std::floor(-bounds.bottom() * scale),
                           std::ceil(bounds.right() * scale), std::ceil(-bounds.top() * scale)}) {
        AppendPdfNumber(dict, v);
        dict += ' ';
    }
    // A FontMatrix of 0.001 maps the 1000 glyph units of kUnits onto one unit of text space.
    dict += "] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs " + procs;
    dict += " /Encoding << /Type /Encoding /Differences [" + differences + "] >>";
    dict += " /FirstChar " + std::to_string(codes.front()) + " /LastChar " + std::to_string(codes.back());
    dict += " /Widths " + widths + " /ToUnicode " + std::to_string(toUnicode) + " 0 R /Resources << >> >>";
    pdf.Object(number, dict);
}
