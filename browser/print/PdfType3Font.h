#pragma once
// The printer font in a PDF file as a Type 3 font: each Latin-1 character
// the pages use is its own code, drawn by the outline of the font's glyph and
// advanced by the glyph's own advance, so the pages look and space as the
// printer draws them; a ToUnicode map gives text extraction the characters
// back. Nothing of the font file is copied.

#include <array>
#include <string_view>

#include "browser/print/Latin1Glyphs.h"

class CPdfWriter;

class CPdfType3Font {
public:
    // glyphs must outlive the font.
    explicit CPdfType3Font(const CLatin1Glyphs& glyphs);

    // The size to select the font at for text in the glyphs' pixels.
    [[nodiscard]] double PixelSize() const;
    // Marks the characters of latin1 as used; false when the font has no
    // glyph for one of them (such text cannot be written in this font).
    [[nodiscard]] bool Use(std::string_view latin1);
    // Writes the font as object number with its glyph procedures, widths
    // and ToUnicode map, for the characters used so far.
    void Write(CPdfWriter& pdf, int number) const;

private:
    const CLatin1Glyphs& m_glyphs;
    std::array<bool, 256> m_used{};
};
