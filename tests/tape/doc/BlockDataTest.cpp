/*
 * Checks what GetBlockData gives for a chunk that begins a block: the stored bytes as raw and the
 * decoded bytes as data, each a pointer and length, with null and zero where there is nothing.
 * Uncompressed blocks give only data, joined from all their chunks. Compressed blocks give both.
 * Chunks that are out of range, continue a block or are tapemarks give neither. When reading stops
 * early (a cut image, a broken chunk sequence, a block over the buffer limit), the call fails but
 * still gives the bytes gathered so far. Decompression failures either set HasErrors or are told
 * once through the message sink, depending on their cause.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tape/doc/OrdavisDoc.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/tape/doc/DocFixture.h"
#include "utility/Decompress.h"

using namespace tapebuild;
using docfix::DocTest;

namespace {

// What one GetBlockData call gave. rawSet and dataSet record whether each pointer came back
// non-null.
struct BlockRead {
    bool ok = false;
    std::vector<std::uint8_t> raw;
    std::vector<std::uint8_t> data;
    bool rawSet = false;
    bool dataSet = false;
};

BlockRead ReadBlock(COrdavisDoc& doc, std::int32_t chunk)
{
    // Seeded with non-null pointers and lengths of 99, so that only values GetBlockData writes
    // itself can read as null or zero.
    const std::uint8_t* raw = reinterpret_cast<const std::uint8_t*>(1);
    const std::uint8_t* data = reinterpret_cast<const std::uint8_t*>(1);
    std::uint32_t rawLen = 99;
    std::uint32_t dataLen = 99;
    BlockRead r;
    r.ok = doc.GetBlockData(chunk, raw, rawLen, data, dataLen);
    r.rawSet = raw != nullptr;
    r.dataSet = data != nullptr;
    // A null pointer must come with a zero length.
    if (raw)
        r.raw.assign(raw, raw + rawLen);
    else
        EXPECT_EQ(rawLen, 0u);
    if (data)
        r.data.assign(data, data + dataLen);
    else
        EXPECT_EQ(dataLen, 0u);
    return r;
}

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& v, std::size_t from, std::size_t count)
{
    return {v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

// The exact message expected when the document cannot decode a block's compression.
constexpr const char* kHardwareText = "ERROR: Non-Hercules or non-ZLIB compressed. Data decompression not possible.";

}  // namespace

TEST_F(DocTest, OutOfRangeAndNonBlockChunksGiveNothing)
{
    const Image img = Build(TapePlan().MaxChunk(100).Block(250).TapeMark());
    ASSERT_TRUE(Open(img));
    // MaxChunk(100) splits the 250-byte block into chunks 0–2 (100, 100 and 50 bytes), and the
    // tapemark is chunk 3. Chunks 1 and 2 continue the block, chunk 3 is a tapemark, and -1, 4 and
    // 1000 lie outside the four chunks.
    for (std::int32_t chunk : {-1, 1, 2, 3, 4, 1000}) {
        SCOPED_TRACE(chunk);
        const BlockRead r = ReadBlock(Doc(), chunk);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.rawSet);
        EXPECT_FALSE(r.dataSet);
    }
    EXPECT_FALSE(Doc().HasErrors());
}

TEST_F(DocTest, UncompressedBlocksReadCompletely)
{
    // The second block is 65535 + 65535 + 100 = 131,170 bytes, which the assertion below shows
    // takes three chunks.
    const Image img =
        Build(TapePlan().Block(80, Fill::Text).Block(65535 + 65535 + 100, Fill::Random).TapeMark());
    ASSERT_TRUE(Open(img));
    const BlockRead one = ReadBlock(Doc(), 0);
    EXPECT_TRUE(one.ok);
    // Uncompressed blocks have no separate stored form, so raw stays null.
    EXPECT_FALSE(one.rawSet);
    EXPECT_EQ(one.data, img.blocks[0].data);

    ASSERT_EQ(img.blocks[1].chunkCount, 3);
    const BlockRead three = ReadBlock(Doc(), 1);
    EXPECT_TRUE(three.ok);
    EXPECT_FALSE(three.rawSet);
    EXPECT_EQ(three.data.size(), 131170u);
    EXPECT_EQ(three.data, img.blocks[1].data);
    EXPECT_FALSE(Doc().HasErrors());
}

TEST_F(DocTest, FakeTapeBlocks)
{
    const Image img = Build(TapePlan(Format::Fkt).Block(80, Fill::Text).TapeMark().Block(65535, Fill::Random));
    ASSERT_TRUE(Open(img, "t.fkt"));
    EXPECT_EQ(ReadBlock(Doc(), 0).data, img.blocks[0].data);
    // Chunk 1 is the tapemark, so it reads as no block; chunk 2 holds the second block.
    EXPECT_FALSE(ReadBlock(Doc(), 1).ok);
    EXPECT_EQ(ReadBlock(Doc(), 2).data, img.blocks[1].data);
}

TEST_F(DocTest, ShortReadGivesTheBytesThereAre)
{
    Image img = Build(TapePlan().Block(80).Block(300, Fill::Random));
    // The cut leaves 120 of the block's 300 data bytes in the image.
    img.CutInsideData(1, 120);
    ASSERT_TRUE(Open(img));
    EXPECT_TRUE(Doc().HasErrors());  // the open saw the cut
    EXPECT_EQ(Doc().CutBlockChunk(), 1);
    EXPECT_EQ(Doc().CutBlockBytes(), 120);
    const BlockRead r = ReadBlock(Doc(), 1);
    EXPECT_FALSE(r.ok);
    // The bytes there are, as the stored bytes of a block that cannot be
    // read whole.
    EXPECT_TRUE(r.rawSet);
    EXPECT_EQ(r.raw, Slice(img.blocks[1].data, 0, 120));
    EXPECT_EQ(r.data, Slice(img.blocks[1].data, 0, 120));
}

TEST_F(DocTest, AssemblyGivesUpWithTheBytesReadSoFar)
{
    struct Case {
        const char* what;
        std::function<void(Image&)> damage;
        std::size_t bytesKept;
    };
    // Block 1 spans chunks 1 (100), 2 (100), 3 (50).
    const Case cases[] = {
        {"second chunk is a whole block", [](Image& i) { i.RebuildHeader(2, 100, 100, 0xA0, 0x00); }, 100},
        {"second chunk begins a block", [](Image& i) { i.RebuildHeader(2, 100, 100, 0x80, 0x00); }, 100},
        {"third chunk begins a block", [](Image& i) { i.RebuildHeader(3, 50, 100, 0x80, 0x00); }, 200},
        {"second chunk's compression differs", [](Image& i) { i.RebuildHeader(2, 100, 100, 0x00, 0x80); }, 100},
        {"index ends with the begin chunk", [](Image& i) { i.CutAt(i.chunks[2].offset); }, 100},
        {"index ends with a middle chunk", [](Image& i) { i.CutAt(i.chunks[3].offset); }, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 80-byte block takes chunk 0, so block 1 spans chunks 1–3.
        Image img = Build(TapePlan().MaxChunk(100).Block(80).Block(250, Fill::Random).Block(80));
        c.damage(img);
        ASSERT_TRUE(Open(img));
        const BlockRead r = ReadBlock(Doc(), 1);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.rawSet);
        EXPECT_EQ(r.data, Slice(img.blocks[1].data, 0, c.bytesKept));
    }
}

class SmallBufferTest : public DocTest {
protected:
    // The first setting is the maximum block size, here 1000 bytes.
    SmallBufferTest() : DocTest(COrdavisSettings{1000, 20924, 0}) {}
};

TEST_F(SmallBufferTest, BlocksOverTheLimitAreGivenUp)
{
    // At 400 bytes a chunk, 1000 splits as 400 + 400 + 200 and 1001 as 400 + 400 + 201. The
    // 3000-byte block is stored uncompressed in a single chunk, larger than the buffer.
    const Image img = Build(TapePlan().MaxChunk(400).Block(1000, Fill::Random).Block(1001, Fill::Random)
                                .Block(1200, Fill::Random).Block(3000, Fill::Random, {Compression::None, 3000}));
    ASSERT_TRUE(Open(img));
    EXPECT_EQ(Doc().GetMaxBlockSize(), 1000u);
    // 400 + 400 + 200 fits exactly.
    const BlockRead exact = ReadBlock(Doc(), img.blocks[0].firstChunk);
    EXPECT_TRUE(exact.ok);
    EXPECT_EQ(exact.data, img.blocks[0].data);
    // The third chunk would pass the limit by one byte.
    const BlockRead over = ReadBlock(Doc(), img.blocks[1].firstChunk);
    EXPECT_FALSE(over.ok);
    // The 201-byte third chunk is refused, so the first two chunks' 800 bytes come back.
    EXPECT_EQ(over.data, Slice(img.blocks[1].data, 0, 800));
    // A first chunk larger than the whole buffer is not read at all.
    const BlockRead huge = ReadBlock(Doc(), img.blocks[3].firstChunk);
    EXPECT_FALSE(huge.ok);
    // Even when no byte is read, the data pointer is set, with a length of zero.
    EXPECT_TRUE(huge.dataSet);
    EXPECT_TRUE(huge.data.empty());
    EXPECT_FALSE(Doc().HasErrors());
}

TEST_F(DocTest, CompressedBlocksAreDecompressed)
{
    for (Format format : {Format::HetZlib, Format::HetBzip2, Format::BtZlib}) {
        SCOPED_TRACE(FormatName(format));
        const Image img =
            Build(TapePlan(format).MaxChunk(500).Block(800, Fill::Text).Block(20000, Fill::Pattern).TapeMark());
        ASSERT_TRUE(Open(img, "c.het"));
        for (std::size_t b = 0; b < img.blocks.size(); ++b) {
            const BlockRead r = ReadBlock(Doc(), img.blocks[b].firstChunk);
            EXPECT_TRUE(r.ok);
            // raw is the compressed bytes exactly as stored, and data is what they inflate to.
            EXPECT_EQ(r.raw, img.blocks[b].stored);
            EXPECT_EQ(r.data, img.blocks[b].data);
        }
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_FALSE(Doc().HasErrors());
    }
}

TEST_F(DocTest, HardwareCompressionIsToldOncePerImage)
{
    const Image img = Build(TapePlan(Format::BtHw).Blocks(3, 200, Fill::Text).TapeMark());
    // The image is opened twice. The sink should grow by exactly one message per open, however
    // many blocks fail to decode.
    for (int open = 0; open < 2; ++open) {
        ASSERT_TRUE(Open(img));
        for (std::size_t b = 0; b < img.blocks.size(); ++b) {
            const BlockRead r = ReadBlock(Doc(), img.blocks[b].firstChunk);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.raw, img.blocks[b].stored);
            EXPECT_FALSE(r.dataSet);
        }
        ASSERT_EQ(sink.messages.size(), static_cast<std::size_t>(open + 1));
        EXPECT_EQ(sink.messages.back().icon, EMessageIcon::None);
        EXPECT_EQ(sink.messages.back().caption, kApplicationCaption);
        EXPECT_EQ(sink.messages.back().text, kHardwareText);
        EXPECT_FALSE(Doc().HasErrors());
    }
}

// Points the loader at a library that does not exist for one test.
class MissingLibraryTest : public DocTest {
protected:
    // The real library names are saved here and restored in TearDown. An ASSERT that fails inside
    // a test leaves before that test's own restore, and this keeps a missing name from reaching
    // later tests.
    void SetUp() override
    {
        m_zlib = ZlibLibraryName();
        m_bzip2 = Bzip2LibraryName();
    }
    void TearDown() override { RestoreNames(); }

    void RestoreNames()
    {
        SetZlibLibraryName(m_zlib);
        SetBzip2LibraryName(m_bzip2);
    }

private:
    std::string m_zlib;
    std::string m_bzip2;
};

TEST_F(MissingLibraryTest, BlocksNeedingAMissingLibraryNameIt)
{
    struct Case {
        Format format;
        bool zlibMissing;
    };
    for (const Case& c : {Case{Format::HetZlib, true}, Case{Format::BtZlib, true}, Case{Format::HetBzip2, false}}) {
        SCOPED_TRACE(FormatName(c.format));
        if (c.zlibMissing)
            SetZlibLibraryName("libz-missing-for-test.so.9");
        else
            SetBzip2LibraryName("libbz2-missing-for-test.so.9");
        // A sink of its own, so the message count covers only this case.
        docfix::RecordingSink localSink;
        COrdavisDoc doc({}, localSink, nullptr);
        const Image img = Build(TapePlan(c.format).Blocks(2, 300, Fill::Text).TapeMark());
        const std::string path = dir.Write("m.het", img);
        ASSERT_TRUE(doc.OnOpenDocument(path));
        for (const BlockLayout& block : img.blocks) {
            const BlockRead r = ReadBlock(doc, block.firstChunk);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.raw, block.stored);
            EXPECT_FALSE(r.dataSet);
        }
        const std::string name = c.zlibMissing ? "libz-missing-for-test.so.9" : "libbz2-missing-for-test.so.9";
        // Two blocks fail, yet the missing library is told only once.
        ASSERT_EQ(localSink.messages.size(), 1u);
        EXPECT_EQ(localSink.messages[0].text,
                  "ERROR: '" + name + "' or required entry points not found. Data decompression not possible.");
        EXPECT_FALSE(doc.HasErrors());
        // Restored before the next case, so only one library is missing at a time.
        RestoreNames();
    }
}

TEST_F(MissingLibraryTest, ALibraryFoundLaterIsUsedAtTheNextOpen)
{
    const std::string zlib = ZlibLibraryName();
    SetZlibLibraryName("libz-missing-for-test.so.9");
    const Image img = Build(TapePlan(Format::HetZlib).Block(300, Fill::Text));
    ASSERT_TRUE(Open(img));
    EXPECT_FALSE(ReadBlock(Doc(), 0).ok);
    SetZlibLibraryName(zlib);
    // The library is looked up again at each open, so the second open, with the real name back,
    // decodes the block.
    ASSERT_TRUE(Open(img));
    EXPECT_TRUE(ReadBlock(Doc(), 0).ok);
}

TEST_F(DocTest, CorruptCompressedDataIsAnError)
{
    for (Format format : {Format::HetZlib, Format::HetBzip2, Format::BtZlib}) {
        SCOPED_TRACE(FormatName(format));
        Image img = Build(TapePlan(format).Blocks(2, 2000, Fill::Text).TapeMark());
        img.CorruptCompressedData(1);
        ASSERT_TRUE(Open(img));
        // The damage is only in block 1, so block 0 still decodes and sets no error.
        EXPECT_TRUE(ReadBlock(Doc(), 0).ok);
        EXPECT_FALSE(Doc().HasErrors());
        const BlockRead r = ReadBlock(Doc(), img.blocks[1].firstChunk);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.rawSet);
        EXPECT_EQ(r.raw.size(), img.blocks[1].stored.size());
        EXPECT_FALSE(r.dataSet);
        // Corrupt data is recorded through HasErrors and not through the sink, unlike a missing
        // library or hardware compression.
        EXPECT_TRUE(Doc().HasErrors());
        EXPECT_TRUE(sink.messages.empty());
    }
}

TEST_F(DocTest, CompressedBlockCutShortFailsInDecompression)
{
    Image img = Build(TapePlan(Format::HetZlib).Block(3000, Fill::Random));
    // Only 100 stored bytes of the compressed stream remain. raw gives them, and inflating them
    // fails.
    img.CutInsideData(0, 100);
    ASSERT_TRUE(Open(img));
    const BlockRead r = ReadBlock(Doc(), 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.raw, Slice(img.blocks[0].stored, 0, 100));
    EXPECT_FALSE(r.dataSet);
    EXPECT_TRUE(Doc().HasErrors());
}

TEST_F(DocTest, BuffersAreTheDocumentsOwn)
{
    const Image img = Build(TapePlan(Format::HetZlib).Blocks(2, 500, Fill::Text));
    ASSERT_TRUE(Open(img));
    const std::uint8_t *raw1, *data1, *raw2, *data2;
    std::uint32_t rl, dl;
    ASSERT_TRUE(Doc().GetBlockData(0, raw1, rl, data1, dl));
    ASSERT_TRUE(Doc().GetBlockData(1, raw2, rl, data2, dl));
    // Both calls return the same pointers: the document fills its own two buffers again on each
    // call, so the bytes from one call are replaced by the next.
    EXPECT_EQ(raw1, raw2);
    EXPECT_EQ(data1, data2);
    EXPECT_NE(raw1, data1);
}

TEST_F(DocTest, ManySmallBlocksInAnyOrder)
{
    // Over a megabyte of blocks just below, at and above the size read
    // straight from the file, so that blocks straddle every read window.
    TapePlan plan(Format::HetZlib);
    for (int i = 0; i < 120; ++i)
        plan.Block(static_cast<std::size_t>(300 + i * 137), Fill::Random).Block(16383, Fill::Random, {Compression::None})
            .Block(16384, Fill::Random, {Compression::None});
    plan.Block(5000, Fill::Random, {Compression::None});
    Image img = Build(plan);
    // The last chunk is the 5000-byte uncompressed block, cut to 1000 data bytes, so only the last
    // block fails.
    img.CutInsideData(static_cast<int>(img.chunks.size()) - 1, 1000);
    ASSERT_TRUE(Open(img));
    auto check = [&](std::size_t b) {
        const BlockRead r = ReadBlock(Doc(), img.blocks[b].firstChunk);
        if (b + 1 == img.blocks.size()) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.data, Slice(img.blocks[b].data, 0, 1000));
        } else {
            EXPECT_TRUE(r.ok) << "block " << b;
            EXPECT_EQ(r.data, img.blocks[b].data) << "block " << b;
        }
    };
    // Reading forward, backward and every seventh block checks that no read depends on where the
    // one before it left off.
    for (std::size_t b = 0; b < img.blocks.size(); ++b)
        check(b);
    for (std::size_t b = img.blocks.size(); b-- > 0;)
        check(b);
    for (std::size_t b = 0; b < img.blocks.size(); b += 7)
        check(b);
}
