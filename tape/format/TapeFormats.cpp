/*
 * Recognises tape image formats from a file's start. CImageStart holds the first twelve bytes and
 * serves reads from them or from the file. Each format's likeness function grades those bytes.
 * RecogniseTapeFormat asks every format in kTapeFormats order, keeps the first highest grade, and
 * returns that format only if the grade reaches the rule's threshold.
 */
#include "tape/format/TapeFormats.h"

#include <cstring>

#include "tape/format/AWS.h"
#include "tape/format/FKT.h"
#include "tape/format/SIMH.h"

bool CImageStart::Read(platform::File& file)
{
    m_file = &file;
    m_got = 0;
    return file.ReadAt(0, m_bytes, kBytes, &m_got);
}

bool CImageStart::ReadAt(std::int64_t offset, std::uint8_t* out, std::size_t count) const
{
    // The buffer answers only when the whole range lies within the bytes already read. Otherwise
    // the file is read, and a short read counts as failure, as does an object that was never Read.
    if (offset >= 0 && static_cast<std::uint64_t>(offset) + count <= m_got) {
        std::memcpy(out, m_bytes + offset, count);
        return true;
    }
    std::size_t got = 0;
    return m_file != nullptr && m_file->ReadAt(offset, out, count, &got) && got == count;
}

ELikeness AwsLikeness(const CImageStart& start)
{
    const std::uint8_t* first = start.Bytes();
    const std::size_t got = start.Got();
    // An empty file is an image without chunks, for the browser.
    if (got == 0)
        return ELikeness::Possible;
    // The first header has no chunk before it: previous length 0.
    if (got < 4 || AwsPrevLen(first) != 0)
        return ELikeness::No;
    // A partial first header fits but cannot be judged yet, which is enough for the browser only.
    if (got < CAWSChunkHdr::kSize)
        return ELikeness::Possible;
    const int kind = CAWSChunkHdr::KindOf(first);
    if (kind == ckInvalid)
        return ELikeness::Possible;
    // The header after it: its previous length is this one's length.
    const std::uint16_t len = kind == ckTapeMark ? 0 : AwsCurLen(first);
    std::uint8_t next[CAWSChunkHdr::kSize];
    // The next header lies right after this header and its data. For example, a first chunk of 80
    // bytes puts it at kSize + 80. When nothing can be read there, the answer stays Likely.
    if (!start.ReadAt(static_cast<std::int64_t>(CAWSChunkHdr::kSize) + len, next, sizeof next))
        return ELikeness::Likely;
    return AwsPrevLen(next) == len && CAWSChunkHdr::KindOf(next) != ckInvalid ? ELikeness::Certain
                                                                            : ELikeness::Likely;
}

ELikeness FakeTapeLikeness(const CImageStart& start)
{
    const std::uint8_t* first = start.Bytes();
    const std::size_t got = start.Got();
    // The first header's previous length is 0: "0000".
    if (got < 4 || std::memcmp(first, "0000", 4) != 0)
        return ELikeness::No;
    if (got < CFKTChunkHdr::kSize || !CFKTChunkHdr::IsValidRaw(first))
        return ELikeness::Possible;
    return ELikeness::Likely;
}

ELikeness SimhLikeness(const CImageStart& start)
{
    // Tapemarks and gap markers may come first; a data record whose trailing
    // length matches decides.
    constexpr int kMostLeadingWords = 8;
    std::int64_t at = 0;
    // Up to kMostLeadingWords tapemarks or markers are skipped. A file made only of such words,
    // such as a file of zeros, ends as No.
    for (int n = 0; n < kMostLeadingWords; ++n) {
        std::uint8_t raw[simh::kWordSize];
        if (!start.ReadAt(at, raw, sizeof raw))
            return ELikeness::No;
        const std::uint32_t word = simh::Word(raw);
        switch (simh::Classify(word)) {
        case simh::EWord::TapeMark:
        case simh::EWord::Marker: at += simh::kWordSize; continue;
        case simh::EWord::EndOfMedium: return ELikeness::Likely;
        case simh::EWord::Invalid: return ELikeness::No;
        case simh::EWord::Record:
        case simh::EWord::BadRecord:
        case simh::EWord::PrivateRecord: {
            // Worked example: a record word of 5 at offset 0 puts its trailing copy at 0 + 4 + 6 =
            // 10, after the data and its pad byte.
            const std::int64_t trailer =
                at + simh::kWordSize + static_cast<std::int64_t>(simh::PaddedLength(simh::RecordLength(word)));
            std::uint8_t copy[simh::kWordSize];
            if (!start.ReadAt(trailer, copy, sizeof copy))
                return ELikeness::No;
            return simh::Word(copy) == word ? ELikeness::Certain : ELikeness::No;
        }
        }
    }
    return ELikeness::No;
}

const CTapeFormat* RecogniseTapeFormat(const CImageStart& start, ERecognitionRule rule)
{
    // Open accepts Possible, while Check needs at least Likely.
    const ELikeness enough = rule == ERecognitionRule::Open ? ELikeness::Possible : ELikeness::Likely;
    const CTapeFormat* best = nullptr;
    ELikeness bestLikeness = ELikeness::No;
    for (const CTapeFormat* format : kTapeFormats) {
        const ELikeness likeness = format->likeness(start);
        // Strict greater-than keeps the earlier format on a tie.
        if (likeness > bestLikeness) {
            best = format;
            bestLikeness = likeness;
        }
    }
    return bestLikeness >= enough ? best : nullptr;
}

CRecognition RecogniseTapeFormat(platform::File& file, ERecognitionRule rule)
{
    CImageStart start;
    if (!start.Read(file))
        return {nullptr, true};
    return {RecogniseTapeFormat(start, rule), false};
}
