#pragma once
// Taking a file's data off the tape: as raw bytes (the blocks one after
// another, decompressed), as records (deblocked by the record format, without
// descriptor words) or as text (records decoded from a code page into UTF-8
// lines). Labels are not data: the caller picks data files (CTapeFiles).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/OutputFile.h"
#include "tape/extract/RecordFormat.h"
#include "tape/extract/TapeFiles.h"

class COrdavisDoc;
class CProgressJob;
namespace platform {
class OutputFile;
}

enum class EExtractMode { Raw, Records, Text };

struct CExtractOptions {
    EExtractMode mode = EExtractMode::Raw;
    // Replaces the record format the file's HDR2 label gives.
    std::optional<CRecordFormat> recordFormat;
    // Text: 1252, 37, 500, 1047 or 924; 0 chooses by the labels (ResolveTextCodePage).
    int codePage = 0;
    bool stripTrailingBlanks = false;
    // A block that cannot be decompressed is taken as stored, with a warning,
    // instead of ending the extraction.
    bool keepGoing = false;
};

struct CExtractResult {
    bool ok = false;
    bool cancelled = false;
    bool outputExists = false;          // refused: a file was at the output's name already
    bool outputIsImage = false;         // refused: the output's name is the image's
    std::string error;                  // why it failed; names block and byte for damage
    std::vector<std::string> warnings;  // damage that did not stop it
    std::uint64_t bytesWritten = 0;
    std::uint64_t records = 0;          // records or lines; blocks for raw
};

// The record format used for file: the one given, else its HDR2 label's, else
// U (each block one record).
[[nodiscard]] CRecordFormat EffectiveRecordFormat(const CTapeFile& file, const CExtractOptions& options);
// The text code page: the one asked for, else the document's EBCDIC page when
// the tape's labels are EBCDIC, else 1252.
[[nodiscard]] int ResolveTextCodePage(int requested, const CTapeFiles& files, int ebcdicCodePage);

// Writes the data of file to out, which the caller has opened. progress (may
// be null) follows the file's chunks; its Cancel stops the extraction.
[[nodiscard]] CExtractResult ExtractData(COrdavisDoc& doc, const CTapeFile& file, const CExtractOptions& options,
                                         platform::OutputFile& out, CProgressJob* progress);

// Writes the data of file to path under a temporary name beside it, and
// renames it to path only when the whole data is written: after an error or
// a cancel neither a half file nor a changed path remains. Never onto the
// open image, however path spells it; a file already at path is replaced
// only as existing says; a pipe or device is written to directly.
[[nodiscard]] CExtractResult ExtractToFile(COrdavisDoc& doc, const CTapeFile& file, const CExtractOptions& options,
                                           const std::string& path, CProgressJob* progress,
                                           platform::OutputFile::EExisting existing = platform::OutputFile::EExisting::Replace);
