#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include <unistd.h>

#include "tape/doc/ChunkIndex.h"
#include "tape/format/AWS.h"
#include "tape/format/FKT.h"

namespace {

// The resident memory of the process, in bytes.
std::size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Appends the same entries to the index and to a plain list.
struct Model {
    explicit Model(bool fake) : index(fake) {}

    void Add(std::int64_t offset, const std::uint8_t* raw, std::int32_t file)
    {
        ASSERT_TRUE(index.Append(offset, raw, file));
        CChunkEntry e;
        e.m_nOffset = offset;
        e.m_nFile = file;
        std::memcpy(e.m_raw.data(), raw, index.HdrSize());
        entries.push_back(e);
    }
    void Pop()
    {
        index.PopBack();
        entries.pop_back();
    }
    void Check(std::int32_t i) const
    {
        const CChunkEntry got = index.Get(i);
        const CChunkEntry& want = entries[static_cast<std::size_t>(i)];
        ASSERT_EQ(got.m_nOffset, want.m_nOffset) << "chunk " << i;
        ASSERT_EQ(got.m_nFile, want.m_nFile) << "chunk " << i;
        ASSERT_EQ(0, std::memcmp(got.m_raw.data(), want.m_raw.data(), index.HdrSize())) << "chunk " << i;
    }

    CChunkIndex index;
    std::vector<CChunkEntry> entries;
};

// A chain of AWSTAPE chunks, now and then one that breaks a chain rule.
void FillAws(Model& m, int count, std::mt19937& rng, int breakEvery)
{
    std::int64_t offset = 0;
    std::int32_t file = 0;
    std::uint16_t prev = 0;
    for (int i = 0; i < count; ++i) {
        CAWSChunkHdr h;
        const bool tapeMark = rng() % 7 == 0;
        const std::uint16_t len = tapeMark ? 0 : static_cast<std::uint16_t>(1 + rng() % 3000);
        static const std::uint8_t kFlags[] = {0xA0, 0x80, 0x00, 0x20, 0xA1, 0xA2, 0xB0, 0x90};
        std::uint8_t f1 = tapeMark ? 0x40 : kFlags[rng() % 8];
        std::uint8_t f2 = (!tapeMark && (f1 & 0x03) == 0 && rng() % 5 == 0) ? 0x80 : 0x00;
        std::uint16_t prevField = prev;
        if (breakEvery && i % breakEvery == breakEvery - 1) {
            switch (rng() % 4) {
            case 0: prevField = static_cast<std::uint16_t>(prev + 1); break;  // wrong previous length
            case 1: offset += 5; break;                                       // a gap
            case 2: file += 2; break;                                         // an odd file number
            default: f1 |= 0x04; break;                                       // bits the packing drops
            }
        }
        h.BuildHdr(len, prevField, f1, f2);
        m.Add(offset, h.HdrBytes(), file);
        offset += 6 + len;
        if (h.IsTapeMark())
            ++file;
        prev = len;
    }
}

}  // namespace

TEST(ChunkIndex, RegularChainNeedsNoSideList)
{
    std::mt19937 rng(1);
    Model m(false);
    FillAws(m, 5000, rng, 0);
    EXPECT_EQ(m.index.ExceptionCount(), 0u);
    for (std::int32_t i = 0; i < m.index.Count(); ++i)
        m.Check(i);
}

TEST(ChunkIndex, EveryAccessOrderGivesTheAppendedEntries)
{
    std::mt19937 rng(2);
    Model m(false);
    FillAws(m, 3000, rng, 3);
    EXPECT_GT(m.index.ExceptionCount(), 500u);
    for (std::int32_t i = 0; i < m.index.Count(); ++i)
        m.Check(i);
    for (std::int32_t i = m.index.Count() - 1; i >= 0; --i)
        m.Check(i);
    for (int n = 0; n < 5000; ++n)
        m.Check(static_cast<std::int32_t>(rng() % m.entries.size()));
}

TEST(ChunkIndex, FakeTapeHeadersKeepTheirBytes)
{
    Model m(true);
    const char* headers[] = {"000000500050", "005000000050", "000000100010",
                             "0010001A000A", "001a001C0006", "001C0000001C"};
    std::int64_t offset = 0;
    std::int32_t file = 0;
    for (const char* h : headers) {
        const auto* raw = reinterpret_cast<const std::uint8_t*>(h);
        m.Add(offset, raw, file);
        CFKTChunkHdr hdr(raw);
        ASSERT_TRUE(hdr.IsValid()) << h;
        offset += 12 + hdr.CurLen();
        if (hdr.IsTapeMark())
            ++file;
    }
    ASSERT_EQ(m.index.Count(), 6);
    EXPECT_EQ(m.index.ExceptionCount(), 1u);  // the lower-case one
    for (std::int32_t i = 0; i < m.index.Count(); ++i)
        m.Check(i);
    EXPECT_EQ(m.index.CurLen(4), 0x1C);
    EXPECT_EQ(m.index.Get(5).m_nFile, 1);  // a tapemark keeps the file it closes
}

