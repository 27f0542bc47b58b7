/*
 * Reads one header at any offset through CImageBytes and turns it into a CChainObject for the
 * salvage. AWSTAPE and FakeTape chunk headers go through ChunkAt and SIMH records through
 * SimhObjectAt, which also checks a record's trailing length word. FollowsInOrder and LinksTo then
 * judge whether two such objects can stand next to each other in a chain.
 */
#include "tape/salvage/ChainObject.h"

#include "tape/format/AWS.h"
#include "tape/format/FKT.h"
#include "tape/format/SIMH.h"
#include "tape/salvage/ImageBytes.h"

namespace {

// Called only after ckInvalid has been rejected, so any kind besides the three block pieces and
// the tapemark is a whole block.
EPiece PieceOfKind(int kind)
{
    switch (kind) {
    case ckBlockBegin: return EPiece::Begin;
    case ckBlockMiddle: return EPiece::Middle;
    case ckBlockEnd: return EPiece::End;
    case ckTapeMark: return EPiece::TapeMark;
    default: return EPiece::Whole;
    }
}

std::optional<CChainObject> ChunkAt(CImageBytes& bytes, EHeaderClass headerClass, std::int64_t offset, bool aside)
{
    const std::size_t hdrSize = TapeFormatOf(headerClass).hdrSize;
    const std::uint8_t* raw = aside ? bytes.PeekAside(offset, hdrSize) : bytes.Peek(offset, hdrSize);
    if (raw == nullptr)
        return std::nullopt;
    CChainObject object;
    int kind = ckInvalid;
    // The FakeTape header has no flag bytes, so flags1 and flags2 stay 0 for it.
    if (headerClass == EHeaderClass::FakeTape) {
        const CFKTChunkHdr hdr(raw);
        kind = hdr.ChunkKind();
        object.dataLen = hdr.CurLen();
        object.prevLen = hdr.PrevLen();
    } else {
        kind = CAWSChunkHdr::KindOf(raw);
        object.dataLen = AwsCurLen(raw);
        object.prevLen = AwsPrevLen(raw);
        object.flags1 = raw[4];
        object.flags2 = raw[5];
    }
    if (kind == ckInvalid)
        return std::nullopt;
    object.piece = PieceOfKind(kind);
    object.offset = offset;
    object.dataOffset = offset + static_cast<std::int64_t>(hdrSize);
    // A header whose data runs past the file is still returned, marked cut: offset 100, hdrSize 6
    // and dataLen 50 give end 156, which is cut when the file holds 150 bytes.
    object.end = object.dataOffset + object.dataLen;
    object.cut = object.end > bytes.Size();
    return object;
}

std::optional<CChainObject> SimhObjectAt(CImageBytes& bytes, std::int64_t offset, bool aside)
{
    const std::uint8_t* raw = aside ? bytes.PeekAside(offset, simh::kWordSize) : bytes.Peek(offset, simh::kWordSize);
    if (raw == nullptr)
        return std::nullopt;
    const std::uint32_t word = simh::Word(raw);
    CChainObject object;
    object.offset = offset;
    object.dataOffset = offset + simh::kWordSize;
    // Tapemarks, end-of-medium words and markers end here, one word long with dataLen 0.
    object.end = object.dataOffset;
    switch (simh::Classify(word)) {
    case simh::EWord::Invalid: return std::nullopt;
    case simh::EWord::TapeMark: object.piece = EPiece::TapeMark; return object;
    case simh::EWord::EndOfMedium: object.piece = EPiece::EndOfMedium; return object;
    case simh::EWord::Marker: object.piece = EPiece::Filler; return object;
    // A private record keeps its length and trailer check like a record, but it carries no tape
    // data.
    case simh::EWord::PrivateRecord: object.piece = EPiece::Filler; break;
    case simh::EWord::Record:
    case simh::EWord::BadRecord: object.piece = EPiece::Whole; break;
    }
    object.dataLen = simh::RecordLength(word);
    const std::int64_t trailer = object.dataOffset + static_cast<std::int64_t>(simh::PaddedLength(object.dataLen));
    object.end = trailer + simh::kWordSize;
    // A cut record's trailer lies past the file, so it is not compared.
    if (object.end > bytes.Size()) {
        object.cut = true;
        return object;
    }
    // The trailing copy is far from the window as often as not: read aside.
    const std::uint8_t* copy = bytes.PeekAside(trailer, simh::kWordSize);
    // A trailing word that differs from the leading one means no record starts here.
    if (copy == nullptr || simh::Word(copy) != word)
        return std::nullopt;
    return object;
}

}  // namespace

std::optional<CChainObject> ChainObjectAt(CImageBytes& bytes, EHeaderClass headerClass, std::int64_t offset,
                                          bool aside)
{
    if (headerClass == EHeaderClass::Simh)
        return SimhObjectAt(bytes, offset, aside);
    return ChunkAt(bytes, headerClass, offset, aside);
}

bool FollowsInOrder(const CChainObject& prev, const CChainObject& next)
{
    // Example: prev Begin and next Middle give true == true, so they follow; prev End and next
    // Middle give false != true; prev Whole and next TapeMark give false == false.
    const bool inBlock = prev.piece == EPiece::Begin || prev.piece == EPiece::Middle;
    const bool continues = next.piece == EPiece::Middle || next.piece == EPiece::End;
    return inBlock == continues;
}

bool LinksTo(const CChainObject& prev, const CChainObject& next)
{
    if (!FollowsInOrder(prev, next))
        return false;
    return !next.prevLen.has_value() || *next.prevLen == prev.dataLen;
}
