/*
 * Searches a block listing for a matcher's bytes, moving one row at a time up or down from a
 * starting row and offset. Search reads each block through the document's reader and asks the
 * matcher for the next hit. Advance steps to the next block row, and the scope sets how far it may
 * go: Block never leaves the starting row, File stops at a tapemark, and any other scope runs to
 * the end of the listing.
 */
#include "tape/TapeSearch.h"

#include "tape/BlockListing.h"
#include "tape/OrdavisDoc.h"

CTapeSearch::CTapeSearch(COrdavisDoc& doc, const CBlockListing& listing) : m_listing(listing), m_reader(doc) {}

// Rows that are neither a block nor a tapemark are passed over. Either end of the listing ends the
// search, and so does an empty block.
bool CTapeSearch::Advance(std::int32_t& row, bool down, EFindScope scope, CBlockBytes& bytes)
{
    if (scope == EFindScope::Block)
        return false;
    const std::int32_t rows = m_listing.RowCount();
    for (;;) {
        row += down ? 1 : -1;
        if (row < 0 || row >= rows)
            return false;
        const std::int32_t chunk = m_listing.RowChunk(row);
        if (m_reader.IsBlock(chunk)) {
            bytes = m_reader.Read(chunk, down);
            return bytes.length > 0;
        }
        // A file search does not cross a tapemark.
        if (scope == EFindScope::File && m_reader.IsTapeMark(chunk))
            return false;
    }
}

// A starting row that is not a block, or reads as empty, first moves on to the next block. That
// block is searched from its start going down, or from its end going up. The poll gets the row
// every kPollRows rows moved, and a false from it cancels the search.
ESearchEnd CTapeSearch::Search(const CBlockMatcher& matcher, std::int32_t row, std::int64_t pos, bool down,
                               EFindScope scope, CSearchHit& hit, const CSearchPoll& poll)
{
    CBlockBytes bytes;
    const std::int32_t chunk = m_listing.RowChunk(row);
    if (m_reader.IsBlock(chunk))
        bytes = m_reader.Read(chunk, down);
    if (bytes.length == 0) {
        if (!Advance(row, down, scope, bytes))
            return ESearchEnd::NotFound;
        pos = down ? 0 : static_cast<std::int64_t>(bytes.length);
    }
    std::int32_t untilPoll = kPollRows;
    for (;;) {
        const std::int64_t at = matcher.Find(bytes.data, bytes.length, pos, down);
        if (at >= 0) {
            hit = {row, at, matcher.Length()};
            return ESearchEnd::Found;
        }
        if (!Advance(row, down, scope, bytes))
            return ESearchEnd::NotFound;
        pos = down ? 0 : static_cast<std::int64_t>(bytes.length);
        if (--untilPoll == 0) {
            untilPoll = kPollRows;
            if (poll && !poll(row))
                return ESearchEnd::Cancelled;
        }
    }
}
