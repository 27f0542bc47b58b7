// Every header rule of both formats, one row per case.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tape/format/AWS.h"
#include "tape/format/FKT.h"

namespace {

// The outcome one AWS row must give. kind is an int so it compares directly with ChunkKind() and
// the ck constants. The table sets the four compression answers even for rows whose kind is
// invalid, as "tapemark with flags2" shows.
struct Expect {
    int kind;
    unsigned cur;
    unsigned prev;
    bool compressed, het, zlib, bzip2;
};

struct AwsCase {
    const char* name;
    // The six raw header bytes as they lie in the image. Lengths are little-endian, so {0x50,
    // 0x00} reads as 80 and {0xFF, 0xFF} as 65535.
    std::uint8_t bytes[6];
    Expect expect;
};

// An invalid kind does not zero the lengths: "tapemark with data" still reports cur 1 and prev 80.
const AwsCase kAwsCases[] = {
    // name                       cur lo/hi prev lo/hi f1   f2      kind           cur  prev  comp   het    zlib   bzip2
    {"whole block", {0x50, 0x00, 0x20, 0x00, 0xA0, 0x00}, {ckWholeBlock, 80, 32, false, false, false, false}},
    {"tapemark", {0x00, 0x00, 0x50, 0x00, 0x40, 0x00}, {ckTapeMark, 0, 80, false, false, false, false}},
    {"tapemark with flags2", {0x00, 0x00, 0x50, 0x00, 0x40, 0x80}, {ckInvalid, 0, 80, true, false, true, false}},
    {"tapemark with data", {0x01, 0x00, 0x50, 0x00, 0x40, 0x00}, {ckInvalid, 1, 80, false, false, false, false}},
    {"tapemark with spare bit", {0x00, 0x00, 0x00, 0x00, 0x50, 0x00}, {ckInvalid, 0, 0, false, false, false, false}},
    {"begin without data", {0x00, 0x00, 0x00, 0x00, 0x80, 0x00}, {ckInvalid, 0, 0, false, false, false, false}},
    {"begin with spare bit", {0x0A, 0x00, 0x00, 0x00, 0x90, 0x00}, {ckBlockBegin, 10, 0, false, false, false, false}},
    {"middle with spare bit", {0x0A, 0x00, 0x00, 0x00, 0x10, 0x00}, {ckBlockMiddle, 10, 0, false, false, false, false}},
    {"end with spare bit", {0x0A, 0x00, 0x00, 0x00, 0x30, 0x00}, {ckBlockEnd, 10, 0, false, false, false, false}},
    {"end", {0xFF, 0xFF, 0xFF, 0xFF, 0x20, 0x00}, {ckBlockEnd, 65535, 65535, false, false, false, false}},
    {"all zero", {0, 0, 0, 0, 0, 0}, {ckInvalid, 0, 0, false, false, false, false}},
    {"HET zlib", {0x10, 0x00, 0x00, 0x00, 0xA1, 0x00}, {ckWholeBlock, 16, 0, true, true, true, false}},
    {"HET bzip2", {0x10, 0x00, 0x00, 0x00, 0xA2, 0x00}, {ckWholeBlock, 16, 0, true, true, false, true}},
    {"HET both", {0x10, 0x00, 0x00, 0x00, 0xA3, 0x00}, {ckInvalid, 16, 0, true, true, true, true}},
    {"Bus-Tech zlib", {0x10, 0x00, 0x00, 0x00, 0xA0, 0x80}, {ckWholeBlock, 16, 0, true, false, true, false}},
    {"Bus-Tech hardware", {0x10, 0x00, 0x00, 0x00, 0xA0, 0x40}, {ckWholeBlock, 16, 0, true, false, false, false}},
    {"HET with Bus-Tech", {0x10, 0x00, 0x00, 0x00, 0xA1, 0x80}, {ckInvalid, 16, 0, true, true, true, false}},
    {"Bus-Tech both", {0x10, 0x00, 0x00, 0x00, 0xA0, 0xC0}, {ckInvalid, 16, 0, true, false, true, false}},
    {"flags2 low bits", {0x10, 0x00, 0x00, 0x00, 0xA0, 0x01}, {ckInvalid, 16, 0, false, false, false, false}},
    {"flags1 bit 0x04", {0x10, 0x00, 0x00, 0x00, 0xA4, 0x00}, {ckInvalid, 16, 0, false, false, false, false}},
    {"flags1 bit 0x08", {0x10, 0x00, 0x00, 0x00, 0xA8, 0x00}, {ckInvalid, 16, 0, false, false, false, false}},
    {"tapemark and begin", {0x00, 0x00, 0x00, 0x00, 0xC0, 0x00}, {ckInvalid, 0, 0, false, false, false, false}},
    {"begin and end tapemark", {0x00, 0x00, 0x00, 0x00, 0xE0, 0x00}, {ckInvalid, 0, 0, false, false, false, false}},
};

TEST(AwsChunkHdr, ClassifiesEveryRule)
{
    for (const auto& c : kAwsCases) {
        SCOPED_TRACE(c.name);
        CAWSChunkHdr hdr(c.bytes);
        const int kind = c.expect.kind;
        EXPECT_EQ(hdr.ChunkKind(), kind);
        EXPECT_EQ(hdr.CurLen(), c.expect.cur);
        EXPECT_EQ(hdr.PrevLen(), c.expect.prev);
        // An AWS header has no check field, so XorLen is 0 on every row. Flags1 and Flags2 hand
        // back bytes 4 and 5 unchanged, whether the header is valid or not.
        EXPECT_EQ(hdr.XorLen(), 0u);
        EXPECT_EQ(hdr.Flags1(), c.bytes[4]);
        EXPECT_EQ(hdr.Flags2(), c.bytes[5]);
        // Each kind predicate must agree with ChunkKind. A valid row therefore has exactly one of
        // the five true, and an invalid row has none.
        EXPECT_EQ(hdr.IsValid(), kind != ckInvalid);
        EXPECT_EQ(hdr.IsBlockBegin(), kind == ckBlockBegin);
        EXPECT_EQ(hdr.IsBlockMiddle(), kind == ckBlockMiddle);
        EXPECT_EQ(hdr.IsBlockEnd(), kind == ckBlockEnd);
        EXPECT_EQ(hdr.IsWholeBlock(), kind == ckWholeBlock);
        EXPECT_EQ(hdr.IsTapeMark(), kind == ckTapeMark);
        EXPECT_EQ(hdr.IsCompressed(), c.expect.compressed);
        EXPECT_EQ(hdr.IsHetCompressed(), c.expect.het);
        EXPECT_EQ(hdr.IsZlib(), c.expect.zlib);
        EXPECT_EQ(hdr.IsBzip2(), c.expect.bzip2);
        EXPECT_FALSE(hdr.IsFakeTape());
        EXPECT_EQ(hdr.HdrSize(), 6u);
        // The header keeps the exact bytes it was built from.
        EXPECT_EQ(std::memcmp(hdr.HdrBytes(), c.bytes, 6), 0);
    }
}

TEST(AwsChunkHdr, BuildAndDefault)
{
    // A default header is six zero bytes.
    CAWSChunkHdr hdr;
    EXPECT_EQ(std::vector<std::uint8_t>(hdr.HdrBytes(), hdr.HdrBytes() + 6), std::vector<std::uint8_t>(6, 0));
    // BuildHdr takes the current length, the previous length and the two flag bytes, and writes
    // each length low byte first: 0x1234 becomes 0x34, 0x12.
    hdr.BuildHdr(0x1234, 0x00FF, 0xA0, 0);
    const std::vector<std::uint8_t> expected{0x34, 0x12, 0xFF, 0x00, 0xA0, 0x00};
    EXPECT_EQ(std::vector<std::uint8_t>(hdr.HdrBytes(), hdr.HdrBytes() + 6), expected);
}

struct FktCase {
    // text is the 12 header characters: the previous length, the current length and their XOR,
    // four hex digits each. For example, "000A0000000A" gives prev 10 and cur 0.
    const char* text;
    int kind;
    unsigned cur, prev, xorLen;
    bool tapeMark;
};

// A field with any character that is not a hex digit reads as 0 and makes the header invalid, so
// "00G0" gives prev 0. The XOR field must also match: "0000000A000B" fails because 10 xor 0 is 10,
// not 11. IsTapeMark follows only a current length of 0, so "000A00000000" is invalid yet still a
// tapemark.
const FktCase kFktCases[] = {
    {"0000000A000A", ckWholeBlock, 10, 0, 10, false},
    {"000A0000000A", ckTapeMark, 0, 10, 10, true},
    {"0000000A000B", ckInvalid, 10, 0, 11, false},
    {"00G0000A000A", ckInvalid, 10, 0, 10, false},
    {"000A00000000", ckInvalid, 0, 10, 0, true},
    {"000000000000", ckTapeMark, 0, 0, 0, true},
    {"FFFFFFFF0000", ckWholeBlock, 0xFFFF, 0xFFFF, 0, false},
    {"0000000a000a", ckWholeBlock, 10, 0, 10, false},   // lower-case digits are hex digits too
    {"0000 00A000A", ckInvalid, 0, 0, 10, false},        // a blank inside a field
    {"0000\0""00A000A", ckInvalid, 0, 0, 10, false},     // a NUL must not end the field early
    {"00000050+050", ckInvalid, 0x50, 0, 0, false},
};

TEST(FktChunkHdr, ClassifiesEveryRule)
{
    for (const auto& c : kFktCases) {
        // The trace is cut by length, not at a NUL, so the NUL row shows in full.
        SCOPED_TRACE(std::string(c.text, 12));
        CFKTChunkHdr hdr(reinterpret_cast<const std::uint8_t*>(c.text));
        EXPECT_EQ(hdr.ChunkKind(), c.kind);
        EXPECT_EQ(hdr.IsValid(), c.kind != ckInvalid);
        EXPECT_EQ(hdr.CurLen(), c.cur);
        EXPECT_EQ(hdr.PrevLen(), c.prev);
        EXPECT_EQ(hdr.XorLen(), c.xorLen);
        EXPECT_EQ(hdr.IsTapeMark(), c.tapeMark);
        // The block predicates answer for the format, whatever the header holds.
        EXPECT_TRUE(hdr.IsBlockBegin());
        EXPECT_FALSE(hdr.IsBlockMiddle());
        EXPECT_TRUE(hdr.IsBlockEnd());
        EXPECT_TRUE(hdr.IsWholeBlock());
        EXPECT_FALSE(hdr.IsCompressed() || hdr.IsHetCompressed() || hdr.IsZlib() || hdr.IsBzip2());
        // A FakeTape header has no flag bytes, so both read as 0.
        EXPECT_EQ(hdr.Flags1(), 0);
        EXPECT_EQ(hdr.Flags2(), 0);
        EXPECT_TRUE(hdr.IsFakeTape());
        EXPECT_EQ(hdr.HdrSize(), 12u);
    }
}

TEST(FktChunkHdr, BuildAndDefault)
{
    CFKTChunkHdr hdr;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(hdr.HdrBytes()), 12), "000000000000");
    // Twelve zeros give prev 0, cur 0 and XOR 0, which is a valid tapemark, unlike the all-zero
    // AWS header.
    EXPECT_EQ(hdr.ChunkKind(), ckTapeMark);
    hdr.BuildHdr(0x50, 0x20, 0xA0, 0x80);  // the flags are no part of a FakeTape header
    // The flags passed in are dropped, and 0x20 xor 0x50 is 0x70, written as the third field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(hdr.HdrBytes()), 12), "002000500070");
    hdr.BuildHdr(0xABCD, 0xFFFF, 0, 0);
    // 0xFFFF xor 0xABCD is 0x5432, and the hex digits come out in upper case.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(hdr.HdrBytes()), 12), "FFFFABCD5432");
    EXPECT_EQ(hdr.ChunkKind(), ckWholeBlock);
    hdr.BuildHdr(0, 0, 0x40, 0);
    // Flag 0x40 with zero lengths still gives all zeros, so nothing of the flags reaches the text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(hdr.HdrBytes()), 12), "000000000000");
}

}  // namespace
