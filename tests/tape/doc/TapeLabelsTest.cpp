/*
 * Tests for standard tape label recognition. LabelText decides whether an 80-byte record is one of
 * seven label kinds, in ASCII or EBCDIC, and gives its text. RecognizeLabel sends that text to the
 * document's volume label, to the first or second label of a file's stats, or to the labeled-file
 * list. The helpers build padded records and replay a listing pass over an opened image, so the
 * last test checks a whole tape end to end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tape/doc/OrdavisDoc.h"
#include "tape/doc/TapeLabels.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/tape/doc/DocFixture.h"

using namespace tapebuild;
using docfix::DocTest;

namespace {

// The text is padded by PadRecord, then encoded. Tests pass 80 as the record's length, so they
// rely on the padded record being 80 bytes.
std::vector<std::uint8_t> Record(const std::string& text, Charset charset)
{
    return EncodeText(PadRecord(text), charset);
}

// Drops leading and trailing blanks. For example, "  AB " gives begin 2 and end 3, so substr(2, 2)
// is "AB". This lets a padded VOL1 record be compared with the volume label the document keeps.
std::string Trimmed(const std::string& text)
{
    const auto begin = text.find_first_not_of(' ');
    const auto end = text.find_last_not_of(' ');
    return text.substr(begin, end - begin + 1);
}

// The label candidates of a listing pass: blocks 1 to 3 of each file, held in
// one chunk, 80 bytes long after decompression.
void RecognizeAll(COrdavisDoc& doc, CLabeledFileList& labeled)
{
    // file counts the tape marks passed, and stats is the working copy of that file's stats.
    // Reading file 0's stats assumes the document has at least one file.
    std::int32_t file = 0;
    int block = 0;
    CFileStats stats = *doc.GetFileStats(0);
    for (std::int32_t j = 0; j < doc.GetChunkCount(); ++j) {
        const int kind = doc.GetChunk(j)->ChunkKind();
        // At a tape mark the stats gathered so far go back into the document before moving on.
        // block restarts at 0, so only the first three blocks after each mark are candidates.
        if (kind == ckTapeMark) {
            doc.SetFileStats(file++, stats);
            // The working copy is replaced only when the document has stats for the next file;
            // otherwise the old copy stays.
            if (const std::optional<CFileStats> next = doc.GetFileStats(file))
                stats = *next;
            block = 0;
            continue;
        }
        // Only chunks that start a block are counted, so a block stored in several chunks counts
        // once. Continuation chunks are skipped.
        if (kind != ckWholeBlock && kind != ckBlockBegin)
            continue;
        ++block;
        const std::uint8_t *raw, *data;
        std::uint32_t rawLen, dataLen;
        // Every counted block is fetched, but only single-chunk blocks among the first three of a
        // file with 80 decompressed bytes are offered as labels. A multi-chunk block still uses up
        // one of the three places.
        if (doc.GetBlockData(j, raw, rawLen, data, dataLen) && block <= 3 && kind == ckWholeBlock && dataLen == 80)
            RecognizeLabel(doc, j, stats, data, dataLen, labeled);
    }
    // The last file may not end with a tape mark. Its stats are stored only if the document has
    // that file.
    if (doc.GetFileStats(file))
        doc.SetFileStats(file, stats);
}

}  // namespace

TEST(LabelText, RecognisesTheSevenIdentifiersInBothCharsets)
{
    for (Charset charset : {Charset::Ascii, Charset::Ebcdic}) {
        for (const char* id : {"VOL1", "HDR1", "HDR2", "EOF1", "EOF2", "EOV1", "EOV2"}) {
            // Record pads the text with trailing blanks and LabelText trims them. The output must
            // therefore equal the text itself, including its inner double blank.
            const std::string text = std::string(id) + "SOME FIELDS  AND MORE";
            std::string out;
            EXPECT_TRUE(LabelText(Record(text, charset).data(), 80, 37, 0, out)) << id;
            EXPECT_EQ(out, text);
        }
    }
}

TEST(LabelText, RejectsOtherRecords)
{
    struct Case {
        std::string text;
        std::size_t length;
    };
    // Each case differs from a real HDR1 record in one way: an identifier outside the seven (HDR3,
    // UHL1), lower case, a length of 81 or 79, or a leading blank that shifts the identifier.
    const Case cases[] = {
        {"HDR3PAYROLL", 80}, {"UHL1USER LABEL", 80}, {"hdr1PAYROLL", 80},
        {"HDR1PAYROLL", 81}, {"HDR1PAYROLL", 79},     {" HDR1PAYROLL", 80},
    };
    for (const Case& c : cases) {
        for (Charset charset : {Charset::Ascii, Charset::Ebcdic}) {
            std::vector<std::uint8_t> bytes = EncodeText(c.text, charset);
            // Pads with the charset's own blank, 0x20 in ASCII and 0x40 in EBCDIC, so only the
            // tested fault sets the record apart.
            bytes.resize(c.length, charset == Charset::Ascii ? 0x20 : 0x40);
            std::string out = "untouched";
            EXPECT_FALSE(LabelText(bytes.data(), bytes.size(), 37, 0, out)) << c.text << " " << c.length;
            // A rejected record must leave the output string as it was.
            EXPECT_EQ(out, "untouched");
        }
    }
}

TEST(LabelText, NulBytesShowAsQuestionMarksAndBlanksAreTrimmed)
{
    for (Charset charset : {Charset::Ascii, Charset::Ebcdic}) {
        std::vector<std::uint8_t> bytes = Record("HDR1A", charset);
        bytes[5] = 0x00;
        bytes[40] = 0x00;
        std::string out;
        ASSERT_TRUE(LabelText(bytes.data(), 80, 1047, 0, out));
        // "HDR1A" fills bytes 0 to 4. Nul byte 5 shows as '?', bytes 6 to 39 are 34 blanks that
        // stay, and byte 40 shows as '?'. The blanks from 41 to 79 are trimmed.
        EXPECT_EQ(out, "HDR1A?" + std::string(34, ' ') + "?");
    }
}

TEST(LabelText, EbcdicIsReadInTheCodePageInForce)
{
    // 0x4A is the cent sign in code page 37 and '[' in code page 500.
    std::vector<std::uint8_t> bytes = Record("HDR1X", Charset::Ebcdic);
    bytes[5] = 0x4A;
    std::string in37, in500;
    ASSERT_TRUE(LabelText(bytes.data(), 80, 37, 0, in37));
    ASSERT_TRUE(LabelText(bytes.data(), 80, 500, 0, in500));
    // The cent sign comes out as the single byte 0xA2, not as a multi-byte sequence.
    EXPECT_EQ(in37, "HDR1X\xA2");
    EXPECT_EQ(in500, "HDR1X[");
}

// VOL1 goes to the document's volume label, the *1 labels to m_strLabel1 and the *2 labels to
// m_strLabel2. Only HDR1 adds a labeled-file entry, holding the name and the chunk number passed
// in (7 here). Every kind returns true.
TEST_F(DocTest, RecognizeLabelSendsEachTextWhereItBelongs)
{
    struct Case {
        std::string text;
        const char* volLabel;
        const char* label1;
        const char* label2;
        const char* labeledId;
    };
    const Case cases[] = {
        {"VOL1VOL001", "VOL1VOL001", "", "", nullptr},
        {"HDR1PAYROLL.MASTER     VOL001", "", "HDR1PAYROLL.MASTER     VOL001", "", "PAYROLL.MASTER"},
        {"HDR2F0080000080", "", "", "HDR2F0080000080", nullptr},
        {"EOF1PAYROLL.MASTER", "", "EOF1PAYROLL.MASTER", "", nullptr},
        {"EOF2F0080000080", "", "", "EOF2F0080000080", nullptr},
        {"EOV1PAYROLL.MASTER", "", "EOV1PAYROLL.MASTER", "", nullptr},
        {"EOV2F0080000080", "", "", "EOV2F0080000080", nullptr},
    };
    for (const Case& c : cases) {
        for (Charset charset : {Charset::Ascii, Charset::Ebcdic}) {
            SCOPED_TRACE(c.text);
            // Each case uses a new document, so a volume label from an earlier case cannot carry
            // over.
            COrdavisDoc doc({}, sink, nullptr);
            CFileStats stats;
            CLabeledFileList labeled;
            const std::vector<std::uint8_t> bytes = Record(c.text, charset);
            EXPECT_TRUE(RecognizeLabel(doc, 7, stats, bytes.data(), bytes.size(), labeled));
            EXPECT_EQ(doc.GetVolumeLabel(), c.volLabel);
            EXPECT_EQ(stats.m_strLabel1, c.label1);
            EXPECT_EQ(stats.m_strLabel2, c.label2);
            if (c.labeledId) {
                ASSERT_EQ(labeled.Size(), 1u);
                EXPECT_EQ(labeled.m_arrIds[0], c.labeledId);
                EXPECT_EQ(labeled.m_arrChunks[0], 7);
            } else {
                EXPECT_EQ(labeled.Size(), 0u);
            }
        }
    }
}

// A second HDR1 overwrites m_strLabel1. The labeled list keeps both entries in call order, each
// with its own chunk.
TEST_F(DocTest, ALaterLabelOfTheSameKindReplacesTheEarlier)
{
    CFileStats stats;
    CLabeledFileList labeled;
    const auto first = Record("HDR1FIRST", Charset::Ascii);
    const auto second = Record("HDR1SECOND", Charset::Ascii);
    RecognizeLabel(Doc(), 1, stats, first.data(), 80, labeled);
    RecognizeLabel(Doc(), 2, stats, second.data(), 80, labeled);
    EXPECT_EQ(stats.m_strLabel1, "HDR1SECOND");
    EXPECT_EQ(labeled.m_arrIds, (std::vector<std::string>{"FIRST", "SECOND"}));
    EXPECT_EQ(labeled.m_arrChunks, (std::vector<std::int32_t>{1, 2}));
}

// An unrecognized user label returns false and leaves all three destinations unchanged.
TEST_F(DocTest, NoLabelChangesNothing)
{
    CFileStats stats;
    stats.m_strLabel1 = "kept";
    CLabeledFileList labeled;
    const auto data = Record("UHL1PAYROLL", Charset::Ebcdic);
    EXPECT_FALSE(RecognizeLabel(Doc(), 1, stats, data.data(), 80, labeled));
    EXPECT_EQ(stats.m_strLabel1, "kept");
    EXPECT_TRUE(Doc().GetVolumeLabel().empty());
    EXPECT_EQ(labeled.Size(), 0u);
}

// A standard-labeled tape read as the listing pass reads it, in every charset
// and with labels stored plain or zlib-compressed.
TEST_F(DocTest, StandardLabeledTape)
{
    struct Case {
        Format format;
        Charset charset;
    };
    // AWS in both charsets, then zlib-compressed HET and FKT in EBCDIC, so labels are read both
    // stored plain and decompressed.
    for (const Case& c : {Case{Format::Aws, Charset::Ebcdic}, Case{Format::Aws, Charset::Ascii},
                          Case{Format::HetZlib, Charset::Ebcdic}, Case{Format::Fkt, Charset::Ebcdic}}) {
        SCOPED_TRACE(std::string(FormatName(c.format)) + (c.charset == Charset::Ascii ? " ascii" : " ebcdic"));
        TapePlan plan(c.format);
        plan.Ascii(c.charset == Charset::Ascii);
        // File 1 holds the VOL1 and header labels, file 2 holds four 80-byte text blocks, and file
        // 3 holds the trailer labels. A double tape mark ends the tape.
        plan.Vol1("VOL001").Hdr("PAYROLL.MASTER").TapeMark().Blocks(4, 80, Fill::Text).TapeMark();
        plan.Eof("PAYROLL.MASTER").TapeMark().TapeMark();
        const Image img = Build(plan);
        ASSERT_TRUE(Open(img, "labels.aws"));
        CLabeledFileList labeled;
        RecognizeAll(Doc(), labeled);

        // The volume label is the whole VOL1 record less its trailing blanks.
        EXPECT_EQ(Doc().GetVolumeLabel(), Trimmed(Vol1Record("VOL001", "")));
        ASSERT_EQ(labeled.Size(), 1u);
        EXPECT_EQ(labeled.m_arrIds[0], "PAYROLL.MASTER");
        // HDR1 is chunk 1, the one right after the VOL1 chunk.
        EXPECT_EQ(labeled.m_arrChunks[0], 1);
        // Only the label's start is compared, since the rest of its fields come from the builder.
        EXPECT_EQ(Doc().GetFileStats(0)->m_strLabel1.substr(0, 18), "HDR1PAYROLL.MASTER");
        EXPECT_EQ(Doc().GetFileStats(0)->m_strLabel2.substr(0, 4), "HDR2");
        // The data blocks of file 2 are text, not labels.
        EXPECT_TRUE(Doc().GetFileStats(1)->m_strLabel1.empty());
        EXPECT_EQ(Doc().GetFileStats(2)->m_strLabel1.substr(0, 18), "EOF1PAYROLL.MASTER");
        EXPECT_EQ(Doc().GetFileStats(2)->m_strLabel2.substr(0, 4), "EOF2");
    }
}

// Changing the code page on an open document changes how later labels are read. 0x4A becomes '[',
// both in m_strLabel1 and in the labeled id.
TEST_F(DocTest, EbcdicCodePageCanChangeWhileOpen)
{
    std::vector<std::uint8_t> bytes = Record("HDR1X", Charset::Ebcdic);
    bytes[5] = 0x4A;
    CFileStats stats;
    CLabeledFileList labeled;
    Doc().SetEbcdicCodePage(500);
    EXPECT_EQ(Doc().GetEbcdicCodePage(), 500);
    RecognizeLabel(Doc(), 0, stats, bytes.data(), 80, labeled);
    EXPECT_EQ(stats.m_strLabel1, "HDR1X[");
    EXPECT_EQ(labeled.m_arrIds[0], "X[");
}
