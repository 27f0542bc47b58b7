#pragma once
// --extract --json: one line of JSON (schema version 1) for each output an
// extraction wrote or tried to write, after it is done.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class COrdavisDoc;
struct CTapeFile;

struct CExtractReport {
    std::string output;           // the path, or "-"
    std::string member;           // a library member; empty for a whole file
    bool written = false;
    std::optional<std::uint64_t> records;  // records, lines or blocks; none when not known
    std::uint64_t bytes = 0;
    std::vector<std::string> warnings;
    std::string error;            // why it was not written; empty when it was
};

// {"type":"extract","version":1,...} and a line end.
[[nodiscard]] std::string ExtractJsonLine(const COrdavisDoc& doc, const CTapeFile& file, const CExtractReport& report);
