/*
 * Checks CChunkInfo, an index entry that pairs a chunk's image offset and file number with a
 * header object it owns; the last constructor argument picks the FakeTape or AWS header class.
 * Copy and assignment build a new header of the same class, growing a vector moves the existing
 * headers, and SetChunk replaces both the class and the position.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tape/format/AWS.h"
#include "tape/format/ChunkInfo.h"
#include "tape/format/FKT.h"

namespace {

// The hex text gives a current length of 10; the literal's closing NUL is a 13th byte past the
// 12-byte header.
const std::uint8_t kFkt[] = "0000000A000A";
const std::uint8_t kAws[] = {0x50, 0x00, 0x00, 0x00, 0xA0, 0x00};

TEST(ChunkInfo, DefaultHasNoHeader)
{
    CChunkInfo info;
    EXPECT_EQ(info.m_nOffset, 0);
    EXPECT_EQ(info.m_nFile, 0);
    EXPECT_EQ(info.m_pHdr, nullptr);
    EXPECT_EQ(info.ChunkKind(), ckInvalid);
}

TEST(ChunkInfo, CopyIsDeepAndKeepsTheClass)
{
    // An offset above 32 bits shows that it is kept in full.
    auto source = std::make_unique<CChunkInfo>(0x123456789LL, kFkt, 7, true);
    CChunkInfo copy(*source);
    ASSERT_NE(copy.m_pHdr, nullptr);
    EXPECT_NE(copy.m_pHdr.get(), source->m_pHdr.get());
    EXPECT_TRUE(copy.m_pHdr->IsFakeTape());
    EXPECT_EQ(copy.m_nOffset, 0x123456789LL);
    EXPECT_EQ(copy.m_nFile, 7);

    CChunkInfo assigned(0, kAws, 0, false);
    assigned = copy;
    EXPECT_TRUE(assigned.m_pHdr->IsFakeTape());
    EXPECT_NE(assigned.m_pHdr.get(), copy.m_pHdr.get());

    const CChunkHdr* sourceHdr = source->m_pHdr.get();
    { CChunkInfo doomed(*source); }
    EXPECT_EQ(source->m_pHdr.get(), sourceHdr);
    EXPECT_EQ(source->m_pHdr->CurLen(), 10);
    source.reset();
    EXPECT_EQ(copy.m_pHdr->CurLen(), 10);  // the copy outlives its source
}

TEST(ChunkInfo, GrowingAnIndexMovesHeaders)
{
    std::vector<CChunkInfo> index;
    index.emplace_back(0, kAws, 0, false);
    const CChunkHdr* first = index[0].m_pHdr.get();
    for (int i = 1; i < 100; ++i)
        index.emplace_back(i * 86, kAws, 0, false);
    // The pointer stays the same only when growth moves entries, since a copy makes a new header.
    EXPECT_EQ(index[0].m_pHdr.get(), first);
}

TEST(ChunkInfo, SetChunkReplacesTheHeader)
{
    CChunkInfo info(0, kAws, 0, false);
    info.SetChunk(4096, kFkt, 3, true);
    EXPECT_EQ(info.m_nOffset, 4096);
    EXPECT_EQ(info.m_nFile, 3);
    EXPECT_TRUE(info.m_pHdr->IsFakeTape());
    // EndOffset is the offset plus the header size plus the current length: 4096 + 12 + 10 here,
    // and 8 + 6 + 80 for the AWS header below.
    EXPECT_EQ(info.EndOffset(), 4096 + 12 + 10);
    info.SetChunk(8, kAws, 4, false);
    EXPECT_FALSE(info.m_pHdr->IsFakeTape());
    EXPECT_EQ(info.ChunkKind(), ckWholeBlock);
    EXPECT_EQ(info.EndOffset(), 8 + 6 + 80);
}

}  // namespace
