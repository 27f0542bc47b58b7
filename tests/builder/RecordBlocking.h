#pragma once
// Data sets as a mainframe access method writes them: records in, blocks out,
// in each of the usual record formats. Fixed records are blocked whole;
// variable blocks begin with a block descriptor word and each record (or
// segment of a spanned record) with a record (segment) descriptor word.
//
//   auto blocks = tapebuild::BlockRecords({RecordFormat::VBS, 100, 64}, records);

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tapebuild {

enum class RecordFormat { F, FB, FBS, V, VB, VBS, U };

struct RecordLayout {
    RecordFormat format = RecordFormat::FB;
    std::uint32_t recordLength = 80;   // LRECL: fixed length, or the longest variable record + 4
    std::uint32_t blockLength = 800;   // BLKSIZE: the longest block
};

using DataRecord = std::vector<std::uint8_t>;

// "F", "FB", "FBS", "V", "VB", "VBS", "U" (upper case only).
[[nodiscard]] std::optional<RecordFormat> ParseRecordFormat(std::string_view name);
[[nodiscard]] std::string_view RecordFormatName(RecordFormat format);
// The HDR2 record format letter (F, V or U) and block attribute (' ', B for
// blocked, S for spanned or standard, R for both).
[[nodiscard]] char RecordFormatLetter(RecordFormat format);
[[nodiscard]] char BlockAttribute(RecordFormat format);

// The blocks the records make. Blocked formats fill every block as far as
// BLKSIZE allows; a spanned record is cut into segments where a block ends.
// Throws std::invalid_argument for records the layout cannot hold: a fixed
// record of another length than LRECL, a variable record longer than LRECL - 4
// or (unspanned) than a block holds, an empty or over-long undefined record,
// a BLKSIZE too small for one record.
[[nodiscard]] std::vector<std::vector<std::uint8_t>> BlockRecords(const RecordLayout& layout,
                                                                  const std::vector<DataRecord>& records);

// The 4-byte descriptor word of a block, record or segment: the length in two
// big-endian bytes, then a segment control byte (0 whole, 1 first, 2 last,
// 3 middle) and a zero byte.
void PutDescriptor(std::vector<std::uint8_t>& out, std::size_t length, std::uint8_t control = 0);

// A variable block of one segment: `body` bytes of 0xC1 behind a segment
// descriptor with the control byte (1 first, 3 middle, 2 last).
[[nodiscard]] std::vector<std::uint8_t> SegmentBlock(std::size_t body, std::uint8_t control);

// Block bytes written as text, descriptor words spelled "<len,ctl>" (e.g.
// "<9,0>" is 00 09 00 00), every other character standing for itself; for
// tests that write damaged variable blocks by hand.
[[nodiscard]] std::vector<std::uint8_t> SpellBlock(std::string_view text);

}  // namespace tapebuild
