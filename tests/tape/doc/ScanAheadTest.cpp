// An image scanned ahead on a worker thread opens into the same document,
// with the same messages and progress, as an image the document scans
// itself; Cancel, another image and an image held elsewhere end as they
// would without the scan ahead, and never leave the image held.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ErrorCodes.h"
#include "platform/File.h"
#include "tape/doc/ScanAhead.h"
#include "tests/tape/doc/DocFixture.h"

using namespace tapebuild;

namespace {

// Everything the scan leaves in a document.
struct DocState {
    // False when OnOpenDocument failed.
    bool opened = false;
    // Offset, file number and a copy of the header bytes for each chunk.
    std::vector<std::tuple<std::int64_t, std::int32_t, std::vector<std::uint8_t>>> chunks;
    std::vector<CFileStats> files;
    std::uint8_t flags1 = 0;
    std::uint8_t flags2 = 0;
    bool fakeTape = false;
    bool errors = false;
    std::vector<std::string> messages;  // caption and text
    std::vector<std::string> captions;  // of the progress displays
    // A scan ahead shows only some of the positions a scan of the document's own shows, so these
    // are checked by ExpectSampledPositions and are left out of SameDocument.
    std::vector<int> positions;         // compared on their own

    [[nodiscard]] bool SameDocument(const DocState& other) const
    {
        return std::tie(opened, chunks, files, flags1, flags2, fakeTape, errors, messages, captions) ==
               std::tie(other.opened, other.chunks, other.files, other.flags1, other.flags2, other.fakeTape,
                        other.errors, other.messages, other.captions);
    }
};

// The percentages a wait shows are some of those a walk of its own shows,
// rising, ending where it ends.
void ExpectSampledPositions(const std::vector<int>& sampled, const std::vector<int>& own)
{
    // Sorted, with no two neighbours equal, means each position is higher than the one before it.
    EXPECT_TRUE(std::is_sorted(sampled.begin(), sampled.end()));
    EXPECT_EQ(std::adjacent_find(sampled.begin(), sampled.end()), sampled.end());
    for (int position : sampled)
        EXPECT_NE(std::find(own.begin(), own.end(), position), own.end()) << position;
    // When the scan of its own showed no positions, the check above already requires the wait to
    // show none either.
    if (!own.empty()) {
        ASSERT_FALSE(sampled.empty());
        EXPECT_EQ(sampled.back(), own.back());
    }
}

// Opens path in a fresh document, with a scan ahead when one is given.
DocState OpenAndLook(const std::string& path, CScanAhead* ahead, int cancelAtPoll = 0)
{
    // A new sink, progress factory and document for each call, so that the logs of two opens never
    // mix.
    const COrdavisSettings settings;
    docfix::RecordingSink sink;
    docfix::RecordingProgressFactory progress;
    // A value of 1 makes the first poll report Cancel. The default 0 never does.
    progress.log.cancelAtPoll = cancelAtPoll;
    COrdavisDoc doc(settings, sink, &progress);
    // A null scan ahead makes the document scan the image itself.
    doc.SetScanAhead(ahead);
    DocState state;
    state.opened = doc.OnOpenDocument(path);
    for (std::int32_t i = 0; i < doc.GetChunkCount(); ++i) {
        const CChunkInfo* chunk = doc.GetChunk(i);
        const std::uint8_t* raw = chunk->m_pHdr->HdrBytes();
        // The header bytes are copied because the document that owns them is destroyed when this
        // function returns.
        state.chunks.emplace_back(chunk->m_nOffset, chunk->m_nFile,
                                  std::vector<std::uint8_t>(raw, raw + chunk->m_pHdr->HdrSize()));
    }
    for (std::int32_t i = 0; i < doc.GetFileCount(); ++i)
        state.files.push_back(*doc.GetFileStats(i));
    state.flags1 = doc.GetFlags1Seen();
    state.flags2 = doc.GetFlags2Seen();
    state.fakeTape = doc.IsFakeTape();
    state.errors = doc.HasErrors();
    for (const docfix::RecordedMessage& m : sink.messages)
        state.messages.push_back(m.caption + "|" + m.text);
    state.captions = progress.log.captions;
    state.positions = progress.log.positions;
    return state;
}

// The image can be held exclusively again: nobody kept it.
bool IsFree(const std::string& path)
{
    platform::File file;
    return file.OpenExclusive(path, platform::Access::Read);
}

Image Labeled(Format format)
{
    BlockOptions split;
    // One block of 3000 bytes is written with chunks of at most 700 bytes and no compression.
    split.maxChunk = 700;
    split.compression = Compression::None;
    TapePlan plan(format);
    plan.Vol1("AHEAD1").Hdr("AHEAD.DATA").TapeMark().Blocks(300, 800, Fill::Text).Block(3000, Fill::Text, split)
        .TapeMark().Eof("AHEAD.DATA").TapeMark().TapeMark();
    return Build(plan);
}

}  // namespace