TEST(ChunkIndex, PopBackAndAppendAgain)
{
    std::mt19937 rng(3);
    Model m(false);
    FillAws(m, 700, rng, 9);
    m.Check(650);
    for (int n = 0; n < 300; ++n)
        m.Pop();
    ASSERT_EQ(m.index.Count(), 400);
    for (std::int32_t i = 0; i < 400; ++i)
        m.Check(i);
    // The chain goes on from the new last entry.
    const CChunkEntry last = m.entries.back();
    CAWSChunkHdr lastHdr(last.m_raw.data());
    CAWSChunkHdr h;
    h.BuildHdr(80, lastHdr.CurLen(), 0xA0, 0);
    const std::size_t before = m.index.ExceptionCount();
    m.Add(last.m_nOffset + 6 + lastHdr.CurLen(), h.HdrBytes(), last.m_nFile + (lastHdr.IsTapeMark() ? 1 : 0));
    EXPECT_EQ(m.index.ExceptionCount(), before);
    for (std::int32_t i = 380; i < m.index.Count(); ++i)
        m.Check(i);
    while (!m.entries.empty())
        m.Pop();
    EXPECT_TRUE(m.index.Empty());
}

// What the index's mappings hold: the growth of the process's resident memory
// while the index fills. 4 Mi chunks fill both arrays to the end of their last
// page, huge or not, so that no half-used page tips the figure either way.
TEST(ChunkIndex, RegularChunksCostAboutThreeBytes)
{
    const int count = 1 << 22;
    const std::size_t before = ResidentBytes();
    CChunkIndex index(false);
    CAWSChunkHdr h;
    std::int64_t offset = 0;
    std::uint16_t prev = 0;
    for (int i = 0; i < count; ++i) {
        h.BuildHdr(80, prev, 0xA0, 0);
        ASSERT_TRUE(index.Append(offset, h.HdrBytes(), 0));
        offset += 86;
        prev = 80;
    }
    const std::size_t held = ResidentBytes() - before;
    const double perChunk = static_cast<double>(held) / count;
    RecordProperty("bytes_per_chunk", std::to_string(perChunk));
    EXPECT_LE(perChunk, 3.5);
    // The footprint the index reports is the one it holds.
    EXPECT_NEAR(static_cast<double>(index.MemoryBytes()), static_cast<double>(held), 1 << 20);
    EXPECT_EQ(index.Get(count - 1).m_nOffset, static_cast<std::int64_t>(count - 1) * 86);
}

// Chunks whose only odd field is the previous length stay in the packed
// arrays, with the length in a list of its own: an image of nothing else
// costs a few bytes a chunk, and every entry comes back byte for byte.
TEST(ChunkIndex, OddPreviousLengthsStayPacked)
{
    for (const bool fake : {false, true}) {
        SCOPED_TRACE(fake ? "FakeTape" : "AWSTAPE");
        Model m(fake);
        std::int64_t offset = 0;
        std::uint16_t prev = 0;
        const int count = 20000;
        std::vector<bool> odd;
        auto oddBefore = [&](int n) { return static_cast<std::size_t>(std::count(odd.begin(), odd.begin() + n, true)); };
        for (int i = 0; i < count; ++i) {
            const bool tapeMark = i % 500 == 499;
            const auto len = static_cast<std::uint16_t>(tapeMark ? 0 : 1 + i % 300);
            // Every other chunk's previous length is one too many; a
            // tapemark keeps the right one.
            odd.push_back(i % 2 == 1 && !tapeMark);
            const auto prevField = static_cast<std::uint16_t>(prev + (odd.back() ? 1 : 0));
            std::unique_ptr<CChunkHdr> h;
            if (fake)
                h = std::make_unique<CFKTChunkHdr>();
            else
                h = std::make_unique<CAWSChunkHdr>();
            h->BuildHdr(len, prevField, tapeMark ? 0x40 : 0xA0, 0);
            ASSERT_TRUE(h->IsValid());
            m.Add(offset, h->HdrBytes(), i / 500);
            offset += static_cast<std::int64_t>(m.index.HdrSize()) + len;
            prev = len;
        }
        EXPECT_EQ(m.index.ExceptionCount(), 0u);
        EXPECT_EQ(m.index.PrevLenCount(), oddBefore(count));
        EXPECT_GT(m.index.PrevLenCount(), 9000u);
        EXPECT_LE(static_cast<double>(m.index.MemoryBytes()) / count, 16.0);
        // The listing's fast paths see every chunk as packed.
        EXPECT_EQ(m.index.NextExceptionFrom(0), count);
        for (std::int32_t i = 0; i < count; ++i)
            m.Check(i);
        std::mt19937 rng(7);
        for (int n = 0; n < 3000; ++n)
            m.Check(static_cast<std::int32_t>(rng() % count));
        // Dropped from the end, the list shrinks with the index.
        for (int n = 0; n < 1001; ++n)
            m.Pop();
        EXPECT_EQ(m.index.PrevLenCount(), oddBefore(count - 1001));
        for (std::int32_t i = m.index.Count() - 300; i < m.index.Count(); ++i)
            m.Check(i);
    }
}
