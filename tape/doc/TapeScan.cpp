#include "tape/doc/TapeScan.h"

#include <algorithm>
#include <new>

#include "tape/format/AWS.h"
#include "tape/format/ChunkWalker.h"
#include "tape/format/FKT.h"
#include "tape/format/SIMH.h"

namespace {

// The walk for one header class: the class is a template argument, so the
// work per chunk asks no descriptor and makes no virtual call.
template <EHeaderClass kClass>
EScanEnd WalkChunks(platform::File& file, CTapeScan& scan, CScanListener& listener)
{
    const std::int64_t fileSize = file.Size();
    if (fileSize < 0) {
        scan.error = platform::GetLastError();
        return EScanEnd::ReadError;
    }
    constexpr const CTapeFormat& kFormat = TapeFormatOf(kClass);
    constexpr std::size_t hdrSize = kFormat.hdrSize;
    CChunkWalker walker(file, hdrSize);
    std::uint8_t raw[hdrSize] = {};
    std::int32_t fileNumber = scan.fileStats.Size();
    CFileStats& stats = scan.current;
    // The listener hears of the position only when the percentage changes;
    // the cancel poll comes with it, or after kChunksPerPoll chunks.
    int shownPercent = -1;
    std::int64_t nextPercentAt = 0;
    std::uint32_t chunksSincePoll = 0;

    for (;;) {
        // Headers already in the walker's buffer are used where they lie.
        std::size_t read = hdrSize;
        const std::uint8_t* hdrBytes = walker.NextBufferedHeader();
        if (hdrBytes == nullptr) {
            if (!walker.ReadHeader(raw, &read)) {
                scan.error = platform::GetLastError();
                return EScanEnd::ReadError;
            }
            if (read == 0)
                return EScanEnd::Done;
            hdrBytes = raw;
        }
        if constexpr (kFormat.flagBytes) {
            if (read > 4)
                scan.flags1Seen |= hdrBytes[4];
            if (read > 5)
                scan.flags2Seen |= hdrBytes[5];
        }
        // The header's own rules, without a virtual call per query: the scan
        // runs once per chunk of images with millions of them.
        int kind = ckInvalid;
        std::uint16_t len = 0;
        if (read == hdrSize) {
            if constexpr (kClass == EHeaderClass::FakeTape) {
                const CFKTChunkHdr hdr(hdrBytes);
                kind = hdr.ChunkKind();
                len = hdr.CurLen();
            } else {
                len = AwsCurLen(hdrBytes);
                kind = CAWSChunkHdr::QuickKindOf(hdrBytes);
            }
        }
        if (kind == ckInvalid)
            return EScanEnd::Invalid;
        if (!scan.chunks.Append(walker.Position() - static_cast<std::int64_t>(hdrSize), hdrBytes, fileNumber))
            return scan.chunks.Count() >= static_cast<std::int32_t>(CChunkIndex::kMaxChunks) ? EScanEnd::TooManyChunks
                                                                                           : EScanEnd::OutOfMemory;
        scan.lastWasTapeMark = kind == ckTapeMark;
        stats.m_nTotalBytes += static_cast<std::int64_t>(hdrSize);
        if (scan.lastWasTapeMark) {
            ++fileNumber;
            if (!scan.fileStats.Append(stats))
                return EScanEnd::OutOfMemory;
            stats = CFileStats{};
        } else {
            stats.m_nDataBytes += len;
            stats.m_nTotalBytes += len;
            stats.m_nChunks += 1;
            walker.Skip(len);
        }

        const std::int64_t position = walker.Position();
        if (position > fileSize) {
            // A copy that stopped early: the header is whole, its data is not.
            scan.missingBytes = position - fileSize;
            return EScanEnd::DataCut;
        }
        bool poll = ++chunksSincePoll >= CScanListener::kChunksPerPoll;
        if (position >= nextPercentAt) {
            const int percent =
                fileSize > 0 ? static_cast<int>(static_cast<double>(position) / static_cast<double>(fileSize) * 100.0)
                             : 0;
            if (percent != shownPercent) {
                listener.Percent(percent);
                shownPercent = percent;
                poll = true;
                // Where the next percentage begins, give or take rounding.
                nextPercentAt =
                    static_cast<std::int64_t>(static_cast<double>(percent + 1) * static_cast<double>(fileSize) / 100.0);
            } else {
                nextPercentAt = position + 1;
            }
        }
        if (poll) {
            chunksSincePoll = 0;
            if (listener.Cancelled())
                return EScanEnd::Cancelled;
        }
    }
}

// The listener's share of a walk: the percentage when it changes, and the
// cancel poll with it or after kChunksPerPoll steps.
class CWalkProgress {
public:
    CWalkProgress(CScanListener& listener, std::int64_t fileSize) : m_listener(listener), m_fileSize(fileSize) {}

