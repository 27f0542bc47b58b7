// SIMH control words, the header images of its index entries, and the
// recognition of SIMH images by their content among the other formats.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/File.h"
#include "tape/format/SIMH.h"
#include "tape/format/TapeFormats.h"
#include "tests/common/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Word(std::uint32_t word)
{
    Bytes out(4);
    simh::PutWord(out.data(), word);
    return out;
}

Bytes Record(std::uint32_t length, std::uint32_t wordClass = 0)
{
    const std::uint32_t word = length | (wordClass << 28);
    Bytes out = Word(word);
    for (std::uint32_t i = 0; i < length; ++i)
        out.push_back(static_cast<std::uint8_t>(i * 7 + 1));
    if (length & 1u)
        out.push_back(0);
    const Bytes trailer = Word(word);
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

const CTapeFormat* Recognise(const Bytes& bytes, ERecognitionRule rule)
{
    TempDir dir;
    const std::string path = dir.Write("image", bytes);
    platform::File file;
    EXPECT_TRUE(file.OpenExclusive(path, platform::Access::Read));
    const CRecognition recognised = RecogniseTapeFormat(file, rule);
    EXPECT_FALSE(recognised.readError);
    return recognised.format;
}

TEST(SimhWord, Classes)
{
    EXPECT_EQ(simh::Classify(0), simh::EWord::TapeMark);
    EXPECT_EQ(simh::Classify(0xFFFFFFFF), simh::EWord::EndOfMedium);
    EXPECT_EQ(simh::Classify(0xFFFFFFFE), simh::EWord::Marker);  // erase gap
    EXPECT_EQ(simh::Classify(0xFFFEFFFF), simh::EWord::Marker);  // half gap
    EXPECT_EQ(simh::Classify(0xE0000123), simh::EWord::Marker);  // private marker
    EXPECT_EQ(simh::Classify(80), simh::EWord::Record);
    EXPECT_EQ(simh::Classify(0x0FFFFFFF), simh::EWord::Record);
    EXPECT_EQ(simh::Classify(0x80000050), simh::EWord::BadRecord);
    EXPECT_EQ(simh::Classify(0x10000050), simh::EWord::PrivateRecord);
    EXPECT_EQ(simh::Classify(0x90000050), simh::EWord::PrivateRecord);
    EXPECT_EQ(simh::Classify(0x80000000), simh::EWord::Invalid);  // a record of no bytes
    EXPECT_EQ(simh::RecordLength(0x80000051), 0x51u);
    EXPECT_EQ(simh::PaddedLength(81), 82u);
    EXPECT_EQ(simh::PaddedLength(80), 80u);
}

TEST(SimhEntry, KindsAndSpans)
{
    std::uint8_t raw[4];
    simh::PutEntry(raw, 81, simh::kBob | simh::kEob | simh::kPad);
    CSimhChunkHdr whole(raw);
    EXPECT_EQ(whole.ChunkKind(), ckWholeBlock);
    EXPECT_EQ(whole.CurLen(), 81);
    EXPECT_EQ(whole.HdrSize(), 4u);
    EXPECT_EQ(whole.TrailerSize(), 5u);
    EXPECT_FALSE(whole.IsBadRecord());
    EXPECT_TRUE(whole.IsFakeTape() == false);
    EXPECT_EQ(&whole.Format(), &kSimhTapeFormat);

    simh::PutEntry(raw, 65535, simh::kBob | simh::kBad);
    EXPECT_EQ(CSimhChunkHdr::KindOf(raw), ckBlockBegin);
    EXPECT_EQ(simh::SpanOf(raw[2], 65535), 4 + 65535);
    simh::PutEntry(raw, 65535, 0);
    EXPECT_EQ(CSimhChunkHdr::KindOf(raw), ckBlockMiddle);
    EXPECT_EQ(simh::SpanOf(raw[2], 65535), 65535);
    simh::PutEntry(raw, 1, simh::kEob);
    EXPECT_EQ(CSimhChunkHdr::KindOf(raw), ckBlockEnd);
    EXPECT_EQ(simh::SpanOf(raw[2], 1), 1 + 4);

    simh::PutEntry(raw, 0, simh::kTapeMarkFlag);
    EXPECT_EQ(CSimhChunkHdr::KindOf(raw), ckTapeMark);
    EXPECT_EQ(simh::SpanOf(raw[2], 0), 4);
    // A pad byte without an end, an entry of no data, reserved bits.
    simh::PutEntry(raw, 10, simh::kBob | simh::kPad);
    EXPECT_EQ(CSimhChunkHdr::KindOf(raw), ckInvalid);
    simh::PutEntry(raw, 0, simh::kBob | simh::kEob);
    EXPECT_EQ(CSimhChunkHdr::KindOf(raw), ckInvalid);
    simh::PutEntry(raw, 10, simh::kBob | simh::kEob | 0x01);
    EXPECT_EQ(CSimhChunkHdr::KindOf(raw), ckInvalid);
}

TEST(SimhRecognition, ByTheRecordsLengthsNotByTheName)
{
    const Bytes image = Join({Record(80), Record(81), Word(0), Word(0)});
    EXPECT_EQ(Recognise(image, ERecognitionRule::Open), &kSimhTapeFormat);
    EXPECT_EQ(Recognise(image, ERecognitionRule::Check), &kSimhTapeFormat);
    // Leading tapemarks and an erase gap, then a record.
    const Bytes marked = Join({Word(0), Word(0xFFFFFFFE), Record(3000)});
    EXPECT_EQ(Recognise(marked, ERecognitionRule::Check), &kSimhTapeFormat);
    // A record longer than 16 bits: no AWSTAPE reading fits its first bytes.
    EXPECT_EQ(Recognise(Record(70000), ERecognitionRule::Check), &kSimhTapeFormat);
    // A bad record (error flag) first.
    EXPECT_EQ(Recognise(Record(10, 8), ERecognitionRule::Check), &kSimhTapeFormat);
    // The end-of-medium marker alone.
    EXPECT_EQ(Recognise(Word(0xFFFFFFFF), ERecognitionRule::Check), &kSimhTapeFormat);
}

TEST(SimhRecognition, WhatIsNoSimhImage)
{
    // Trailing length that does not match: not SIMH (nor anything else).
    Bytes wrong = Record(80);
    wrong[wrong.size() - 1] = 0x01;
    EXPECT_EQ(Recognise(wrong, ERecognitionRule::Check), nullptr);
    // Zeros are tapemarks only: no SIMH image; the fixer leaves them alone.
    EXPECT_EQ(Recognise(Bytes(64, 0), ERecognitionRule::Check), nullptr);
    // An empty file is the browser's empty AWSTAPE image, and no tape for
    // the fixer.
    EXPECT_EQ(Recognise({}, ERecognitionRule::Open), &kAwsTapeFormat);
    EXPECT_EQ(Recognise({}, ERecognitionRule::Check), nullptr);
}

TEST(SimhRecognition, AwsImagesStayAws)
{
    // A whole block of 80 bytes and a tapemark: the second header chains.
    Bytes aws = {0x50, 0x00, 0x00, 0x00, 0xA0, 0x00};
    aws.resize(aws.size() + 80, 0x40);
    const Bytes mark = {0x00, 0x00, 0x50, 0x00, 0x40, 0x00};
    aws.insert(aws.end(), mark.begin(), mark.end());
    EXPECT_EQ(Recognise(aws, ERecognitionRule::Open), &kAwsTapeFormat);
    EXPECT_EQ(Recognise(aws, ERecognitionRule::Check), &kAwsTapeFormat);
    EXPECT_EQ(Recognise(Bytes{'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'}, ERecognitionRule::Check),
              &kFakeTapeFormat);
}

}  // namespace
