/*
 * Walks the block list from a row and offset, asking a matcher for the nearest occurrence in each
 * block. It ends with the first hit, with NotFound at the list's end, a scope's edge or a block
 * without bytes, or with Cancelled when poll says stop. RowChunk keeps the last row and chunk so
 * stepping between plain neighbours needs no listing lookup. Advance moves to the next row that is
 * a block, starting parallel inflation once enough blocks have been read going down, and Search
 * also takes runs of plain chunks directly after a miss.
 */
#include "tape/find/TapeSearch.h"

#include "tape/doc/OrdavisDoc.h"
#include "tape/doc/ParallelInflate.h"
#include "tape/report/BlockListing.h"

CTapeSearch::CTapeSearch(COrdavisDoc& doc, const CBlockListing& listing)
    : m_doc(doc), m_listing(listing), m_reader(doc)
{
}

CTapeSearch::~CTapeSearch() = default;

std::int32_t CTapeSearch::RowChunk(std::int32_t row)
{
    // Example: last row 41 at chunk 97; row 42 is chunk 98 when both chunks are plain, otherwise
    // the listing is asked.
    const std::int32_t step = row - m_nLastRow;
    // Two plain blocks in neighbouring chunks are neighbouring rows.
    std::int32_t chunk = m_nLastChunk + step;
    if ((step != 1 && step != -1) || !m_reader.IsPlain(m_nLastChunk) || !m_reader.IsPlain(chunk))
        chunk = m_listing.RowChunk(row);
    m_nLastRow = row;
    m_nLastChunk = chunk;
    return chunk;
}

bool CTapeSearch::Advance(std::int32_t& row, bool down, EFindScope scope, CBlockBytes& bytes)
{
    // A block search never leaves its starting block.
    if (scope == EFindScope::Block)
        return false;
    const std::int32_t rows = m_listing.RowCount();
    for (;;) {
        row += down ? 1 : -1;
        if (row < 0 || row >= rows)
            return false;
        const std::int32_t chunk = RowChunk(row);
        if (m_reader.IsBlock(chunk)) {
            // Inflation ahead starts at most once per walk, and only going down, after
            // kBlocksBeforeInflatingAhead blocks.
            if (down && !m_pAhead && ++m_nBlocksRead == kBlocksBeforeInflatingAhead)
                m_pAhead = CParallelInflate::Start(m_doc, CParallelInflate::EKeep::Bytes, chunk, m_doc.GetChunkCount());
            bytes = m_reader.Read(chunk, down);
            // A block that gives no bytes ends the walk as not found.
            return bytes.length > 0;
        }
        // A file search does not cross a tapemark.
        if (scope == EFindScope::File && m_reader.IsTapeMark(chunk))
            return false;
    }
}

ESearchEnd CTapeSearch::Search(const CBlockMatcher& matcher, std::int32_t row, std::int64_t pos, bool down,
                               EFindScope scope, CSearchHit& hit, const CSearchPoll& poll)
{
    // The threads inflating ahead stop when this walk ends, however it ends.
    struct CAheadEnds {
        CTapeSearch& search;
        ~CAheadEnds()
        {
            search.m_pAhead.reset();
            search.m_nBlocksRead = 0;
        }
    } aheadEnds{*this};
    CBlockBytes bytes;
    const std::int32_t chunk = RowChunk(row);
    if (m_reader.IsBlock(chunk))
        bytes = m_reader.Read(chunk, down);
    // A start row that is not a block or has no bytes moves on, and the next block is searched
    // whole: from 0 going down, from its length going up.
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
        // Only going down, and only while m_nLastRow is this row, so the chunk after m_nLastChunk
        // is surely the next row; the limit keeps row within the list.
        if (down && scope != EFindScope::Block && m_nLastRow == row) {
            // Plain blocks in the chunks that follow are the rows that
            // follow: taken one after the other without looking anything up.
            const std::int32_t run = m_reader.PlainRun(m_nLastChunk + 1, m_listing.RowCount() - 1 - row);
            const std::int32_t first = m_nLastChunk + 1;
            for (std::int32_t k = 0; k < run; ++k) {
                const CBlockBytes next = m_reader.ReadPlain(first + k, true);
                // ReadPlain gives nothing where the image is short; Advance then reads that chunk
                // through Read, which falls back to the document.
                if (next.data == nullptr)
                    break;  // the image is short here: the ordinary walk tells what there is
                // Row and the last row and chunk move together, so RowChunk's step still holds
                // when Advance goes on.
                ++row;
                m_nLastRow = row;
                m_nLastChunk = first + k;
                const std::int64_t found = matcher.Find(next.data, next.length, 0, true);
                if (found >= 0) {
                    hit = {row, found, matcher.Length()};
                    return ESearchEnd::Found;
                }
                // One counter serves both loops, so poll is called every kPollRows blocks however
                // they are reached.
                if (--untilPoll == 0) {
                    untilPoll = kPollRows;
                    if (poll && !poll(row))
                        return ESearchEnd::Cancelled;
                }
            }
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