    // False when the walk is to stop (cancelled).
    [[nodiscard]] bool At(std::int64_t position)
    {
        bool poll = ++m_sincePoll >= CScanListener::kChunksPerPoll;
        if (position >= m_nextPercentAt) {
            const int percent = m_fileSize > 0
                                    ? static_cast<int>(static_cast<double>(position) / static_cast<double>(m_fileSize) * 100.0)
                                    : 0;
            if (percent != m_shown) {
                m_listener.Percent(percent);
                m_shown = percent;
                poll = true;
                m_nextPercentAt = static_cast<std::int64_t>(static_cast<double>(percent + 1) *
                                                            static_cast<double>(m_fileSize) / 100.0);
            } else {
                m_nextPercentAt = position + 1;
            }
        }
        if (!poll)
            return true;
        m_sincePoll = 0;
        return !m_listener.Cancelled();
    }

private:
    CScanListener& m_listener;
    std::int64_t m_fileSize;
    int m_shown = -1;
    std::int64_t m_nextPercentAt = 0;
    std::uint32_t m_sincePoll = 0;
};

// The walk over a SIMH image: one control word at a time. A data record
// becomes one block of index entries of at most 65,535 bytes each (see
// tape/format/SIMH.h); its trailing length must equal its leading one. Gap
// and private markers, and private records, are passed over and make no
// entry (the next entry then keeps its offset in the index's side list); the
// end-of-medium marker ends the walk, and what follows it is not read.
EScanEnd WalkSimh(platform::File& file, CTapeScan& scan, CScanListener& listener)
{
    const std::int64_t fileSize = file.Size();
    if (fileSize < 0) {
        scan.error = platform::GetLastError();
        return EScanEnd::ReadError;
    }
    // Two words a record, at offsets no stride predicts: no read-ahead ring.
    CChunkWalker walker(file, simh::kWordSize, nullptr);
    std::int32_t fileNumber = scan.fileStats.Size();
    CFileStats& stats = scan.current;
    CWalkProgress progress(listener, fileSize);
    auto readWord = [&](std::uint32_t* word, std::size_t* read) {
        std::uint8_t raw[simh::kWordSize];
        const std::uint8_t* bytes = walker.NextBufferedHeader();
        *read = simh::kWordSize;
        if (bytes == nullptr) {
            if (!walker.ReadHeader(raw, read))
                return false;
            bytes = raw;
        }
        *word = *read == simh::kWordSize ? simh::Word(bytes) : 0;
        return true;
    };
    auto appendEntry = [&](std::int64_t offset, std::uint16_t len, std::uint8_t flags) {
        std::uint8_t raw[kMaxHdrSize] = {};  // the size Append may look at
        simh::PutEntry(raw, len, flags);
        return scan.chunks.Append(offset, raw, fileNumber);
    };
    auto refused = [&] {
        return scan.chunks.Count() >= static_cast<std::int32_t>(CChunkIndex::kMaxChunks) ? EScanEnd::TooManyChunks
                                                                                       : EScanEnd::OutOfMemory;
    };

    for (;;) {
        const std::int64_t offset = walker.Position();
        std::uint32_t word = 0;
        std::size_t read = 0;
        if (!readWord(&word, &read)) {
            scan.error = platform::GetLastError();
            return EScanEnd::ReadError;
        }
        if (read == 0)
            return EScanEnd::Done;
        if (read < simh::kWordSize)
            return EScanEnd::Invalid;
        const simh::EWord kind = simh::Classify(word);
        switch (kind) {
        case simh::EWord::EndOfMedium: return EScanEnd::Done;
        case simh::EWord::Invalid: return EScanEnd::Invalid;
        case simh::EWord::TapeMark:
            if (!appendEntry(offset, 0, simh::kTapeMarkFlag))
                return refused();
            scan.lastWasTapeMark = true;
            stats.m_nTotalBytes += simh::kWordSize;
            ++fileNumber;
            if (!scan.fileStats.Append(stats))
                return EScanEnd::OutOfMemory;
            stats = CFileStats{};
            break;
        case simh::EWord::Marker: stats.m_nTotalBytes += simh::kWordSize; break;
        case simh::EWord::Record:
        case simh::EWord::BadRecord:
        case simh::EWord::PrivateRecord: {
            const std::uint32_t length = simh::RecordLength(word);
            const auto padded = static_cast<std::int64_t>(simh::PaddedLength(length));
            const std::int64_t dataStart = offset + simh::kWordSize;
            const std::int64_t recordEnd = dataStart + padded + simh::kWordSize;
            walker.Skip(static_cast<std::uint32_t>(padded));
            bool whole = recordEnd <= fileSize;
            if (whole) {
                std::uint32_t trailer = 0;
                if (!readWord(&trailer, &read)) {
                    scan.error = platform::GetLastError();
                    return EScanEnd::ReadError;
                }
                if (read != simh::kWordSize || trailer != word)
                    return EScanEnd::Invalid;  // the chain of lengths breaks here
            }
            if (kind == simh::EWord::PrivateRecord) {
                // Not tape data; a cut one is cut like any other record.
                if (!whole)
                    return EScanEnd::Invalid;
                stats.m_nTotalBytes += recordEnd - offset;
                break;
            }
            const std::uint8_t bad = kind == simh::EWord::BadRecord ? simh::kBad : 0;
            std::uint32_t done = 0;
            std::int64_t at = offset;
            while (done < length) {
                const std::uint32_t len = std::min(length - done, simh::kMaxEntryData);
                std::uint8_t flags = bad;
                if (done == 0)
                    flags |= simh::kBob;
                if (done + len == length)
                    flags |= simh::kEob | ((length & 1u) != 0 ? simh::kPad : 0);
                if (!appendEntry(at, static_cast<std::uint16_t>(len), flags))
                    return refused();
                at += simh::SpanOf(flags, static_cast<std::uint16_t>(len));
                done += len;
                stats.m_nChunks += 1;
            }
            scan.lastWasTapeMark = false;
            stats.m_nDataBytes += length;
            if (!whole) {
                // A copy that stopped inside the record: the statistics keep
                // what the file holds once the document takes the data it
                // misses (missingBytes) off again.
                const std::int64_t dataEnd = dataStart + length;
                scan.missingBytes = dataEnd > fileSize ? dataEnd - fileSize : 0;
                stats.m_nTotalBytes += fileSize - offset + scan.missingBytes;
                return EScanEnd::DataCut;
            }
            stats.m_nTotalBytes += recordEnd - offset;
            break;
        }
        }
        if (!progress.At(walker.Position()))
            return EScanEnd::Cancelled;
    }
}

}  // namespace

EScanEnd ScanChunks(platform::File& file, CTapeScan& scan, CScanListener& listener)
{
    // The index and the statistics say so themselves when refused memory;
    // the walker's buffers and the side lists throw.
    try {
        switch (scan.format->headerClass) {
        case EHeaderClass::FakeTape: return WalkChunks<EHeaderClass::FakeTape>(file, scan, listener);
        case EHeaderClass::Simh: return WalkSimh(file, scan, listener);
        case EHeaderClass::Aws: break;
        }
        return WalkChunks<EHeaderClass::Aws>(file, scan, listener);
    } catch (const std::bad_alloc&) {
        return EScanEnd::OutOfMemory;
    }
}
