#pragma once
// What the user asks an extraction for, from --extract's arguments or from
// the Extract File dialog, and the steps both take with it: the choices of
// how to write turned into the core's options, the file looked up on the
// tape, and one file written under a progress display.

#include <cstdint>
#include <optional>
#include <string>

#include "tape/extract/Extract.h"

class COrdavisDoc;
class CProgressFactory;

struct CExtractRequest {
    enum class EChoice { Number, DataSet, All };
    EChoice choice = EChoice::Number;
    std::int32_t fileNumber = 0;
    CDataSetChoice dataSet;
    std::string output;  // file, "-" for standard output, or the folder of --all
    bool replaceExisting = false;  // a file already at the output's name may be replaced
    // The file is an unloaded library: the member of this name to output,
    // or (memberFolder) every member into that folder (tape/members).
    std::string member;
    std::string memberFolder;
    CExtractOptions options;
};

// A record length, block size or file number: a decimal number from 1 up.
[[nodiscard]] std::optional<std::uint32_t> ParseExtractCount(const std::string& text);

// How the data is to be written, as the user gave it, before it is checked.
struct CExtractHow {
    EExtractMode mode = EExtractMode::Raw;
    int codePage = 0;  // text; 0: by the labels
    bool stripTrailingBlanks = false;
    bool keepGoing = false;
    std::optional<std::string> recordFormat;  // "FB", ...; none: the HDR2 label's
    std::optional<std::uint32_t> lrecl;
    std::optional<std::uint32_t> blksize;
};

// The first thing wrong with a CExtractHow; each front end words it its own way.
enum class EExtractHowFault {
    None,
    StripWithoutText,      // trailing blanks removed from something that is not text
    FormatWithRaw,         // a record format for raw bytes, which have no records
    UnknownFormat,         // not F, FB, FBS, V, VB, VBS or U
    FixedWithoutLength,    // fixed records without their length
    LengthsWithoutFormat,  // LRECL or BLKSIZE without a record format
};

// The core's options for how; options is complete only when this gives None.
[[nodiscard]] EExtractHowFault ToExtractOptions(const CExtractHow& how, CExtractOptions& options);

// The file a Number or DataSet request names, or null.
[[nodiscard]] const CTapeFile* FindRequestedFile(const CTapeFiles& files, const CExtractRequest& request);
// Why FindRequestedFile found nothing.
[[nodiscard]] std::string MissingFileText(const CTapeFiles& files, const CExtractRequest& request);

// "file 3" or "file 3 (PAY.MASTER)".
[[nodiscard]] std::string DescribeTapeFile(const CTapeFile& file);
// What the name of an extracted file ends with: ".txt" for text.
[[nodiscard]] std::string ExtractSuffix(EExtractMode mode);

// Writes the data of file to output (a path, or "-" for standard output)
// while a display from progress, captioned with the output, follows it. A
// file already at output is replaced only with replaceExisting.
[[nodiscard]] CExtractResult ExtractWithProgress(COrdavisDoc& doc, const CTapeFile& file,
                                                 const CExtractOptions& options, const std::string& output,
                                                 bool replaceExisting, CProgressFactory& progress);
