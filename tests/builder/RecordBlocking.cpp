/*
 * Turns records into the blocks of a data set. BlockRecords sends fixed formats to BlockFixed and
 * V, VB and VBS to BlockVariable, and passes each U record through as one block. A variable block
 * opens with a zero-length placeholder descriptor, and CloseVariableBlock patches in its length
 * once the block is complete. PutDescriptor writes both block and record or segment words.
 * SpellBlock and SegmentBlock build descriptor bytes by hand for tests.
 */
#include "tests/builder/RecordBlocking.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tapebuild {

namespace {

constexpr std::size_t kDescriptor = 4;
constexpr std::size_t kMaxDescribed = 0x7FFF;  // the largest length a short descriptor word carries

bool IsFixed(RecordFormat f) { return f == RecordFormat::F || f == RecordFormat::FB || f == RecordFormat::FBS; }
// F, V and U put one record per block; every other format packs several.
bool IsBlocked(RecordFormat f) { return f != RecordFormat::F && f != RecordFormat::V && f != RecordFormat::U; }

std::vector<std::vector<std::uint8_t>> BlockFixed(const RecordLayout& layout, const std::vector<DataRecord>& records)
{
    if (layout.recordLength == 0 || layout.blockLength < layout.recordLength)
        throw std::invalid_argument("BLKSIZE must hold at least one record of LRECL bytes");
    // For example, FB with LRECL 3 and BLKSIZE 7 gives 7 / 3 = 2 records per block, so five
    // records make blocks of 2, 2 and 1, and the spare byte goes unused.
    const std::size_t perBlock = IsBlocked(layout.format) ? layout.blockLength / layout.recordLength : 1;
    std::vector<std::vector<std::uint8_t>> blocks;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].size() != layout.recordLength)
            throw std::invalid_argument("fixed record " + std::to_string(i) + " is not LRECL bytes long");
        if (i % perBlock == 0)
            blocks.emplace_back();
        blocks.back().insert(blocks.back().end(), records[i].begin(), records[i].end());
    }
    return blocks;
}

// Sets the block descriptor word at the start of a finished variable block.
void CloseVariableBlock(std::vector<std::uint8_t>& block)
{
    // Only 16 bits are written; the BLKSIZE check and the room tests keep every block at or under
    // 32767 bytes.
    block[0] = static_cast<std::uint8_t>(block.size() >> 8);
    block[1] = static_cast<std::uint8_t>(block.size());
}

std::vector<std::vector<std::uint8_t>> BlockVariable(const RecordLayout& layout, const std::vector<DataRecord>& records)
{
    const bool spanned = layout.format == RecordFormat::VBS;
    const bool blocked = IsBlocked(layout.format);
    // The lower bound of 9 is a block descriptor, a record descriptor and one data byte.
    if (layout.blockLength > kMaxDescribed || layout.blockLength < 2 * kDescriptor + 1)
        throw std::invalid_argument("BLKSIZE of a variable data set must be 9..32767");
    std::vector<std::vector<std::uint8_t>> blocks;
    // With no block open the room is zero, which makes the first record open one.
    auto room = [&] { return blocks.empty() ? 0 : layout.blockLength - blocks.back().size(); };
    auto newBlock = [&] {
        if (!blocks.empty())
            CloseVariableBlock(blocks.back());
        blocks.emplace_back();
        PutDescriptor(blocks.back(), 0);
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const DataRecord& record = records[i];
        // The record's own 4-byte descriptor counts toward LRECL, so an LRECL of 10 allows at most
        // 6 data bytes.
        if (record.size() + kDescriptor > layout.recordLength)
            throw std::invalid_argument("variable record " + std::to_string(i) + " is longer than LRECL - 4");
        const std::size_t whole = record.size() + kDescriptor;
        if (!spanned) {
            // An unspanned record also needs the block descriptor. In the V test case, 3 data
            // bytes make a 7-byte record and an 11-byte block.
            if (whole + kDescriptor > layout.blockLength)
                throw std::invalid_argument("variable record " + std::to_string(i) + " does not fit a block");
            // V opens a block for every record; VB opens one only when the remaining room is too
            // small.
            if (!blocked || room() < whole)
                newBlock();
            PutDescriptor(blocks.back(), whole);
            blocks.back().insert(blocks.back().end(), record.begin(), record.end());
            continue;
        }
        // A segment starts only where it can carry at least one byte.
        std::size_t done = 0;
        // A do-while loop, so an empty record still yields one whole segment (control 0) that is
        // only its descriptor.
        do {
            // An empty record needs just 4 bytes of room.
            if (room() < (record.empty() ? kDescriptor : kDescriptor + 1))
                newBlock();
            // The check above leaves at least 4 bytes, so the subtraction cannot underflow. With
            // BLKSIZE 14, a 16-byte record gets 10 - 4 = 6 bytes per segment, giving segments of
            // 6, 6 and 4 with controls 1, 3 and 2.
            const std::size_t take = std::min(record.size() - done, room() - kDescriptor);
            const bool first = done == 0;
            const bool last = done + take == record.size();
            const std::uint8_t control = first ? (last ? 0 : 1) : (last ? 2 : 3);
            PutDescriptor(blocks.back(), take + kDescriptor, control);
            blocks.back().insert(blocks.back().end(), record.begin() + static_cast<std::ptrdiff_t>(done),
                                 record.begin() + static_cast<std::ptrdiff_t>(done + take));
            done += take;
        } while (done < record.size());
    }
    // Closes the last block; no records gives no blocks.
    if (!blocks.empty())
        CloseVariableBlock(blocks.back());
    return blocks;
}

}  // namespace

