#pragma once
// Splits the blocks of a data set into its records by the record format:
// fixed records cut at the record length, variable records read from their
// descriptor words (spanned segments joined across blocks), undefined blocks
// passed whole. Damage stops the deblocking with a text that names the block
// and the byte where it arose; a fixed block that is not a whole number of
// records only earns a warning (its short last record is kept).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tape/extract/RecordFormat.h"

// Receives the records in order. False stops the deblocking (the output
// failed); the receiver keeps its own reason.
class CRecordSink {
public:
    virtual ~CRecordSink() = default;
    [[nodiscard]] virtual bool Record(const std::uint8_t* data, std::size_t length) = 0;

protected:
    CRecordSink() = default;
    CRecordSink(const CRecordSink&) = default;
    CRecordSink& operator=(const CRecordSink&) = default;
};

// Where a block lies, for the texts of errors and warnings.
struct CBlockPlace {
    std::int32_t block = 0;        // 1-based within its file, as the list numbers blocks
    std::int64_t imageOffset = 0;  // of the block's first chunk header
};

// "block 17 (image offset 123456), byte 40".
[[nodiscard]] std::string BlockPlaceText(const CBlockPlace& place, std::size_t byte);
// The same, then ": " and what.
[[nodiscard]] std::string BlockErrorText(const CBlockPlace& place, std::size_t byte, const std::string& what);

class CDeblocker {
public:
    // The longest record a spanned record may grow to (16 MiB): well above
    // any real record; past it the data set is damaged.
    static constexpr std::size_t kMaxRecordLength = std::size_t{16} << 20;
    // Warnings kept as texts; the rest of the same kind are counted, and
    // Finish adds one line with the count.
    static constexpr std::size_t kMaxWarnings = 100;

    explicit CDeblocker(const CRecordFormat& format);

    // Hands the block's records to sink. False when the block breaks the
    // format (Error() tells where) or sink refused a record (Error() empty).
    [[nodiscard]] bool Block(const std::uint8_t* data, std::size_t length, const CBlockPlace& place, CRecordSink& sink);
    // The end of the data set: false when a spanned record was left unfinished.
    [[nodiscard]] bool Finish();

    [[nodiscard]] const std::string& Error() const { return m_error; }
    [[nodiscard]] const std::vector<std::string>& Warnings() const { return m_warnings; }

private:
    bool Fixed(const std::uint8_t* data, std::size_t length, const CBlockPlace& place, CRecordSink& sink);
    bool Variable(const std::uint8_t* data, std::size_t length, const CBlockPlace& place, CRecordSink& sink);
    bool Fail(const CBlockPlace& place, std::size_t byte, const std::string& what);

    CRecordFormat m_format;
    std::string m_error;
    std::vector<std::string> m_warnings;
    std::uint64_t m_nMoreShortBlocks = 0;  // short blocks past kMaxWarnings, told as one count
    // A spanned record whose last segment has not come yet.
    std::vector<std::uint8_t> m_pending;
    bool m_bPending = false;
    CBlockPlace m_pendingPlace;
    std::size_t m_pendingByte = 0;
};
