#pragma once
// What one header of an image says, read at any offset, for the salvage: the
// piece of a block or the tapemark it stands for, where its data lies, and
// the previous-length field that links it to the header before it. The same
// rules of each format as the scan's (tape/format/AWS.h, FKT.h, SIMH.h); a
// SIMH record is taken whole, its trailing length compared with its leading
// one.

#include <cstdint>
#include <optional>

#include "tape/format/TapeFormats.h"

class CImageBytes;

enum class EPiece : std::uint8_t {
    Whole,        // a whole block
    Begin,        // the first chunk of a block that goes on
    Middle,
    End,
    TapeMark,
    Filler,       // SIMH: a gap marker or a private record, no tape data
    EndOfMedium,  // SIMH: nothing after it is read
};

struct CChainObject {
    EPiece piece = EPiece::Whole;
    std::int64_t offset = 0;      // of its header
    std::int64_t dataOffset = 0;  // of its data
    std::uint32_t dataLen = 0;    // AWSTAPE and FakeTape: the chunk's; SIMH: the record's
    std::int64_t end = 0;         // where the next header is
    // The previous-length field, or nothing where the format has none (SIMH).
    std::optional<std::uint32_t> prevLen;
    std::uint8_t flags1 = 0;  // AWSTAPE's flag bytes: the block's compression
    std::uint8_t flags2 = 0;
    // The header is valid but its data runs past the end of the file: the
    // copy stopped there.
    bool cut = false;
};

// The object whose header is at offset, or nothing where no valid header is
// there (or a SIMH record's trailing length differs from its leading one).
// Reads through bytes, moving its window when aside is false.
[[nodiscard]] std::optional<CChainObject> ChainObjectAt(CImageBytes& bytes, EHeaderClass headerClass,
                                                        std::int64_t offset, bool aside = false);

// True when next may follow prev in a block's order: within a block only its
// next chunk, between blocks only a block's first chunk or a tapemark.
[[nodiscard]] bool FollowsInOrder(const CChainObject& prev, const CChainObject& next);

// True when next's previous-length field names prev's data length, as the
// headers of an unbroken chain do; for SIMH, whose records carry their
// length at both ends instead, whenever they follow in order.
[[nodiscard]] bool LinksTo(const CChainObject& prev, const CChainObject& next);

// A piece that carries tape data (a block's chunk) or a tapemark.
[[nodiscard]] constexpr bool IsTapeObject(EPiece piece)
{
    return piece != EPiece::Filler && piece != EPiece::EndOfMedium;
}
[[nodiscard]] constexpr bool EndsBlock(EPiece piece) { return piece == EPiece::Whole || piece == EPiece::End; }
[[nodiscard]] constexpr bool StartsBlock(EPiece piece) { return piece == EPiece::Whole || piece == EPiece::Begin; }
