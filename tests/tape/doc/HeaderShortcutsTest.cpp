// Every AWSTAPE header shape, the two flag bytes in all their combinations
// with and without data, through the full kind rules (CAWSChunkHdr::KindOf)
// and through each shortcut that the loops over every chunk take instead:
// the scan's and the listing's quick kind, the fixer's remembered kind, and
// the chunk index's fast append, its plain-whole-block runs, its runs of
// like flags and its tapemark search.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fixer/KindMemo.h"
#include "tape/doc/ChunkIndex.h"
#include "tape/format/AWS.h"

namespace {

using Header = std::array<std::uint8_t, CAWSChunkHdr::kSize>;

// No data, and data announced by each length byte alone: whether a header
// has data reads both.
constexpr std::uint16_t kLengths[] = {0, 0x0001, 0x0100};

// Every shape once. With lengthFastest the key a kind is remembered by
// changes at every header; without, runs of one flag pair are rarer.
std::vector<Header> EveryShape(bool lengthFastest)
{
    std::vector<Header> shapes;
    const auto add = [&](unsigned flags, std::uint16_t len) {
        Header h{};
        AwsPutHeader(h.data(), len, 0, static_cast<std::uint8_t>(flags & 0xFF), static_cast<std::uint8_t>(flags >> 8));
        shapes.push_back(h);
    };
    if (lengthFastest) {
        for (unsigned flags = 0; flags < 0x10000; ++flags)
            for (std::uint16_t len : kLengths)
                add(flags, len);
    } else {
        for (std::uint16_t len : kLengths)
            for (unsigned flags = 0; flags < 0x10000; ++flags)
                add(flags, len);
    }
    return shapes;
}

std::string Describe(const Header& h)
{
    char text[48];
    std::snprintf(text, sizeof text, "length %u flags %02X %02X", AwsCurLen(h.data()), h[4], h[5]);
    return text;
}

bool FlagsPack(std::uint8_t f1, std::uint8_t f2)
{
    return AwsUnpackFlags1(AwsPackFlags(f1, f2)) == f1 && AwsUnpackFlags2(AwsPackFlags(f1, f2)) == f2;
}

// One chain of every shape, each with the previous length the chain
// predicts, so that only the flags decide between the index's fast append
// and its slow one; then every entry read back.
void CheckChunkIndex(const std::vector<Header>& shapes)
{
    CChunkIndex index(false);
    std::vector<Header> appended;
    std::vector<std::int64_t> offsets;
    std::vector<std::int32_t> files;
    std::int64_t offset = 0;
    std::int32_t file = 0;
    std::uint16_t prev = 0;
    for (Header h : shapes) {
        const std::uint16_t len = AwsCurLen(h.data());
        AwsPutHeader(h.data(), len, prev, h[4], h[5]);
        ASSERT_TRUE(index.Append(offset, h.data(), file));
        appended.push_back(h);
        offsets.push_back(offset);
        files.push_back(file);
        offset += static_cast<std::int64_t>(CAWSChunkHdr::kSize) + len;
        if (CAWSChunkHdr::KindOf(h.data()) == ckTapeMark)
            ++file;
        prev = len;
    }
    ASSERT_EQ(index.Count(), static_cast<std::int32_t>(shapes.size()));

    for (std::int32_t i = 0; i < index.Count(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        const Header& want = appended[at];
        const CChunkEntry got = index.Get(i);
        ASSERT_EQ(got.m_nOffset, offsets[at]) << Describe(want);
        ASSERT_EQ(got.m_nFile, files[at]) << Describe(want);
        ASSERT_EQ(std::memcmp(got.m_raw.data(), want.data(), want.size()), 0) << Describe(want);
        ASSERT_EQ(index.CurLen(i), AwsCurLen(want.data())) << Describe(want);

        const bool tapeMark = CAWSChunkHdr::KindOf(want.data()) == ckTapeMark;
        ASSERT_EQ(index.NextTapeMarkFrom(i, i + 1), tapeMark ? i : i + 1) << Describe(want);
        const bool inSideList = index.NextExceptionFrom(i) == i;
        ASSERT_EQ(inSideList, !FlagsPack(want[4], want[5])) << Describe(want);
        if (inSideList)
            continue;
        if (i + 1 < index.Count()) {
            // A header whose flags equal the one before it continues its run.
            const Header& after = appended[at + 1];
            const bool same = index.NextExceptionFrom(i + 1) != i + 1 && after[4] == want[4] && after[5] == want[5];
            ASSERT_EQ(index.SameFlagsRunEnd(i, i + 2), same ? i + 2 : i + 1) << Describe(want);
        }
        const bool plain = AwsIsPlainWholeBlock(want.data());
        ASSERT_EQ(index.IsPlainWholeBlock(i), plain) << Describe(want);
        ASSERT_EQ(index.PlainWholeBlockRunEnd(i, i + 1), plain ? i + 1 : i) << Describe(want);
    }
}

TEST(HeaderShortcuts, AgreeWithTheKindRulesForEveryFlagCombination)
{
    for (const bool lengthFastest : {true, false}) {
        CKindMemo<CAWSChunkHdr> memo;
        for (const Header& h : EveryShape(lengthFastest)) {
            const std::uint8_t* raw = h.data();
            const std::uint8_t f1 = h[4];
            const std::uint8_t f2 = h[5];
            const CAWSChunkHdr hdr(raw);
            const int kind = CAWSChunkHdr::KindOf(raw);
            const bool plain = kind == ckWholeBlock && !hdr.IsCompressed() && (f1 & FLAGS1_SPARE) == 0;
            const bool packs = FlagsPack(f1, f2);

            ASSERT_EQ(CAWSChunkHdr::QuickKindOf(raw), kind) << Describe(h);
            ASSERT_EQ(memo.KindOf(raw), kind) << Describe(h);
            ASSERT_EQ(memo.KindOf(raw), kind) << Describe(h) << " (remembered)";
            ASSERT_EQ(AwsIsPlainWholeBlock(raw), plain) << Describe(h);
            ASSERT_EQ(AwsIsTapeMark(raw), kind == ckTapeMark) << Describe(h);
            // Every valid header's flags pack; the index's fast append takes
            // every valid data chunk and no tapemark.
            if (kind != ckInvalid)
                ASSERT_TRUE(packs) << Describe(h);
            ASSERT_EQ(AwsHasDataFlagsOnly(f1, f2), packs && (f1 & FLAGS1_TAPEMARK) == 0) << Describe(h);
            if (kind != ckInvalid && kind != ckTapeMark)
                ASSERT_TRUE(AwsHasDataFlagsOnly(f1, f2)) << Describe(h);
        }
    }
    CheckChunkIndex(EveryShape(true));
}

}  // namespace
