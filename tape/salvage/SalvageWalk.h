#pragma once
// The salvage's walk over a damaged image: it follows the chain of headers as
// the scan does, and where the chain breaks it looks for the first offset
// after the break where a run of headers starts that agree with each other,
// skips the bytes between and goes on. It hands on, in tape order, every
// block and tapemark it can prove and every gap it skipped.
//
// What proves a block: its headers are valid, follow each other in order,
// and the header after its last chunk is valid and follows it too (or the
// file ends there). The last block before a break has no such header; it is
// kept only where the run found after the break says where the chunk after
// it began, and that is where the block ends. So a block is never made up:
// one whose bytes the damage may have touched is left out and counted lost.
//
// Where a run starts: a valid header whose data fits the file, followed by
// headers whose previous-length fields name the data length of the header
// before, in block order, three in a row (or fewer that end exactly at the
// end of the file). A SIMH record carries its length at both ends and proves
// itself; a run there is three records, with tapemarks between them allowed.
// A run starts with a block's chunk, never a tapemark: a field of zeros or
// of '0' characters would otherwise read as a row of tapemarks.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tape/format/TapeFormats.h"
#include "tape/salvage/ChainObject.h"

class CImageBytes;

// A block proven whole: its chunks, in order. Its stored bytes are read
// only when asked for (ReadSalvageBlock): a copier may take the chunks as
// they lie in the image.
struct CSalvageBlock {
    std::span<const CChainObject> chunks;
    std::uint64_t storedSize = 0;  // of all its chunks' data
    [[nodiscard]] std::int64_t Offset() const { return chunks.front().offset; }
};

// Reads the stored bytes of the block's chunks, joined, into out; false on a
// read error (bytes.Error()).
[[nodiscard]] bool ReadSalvageBlock(CImageBytes& bytes, const CSalvageBlock& block, std::vector<std::uint8_t>& out);

// Bytes the walk skipped, and what it saw lost with them.
struct CSalvageGap {
    std::int64_t offset = 0;  // of the first byte skipped
    std::int64_t bytes = 0;
    // Blocks and tapemarks whose headers the walk read and could not prove,
    // and chunks the damaged bytes held as far as the headers on either side
    // tell. The skipped bytes may have held more.
    std::uint64_t blocksLost = 0;
    std::uint64_t tapeMarksLost = 0;
    bool toEnd = false;  // no run starts after it: it runs to the end of the file
};

class CSalvageListener {
public:
    virtual ~CSalvageListener() = default;
    // Each gives false to stop the walk (a failure of its own, or Cancel).
    virtual bool Block(const CSalvageBlock& block) = 0;
    virtual bool TapeMark(const CChainObject& mark) = 0;
    virtual bool Gap(const CSalvageGap& gap) = 0;
    // Where the walk is, now and then.
    virtual bool At(std::int64_t offset) = 0;
};

enum class ESalvageEnd {
    Done,
    Stopped,       // the listener said stop
    ReadError,     // bytes.Error() says why
    BlockTooLong,  // a block's chunks hold more than maxBlock bytes; *where is its offset
};

// Walks the image bytes holds, of the given header class. maxBlock: the most
// stored bytes one block may have.
[[nodiscard]] ESalvageEnd SalvageWalk(CImageBytes& bytes, EHeaderClass headerClass, std::size_t maxBlock,
                                      CSalvageListener& listener, std::int64_t* where = nullptr);

// The format of an image to salvage: the one the image's first bytes say,
// as opening it would; where they say none (its first header is damaged),
// the format whose first run of agreeing headers starts soonest (on a tie,
// the one listed first in kTapeFormats). nullptr where no format has such a
// run, or on a read error (bytes.Failed()).
[[nodiscard]] const CTapeFormat* RecogniseForSalvage(platform::File& file, CImageBytes& bytes);

// The first offset from `from` on where a run of agreeing headers starts, or
// bytes.Size() where none does.
[[nodiscard]] std::int64_t FindChainRun(CImageBytes& bytes, EHeaderClass headerClass, std::int64_t from,
                                        CSalvageListener* listener = nullptr);