TEST(ScanAheadTest, OpensIntoTheSameDocumentAsAScanOfItsOwn)
{
    struct Case {
        const char* name;
        Image image;
    };
    std::vector<Case> cases;
    cases.push_back({"labeled.aws", Labeled(Format::Aws)});
    cases.push_back({"labeled.het", Labeled(Format::HetZlib)});
    cases.push_back({"labeled-bzip2.het", Labeled(Format::HetBzip2)});
    cases.push_back({"bustech.aws", Labeled(Format::BtZlib)});
    cases.push_back({"labeled.fkt", Labeled(Format::Fkt)});
    // An empty image.
    cases.push_back({"empty.aws", Image{}});
    // Not clean: the document scans these itself, messages and all.
    cases.push_back({"cut.aws", Labeled(Format::Aws).CutInsideData(302)});
    cases.push_back({"invalid.het", Labeled(Format::HetZlib).InvalidateHeader(5)});
    cases.push_back({"garbage.aws", Image{Format::Aws, {1, 2, 3, 4, 5, 6, 7}, {}, {}}});

    docfix::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write(c.name, c.image);
        // The scan of its own goes first. The scan ahead is only created right before the open
        // that takes it.
        const DocState own = OpenAndLook(path, nullptr);
        CScanAhead ahead(path);
        const DocState taken = OpenAndLook(path, &ahead);
        EXPECT_TRUE(taken.SameDocument(own));
        // The chunk count is checked on its own so that a mismatch reports the two counts.
        EXPECT_EQ(taken.chunks.size(), own.chunks.size());
        EXPECT_EQ(taken.messages, own.messages);
        ExpectSampledPositions(taken.positions, own.positions);
        // Neither the document nor the scan ahead still holds the image after the open.
        EXPECT_TRUE(IsFree(path));
    }
}

TEST(ScanAheadTest, CancelWhileWaitingFailsTheOpenAndLetsTheImageGo)
{
    docfix::TempDir dir;
    const std::string path = dir.Write("tape.aws", Labeled(Format::Aws));
    CScanAhead ahead(path);
    // The first poll, made while the document waits for the scan ahead, presses Cancel.
    const DocState state = OpenAndLook(path, &ahead, 1);

    EXPECT_FALSE(state.opened);
    ASSERT_EQ(state.messages.size(), 1u);
    // The caption carries the error prefix, and the message is the platform's text for an aborted
    // operation.
    EXPECT_EQ(state.messages[0], "  ERROR|An error occurred opening or accessing the file:\n\n   \"" + path +
                                     "\"\n\nMessage:\n\n   " + platform::ErrorText(platform::kErrorOperationAborted));
    EXPECT_TRUE(state.chunks.empty());
    EXPECT_TRUE(IsFree(path));
}

TEST(ScanAheadTest, AScanAheadOfAnotherImageIsDroppedAndLetsThatImageGo)
{
    docfix::TempDir dir;
    const std::string wanted = dir.Write("wanted.aws", Labeled(Format::Aws));
    const std::string other = dir.Write("other.aws", Labeled(Format::HetZlib));
    const DocState own = OpenAndLook(wanted, nullptr);
    CScanAhead ahead(other);
    // The scan ahead is of another image, so the document scans the wanted image itself and its
    // positions must match exactly, not just as a sample.
    const DocState taken = OpenAndLook(wanted, &ahead);
    EXPECT_TRUE(taken.SameDocument(own));
    EXPECT_EQ(taken.positions, own.positions);
    EXPECT_TRUE(IsFree(other));
}

TEST(ScanAheadTest, AnImageHeldElsewhereGivesTheUsualError)
{
    docfix::TempDir dir;
    const std::string path = dir.Write("held.aws", Labeled(Format::Aws));
    platform::File holder;
    // The image is held exclusively here, so both opens fail on access.
    ASSERT_TRUE(holder.OpenExclusive(path, platform::Access::Read));
    const DocState own = OpenAndLook(path, nullptr);
    ASSERT_FALSE(own.opened);
    CScanAhead ahead(path);
    const DocState taken = OpenAndLook(path, &ahead);
    EXPECT_TRUE(taken.SameDocument(own));
    EXPECT_EQ(taken.messages, own.messages);
    // The open fails before any progress display is opened.
    EXPECT_TRUE(taken.captions.empty());
    // Once this holder lets go, nothing else keeps the image.
    holder.Close();
    EXPECT_TRUE(IsFree(path));
}
