#pragma once
// The texts of a printed block: the page header, the info line that names the
// block, the mode label, and one data line per line of bytes
// ("%06.6X   %s": the offset, then the hex groups and the characters). The
// headless dump prints the same texts without a page around them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tape/report/PrintLayout.h"
#include "utility/Locale.h"

class COrdavisDoc;
class CBlockListing;

// How the bytes of a block are shown: the line layout, and which code page
// the characters are read in.
struct CDumpFormat {
    CLineFormat line;
    bool ebcdic = false;
    int ebcdicCodePage = 20924;
};

// Formats lines of one block; keeps its buffer between lines.
class CLineFormatter {
public:
    explicit CLineFormatter(const CDumpFormat& format);

    // The line of count bytes (at most bytes per line): hex groups padded to
    // the hex width, three blanks, the characters padded to bytes per line;
    // or the characters alone.
    [[nodiscard]] const std::string& Line(const std::uint8_t* bytes, std::size_t count);
    // "%06.6X   %s" of offset and the line of count bytes.
    [[nodiscard]] const std::string& DataLine(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count);

private:
    CDumpFormat m_format;
    std::string m_line;
    std::string m_data;
};

// "Fmt: FakeTape" for a FakeTape image; else "Comp: " and "none", "ZLIB",
// "BZIP2" or "HW", with " (Bus-Tech)" for a block compressed other than
// the HET way. From the header of the block's first chunk.
[[nodiscard]] std::string BlockFormatText(COrdavisDoc& doc, std::int32_t chunk);

// "%s   %s    %s    Len: %s   (%X hex)": the row's File and Block texts,
// the format text, the row's Bytes text ("(error)" for a block that cannot be
// decoded) and the length of the bytes printed.
[[nodiscard]] std::string PrintInfoLine(COrdavisDoc& doc, const CBlockListing& listing, std::int32_t row,
                                        std::uint64_t blockLength, const CLocale& locale = ProgramLocale());

// "   Page %d of %d".
[[nodiscard]] std::string PageHeaderText(std::int64_t page, std::int64_t pages);

[[nodiscard]] const char* ModeLabel(bool ebcdic);

// path shortened in its middle, with "...", until fits accepts it; the file
// name after the last '/' is kept as long as anything of the directory is
// left to take out.
[[nodiscard]] std::string EllipsizePath(const std::string& path, const std::function<bool(const std::string&)>& fits);

// The block as the printed pages show it, without the page header and the
// rule: the info line with the mode label where a page puts it (counted in
// characters, the text rectangle as wide as a data line), then the data
// lines in UTF-8. Lines end with "\n".
[[nodiscard]] std::string BlockDumpText(const std::string& infoLine, const std::uint8_t* bytes, std::uint64_t length,
                                        const CDumpFormat& format);

// Everything a printer needs of one block, taken from the document and the
// data view's settings so that the drawing side needs neither.
struct CBlockPrintJob {
    std::string pathName;
    std::string infoLine;
    std::vector<std::uint8_t> bytes;
    CDumpFormat format;
    // Bytes per line follow the width of the paper (with the hex area only).
    bool dynamicBytesPerLine = false;
};
