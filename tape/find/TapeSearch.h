#pragma once
// The walk of Find through the blocks of the block list: the block of the
// starting row from a position, then block after block in the search
// direction within the scope (the one block, the current file up to its
// tapemark, or the whole tape), until a matcher finds an occurrence. A block
// that gives no bytes at all ends the walk. Shared by the window's Find
// commands and the headless --find.

#include <cstdint>
#include <functional>
#include <memory>

#include "tape/find/BlockMatcher.h"
#include "tape/find/SearchBlockReader.h"

class CBlockListing;
class COrdavisDoc;
class CParallelInflate;

enum class EFindScope : int { Block = 0, File = 1, Tape = 2 };

enum class ESearchEnd { Found, NotFound, Cancelled };

struct CSearchHit {
    std::int32_t row = -1;
    std::int64_t offset = -1;  // in the block's bytes
    std::uint64_t length = 0;
};

// Called every kPollRows blocks with the row reached; false cancels the walk.
using CSearchPoll = std::function<bool(std::int32_t row)>;

class CTapeSearch {
public:
    static constexpr std::int32_t kPollRows = 4096;
    // Blocks a downward walk reads before it inflates ahead on every core:
    // a match close by then costs no threads.
    static constexpr std::int32_t kBlocksBeforeInflatingAhead = 64;

    CTapeSearch(COrdavisDoc& doc, const CBlockListing& listing);
    ~CTapeSearch();
    CTapeSearch(const CTapeSearch&) = delete;
    CTapeSearch& operator=(const CTapeSearch&) = delete;

    // Searches from pos in the block of row (a row without bytes, such as a
    // tapemark, goes straight on to the next block in scope); hit is set
    // when something was found.
    [[nodiscard]] ESearchEnd Search(const CBlockMatcher& matcher, std::int32_t row, std::int64_t pos, bool down,
                                    EFindScope scope, CSearchHit& hit, const CSearchPoll& poll = {});

private:
    // The next block row in scope and its bytes; false when there is none or
    // its block gives no bytes.
    [[nodiscard]] bool Advance(std::int32_t& row, bool down, EFindScope scope, CBlockBytes& bytes);
    // The chunk of row; a row next to the last one asked for whose chunk is
    // a plain block next to that one's is answered without a lookup.
    [[nodiscard]] std::int32_t RowChunk(std::int32_t row);

    COrdavisDoc& m_doc;
    const CBlockListing& m_listing;
    CSearchBlockReader m_reader;
    // Inflating ahead for the walk under way; it ends with the walk.
    std::unique_ptr<CParallelInflate> m_pAhead;
    std::int32_t m_nBlocksRead = 0;
    std::int32_t m_nLastRow = -2;
    std::int32_t m_nLastChunk = -2;
};
