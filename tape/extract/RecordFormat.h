#pragma once
// How the records of a data set are packed into its blocks: fixed-length
// records (F, blocked FB, standard FBS), variable-length records behind
// descriptor words (V, VB, spanned VS and VBS), or undefined (U: each block
// one record). Taken from a data set's HDR2 label or given by the user.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class ERecordKind { Fixed, Variable, Undefined };

struct CRecordFormat {
    ERecordKind kind = ERecordKind::Undefined;
    bool blocked = false;
    bool spanned = false;         // spanned (V) or standard (F) blocks
    std::uint32_t lrecl = 0;      // record length: the fixed length, or the longest variable record
    std::uint32_t blksize = 0;    // longest block; 0 when not known

    friend bool operator==(const CRecordFormat&, const CRecordFormat&) = default;
};

// "F", "FB", "FBS", "FS", "V", "VB", "VBS", "VS" or "U", in either case; the
// lengths stay 0.
[[nodiscard]] std::optional<CRecordFormat> ParseRecordFormat(std::string_view name);
// The name ParseRecordFormat reads ("FB", "VBS", ...).
[[nodiscard]] std::string RecordFormatName(const CRecordFormat& format);

// The format an HDR2 (or EOF2, EOV2) label text describes: record format
// letter at 4, block length at 5 (5 digits), record length at 10 (5 digits),
// block attribute at 38 (B blocked, S spanned or standard, R both). Nothing
// when the text is no such label or its fields do not make a format.
[[nodiscard]] std::optional<CRecordFormat> RecordFormatFromLabel(std::string_view text);
