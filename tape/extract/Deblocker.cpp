/*
 * Splits each block of a data set into records and hands them to a CRecordSink. Block picks the
 * path by the format's kind: Fixed cuts at the record length, Variable checks the block descriptor
 * and then walks the record descriptors, and undefined blocks pass whole. A spanned record is
 * collected in m_pending across Block calls, so blocks must come in tape order, and Finish must
 * follow the last block. Fail records a text naming the block and byte; a refusal by the sink
 * returns false without touching m_error.
 */
#include "tape/extract/Deblocker.h"

#include <algorithm>

#include "utility/StringPrintf.h"

namespace {

constexpr std::size_t kDescriptor = 4;

// Segment control codes of a record descriptor word (its third byte).
enum : std::uint8_t { kWhole = 0, kFirst = 1, kLast = 2, kMiddle = 3 };

// Big-endian 16-bit length: bytes 0x01 0x2C give 300.
std::size_t Length16(const std::uint8_t* p) { return static_cast<std::size_t>((p[0] << 8) | p[1]); }

}  // namespace

std::string BlockPlaceText(const CBlockPlace& place, std::size_t byte)
{
    return StringPrintf("block %d (image offset %lld), byte %zu", static_cast<int>(place.block),
                        static_cast<long long>(place.imageOffset), byte);
}

std::string BlockErrorText(const CBlockPlace& place, std::size_t byte, const std::string& what)
{
    return BlockPlaceText(place, byte) + ": " + what;
}

CDeblocker::CDeblocker(const CRecordFormat& format) : m_format(format) {}

bool CDeblocker::Fail(const CBlockPlace& place, std::size_t byte, const std::string& what)
{
    m_error = BlockErrorText(place, byte, what);
    return false;
}

bool CDeblocker::Block(const std::uint8_t* data, std::size_t length, const CBlockPlace& place, CRecordSink& sink)
{
    switch (m_format.kind) {
    case ERecordKind::Fixed: return Fixed(data, length, place, sink);
    case ERecordKind::Variable: return Variable(data, length, place, sink);
    case ERecordKind::Undefined: break;
    }
    // Undefined, and any kind outside the three cases, hands the whole block on as one record.
    return sink.Record(data, length);
}

bool CDeblocker::Fixed(const std::uint8_t* data, std::size_t length, const CBlockPlace& place, CRecordSink& sink)
{
    const std::size_t lrecl = m_format.lrecl;
    // A record length of 0 would never advance the loop below, so the block is taken as one record
    // instead.
    if (lrecl == 0)
        return sink.Record(data, length);
    std::size_t at = 0;
    // For a 250-byte block with lrecl 80, records start at 0, 80 and 160; at ends at 240, leaving
    // a short 10-byte record.
    for (; at + lrecl <= length; at += lrecl)
        if (!sink.Record(data + at, lrecl))
            return false;
    if (at < length) {
        // A tape of millions of such blocks must not keep a text for each.
        if (m_warnings.size() < kMaxWarnings)
            m_warnings.push_back(BlockErrorText(
                place, at,
                StringPrintf("the block of %zu bytes is not a whole number of %zu-byte records; the short record of "
                             "%zu bytes is kept",
                             length, lrecl, length - at)));
        else
            ++m_nMoreShortBlocks;
        return sink.Record(data + at, length - at);
    }
    return true;
}

bool CDeblocker::Variable(const std::uint8_t* data, std::size_t length, const CBlockPlace& place, CRecordSink& sink)
{
    if (length < kDescriptor)
        return Fail(place, 0, StringPrintf("the block of %zu bytes is too short for a block descriptor word", length));
    // A first bit set marks the four-byte length of a large block.
    const std::size_t described = (data[0] & 0x80) != 0
                                      ? (static_cast<std::size_t>(data[0] & 0x7F) << 24) |
                                            (static_cast<std::size_t>(data[1]) << 16) | Length16(data + 2)
                                      : Length16(data);
    // Both forms must match the block length exactly. In the large form, bytes 0x80 0x01 0x00 0x00
    // give 65536.
    if (described != length)
        return Fail(place, 0,
                    StringPrintf("the block descriptor word gives %zu bytes, but the block has %zu", described, length));
    // Each step advances by the record descriptor's own length, which the check below keeps at 4
    // or more, so the loop always ends.
    for (std::size_t at = kDescriptor; at < length;) {
        if (length - at < kDescriptor)
            return Fail(place, at,
                        StringPrintf("a record descriptor word is cut off by the end of the block (%zu bytes left)",
                                     length - at));
        const std::size_t size = Length16(data + at);
        if (size < kDescriptor)
            return Fail(place, at, StringPrintf("the record descriptor word gives %zu bytes, less than its own 4", size));
        if (size > length - at)
            return Fail(place, at,
                        StringPrintf("the record descriptor word gives %zu bytes, past the end of the block (%zu bytes "
                                     "left)",
                                     size, length - at));
        // Only the two low bits of the third descriptor byte choose the segment kind; the other
        // bits are ignored.
        const std::uint8_t control = data[at + 2] & 0x03;
        const std::uint8_t* body = data + at + kDescriptor;
        const std::size_t bodyLength = size - kDescriptor;
        // These two checks keep the segment order whole, first, middle..., last: a new record
        // cannot begin while another is pending, and a continuation needs a pending first segment.
        if ((control == kWhole || control == kFirst) && m_bPending)
            return Fail(place, at,
                        "a new record begins while the spanned record begun at " +
                            BlockPlaceText(m_pendingPlace, m_pendingByte) + " is unfinished");
        if ((control == kMiddle || control == kLast) && !m_bPending)
            return Fail(place, at, "a spanned record continues here, but its first segment is missing");
        switch (control) {
        case kWhole:
            if (!sink.Record(body, bodyLength))
                return false;
            break;
        case kFirst:
            m_bPending = true;
            // The first segment's block and byte are kept so that later errors and Finish can name
            // where the record began.
            m_pendingPlace = place;
            m_pendingByte = at;
            m_pending.assign(body, body + bodyLength);
            break;
        case kMiddle:
        case kLast:
            // Segments can repeat without end in a damaged image; a record
            // past any a data set holds is damage, not something to keep.
            if (m_pending.size() + bodyLength > kMaxRecordLength)
                return Fail(place, at,
                            StringPrintf("the spanned record begun at %s grows past %zu bytes, more than any record "
                                         "holds",
                                         BlockPlaceText(m_pendingPlace, m_pendingByte).c_str(), kMaxRecordLength));
            m_pending.insert(m_pending.end(), body, body + bodyLength);
            if (control == kMiddle)
                break;
            // Pending is cleared before the sink is called, so a refused record is not reported
            // again by Finish as unfinished.
            m_bPending = false;
            if (!sink.Record(m_pending.data(), m_pending.size()))
                return false;
            m_pending.clear();
            break;
        }
        at += size;
    }
    return true;
}

bool CDeblocker::Finish()
{
    // The count of short blocks past kMaxWarnings becomes one summary line; resetting it keeps a
    // second Finish from adding the line again.
    if (m_nMoreShortBlocks > 0) {
        m_warnings.push_back(StringPrintf("and %llu more blocks that are not a whole number of records",
                                          static_cast<unsigned long long>(m_nMoreShortBlocks)));
        m_nMoreShortBlocks = 0;
    }
    // Warnings alone do not make Finish fail; only a spanned record still missing its last segment
    // does.
    if (!m_bPending)
        return true;
    m_error = BlockErrorText(m_pendingPlace, m_pendingByte,
                             "the spanned record begun here has no last segment before the end of the file");
    return false;
}
