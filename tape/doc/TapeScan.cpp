#include "tape/doc/TapeScan.h"

#include <new>

#include "tape/format/AWS.h"
#include "tape/format/ChunkWalker.h"
#include "tape/format/FKT.h"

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

}  // namespace

EScanEnd ScanChunks(platform::File& file, CTapeScan& scan, CScanListener& listener)
{
    // The index and the statistics say so themselves when refused memory;
    // the walker's buffers and the side lists throw.
    try {
        switch (scan.format->headerClass) {
        case EHeaderClass::FakeTape: return WalkChunks<EHeaderClass::FakeTape>(file, scan, listener);
        case EHeaderClass::Aws: break;
        }
        return WalkChunks<EHeaderClass::Aws>(file, scan, listener);
    } catch (const std::bad_alloc&) {
        return EScanEnd::OutOfMemory;
    }
}