std::optional<RecordFormat> ParseRecordFormat(std::string_view name)
{
    // Compares against RecordFormatName, so it accepts exactly the names that function produces,
    // in upper case only.
    for (RecordFormat f : {RecordFormat::F, RecordFormat::FB, RecordFormat::FBS, RecordFormat::V, RecordFormat::VB,
                           RecordFormat::VBS, RecordFormat::U})
        if (RecordFormatName(f) == name)
            return f;
    return std::nullopt;
}

std::string_view RecordFormatName(RecordFormat format)
{
    switch (format) {
    case RecordFormat::F: return "F";
    case RecordFormat::FB: return "FB";
    case RecordFormat::FBS: return "FBS";
    case RecordFormat::V: return "V";
    case RecordFormat::VB: return "VB";
    case RecordFormat::VBS: return "VBS";
    case RecordFormat::U: return "U";
    }
    return "?";
}

char RecordFormatLetter(RecordFormat format)
{
    if (IsFixed(format))
        return 'F';
    return format == RecordFormat::U ? 'U' : 'V';
}

char BlockAttribute(RecordFormat format)
{
    switch (format) {
    case RecordFormat::FB:
    case RecordFormat::VB: return 'B';
    case RecordFormat::FBS:
    case RecordFormat::VBS: return 'R';
    default: return ' ';
    }
}

void PutDescriptor(std::vector<std::uint8_t>& out, std::size_t length, std::uint8_t control)
{
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(control);
    out.push_back(0);
}

std::vector<std::uint8_t> SegmentBlock(std::size_t body, std::uint8_t control)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(body + 8);
    // The block word counts both words plus the body, and the segment word counts itself plus the
    // body; a body of 6 gives <14,0><10,c>.
    PutDescriptor(bytes, body + 8);
    PutDescriptor(bytes, body + 4, control);
    bytes.resize(body + 8, 0xC1);
    return bytes;
}

std::vector<std::uint8_t> SpellBlock(std::string_view text)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t comma = text.find(',', i);
        const std::size_t close = text.find('>', i);
        // A '<' with no later ',' or '>', or with the comma after the '>', is copied as a literal
        // byte.
        if (text[i] != '<' || comma == std::string_view::npos || close == std::string_view::npos || comma > close) {
            out.push_back(static_cast<std::uint8_t>(text[i]));
            continue;
        }
        // std::stoul throws on a non-numeric field; the length keeps only 16 bits and the control
        // keeps only 8.
        PutDescriptor(out, std::stoul(std::string(text.substr(i + 1, comma - i - 1))),
                      static_cast<std::uint8_t>(std::stoul(std::string(text.substr(comma + 1, close - comma - 1)))));
        // The loop's ++i then steps past the '>'.
        i = close;
    }
    return out;
}

std::vector<std::vector<std::uint8_t>> BlockRecords(const RecordLayout& layout, const std::vector<DataRecord>& records)
{
    if (IsFixed(layout.format))
        return BlockFixed(layout, records);
    if (layout.format != RecordFormat::U)
        return BlockVariable(layout, records);
    std::vector<std::vector<std::uint8_t>> blocks;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Each U record is one block of 1..BLKSIZE bytes; LRECL is not used.
        if (records[i].empty() || records[i].size() > layout.blockLength)
            throw std::invalid_argument("undefined record " + std::to_string(i) + " must be 1..BLKSIZE bytes");
        blocks.push_back(records[i]);
    }
    return blocks;
}

}  // namespace tapebuild
