#include "fixer/ProcessTapeFile.h"

#include <cstring>
#include <type_traits>

#include "fixer/KindMemo.h"
#include "fixer/PrintMessage.h"
#include "fixer/Spinner.h"
#include "platform/ErrorCodes.h"
#include "tape/format/AWS.h"
#include "tape/format/ChunkWalker.h"
#include "tape/format/FKT.h"
#include "tape/format/SIMH.h"
#include "utility/ErrorText.h"
#include "utility/FilePointer.h"
#include "utility/TerminalText.h"

namespace {

enum class EWalkResult { Intact, Broken, ReadFailed };

// The current length of a header given as raw bytes, the AWSTAPE one inline
// in the walk.
template <class THdr>
std::uint16_t CurLenOf(const std::uint8_t* raw);

template <>
std::uint16_t CurLenOf<CAWSChunkHdr>(const std::uint8_t* raw)
{
    return AwsCurLen(raw);
}

template <>
std::uint16_t CurLenOf<CFKTChunkHdr>(const std::uint8_t* raw)
{
    return CFKTChunkHdr(raw).CurLen();
}

// Walks the chain from the first byte, one header at a time, keeping in the
// chunk index what a repair needs. The header class is a template argument so
// that the work per chunk needs no virtual call.
template <class THdr>
EWalkResult WalkChain(CFixerRun& run)
{
    constexpr std::size_t kHdrSize = THdr::kSize;
    CChunkWalker walker(run.fileHandle, kHdrSize);
    CKindMemo<THdr> kinds;
    std::uint8_t raw[kHdrSize];
    std::int32_t file = 0;
    // A last header that announces more data than the file holds is a break
    // like any other: the copy stopped inside the block.
    const std::int64_t fileSize = run.walkedStamp.size;
    if (fileSize < 0)
        return EWalkResult::ReadFailed;
    for (;;) {
        run.CountHeader();
        if (run.progress)
            WriteSpinner(run.filesSeen, run.headersRead);
        const std::int64_t offset = walker.Position();
        const std::uint8_t* hdr = walker.NextBufferedHeader();
        if (hdr == nullptr) {
            std::size_t got = 0;
            if (!walker.ReadHeader(raw, &got))
                return EWalkResult::ReadFailed;
            if (got == 0)
                return EWalkResult::Intact;  // the chain ends exactly at the end of the file
            if (got < kHdrSize)
                return EWalkResult::Broken;  // a header cut short by the end of the file
            hdr = raw;
        }
        const int kind = kinds.KindOf(hdr);
        if (kind == ckInvalid)
            return EWalkResult::Broken;
        const std::uint16_t len = kind == ckTapeMark ? 0 : CurLenOf<THdr>(hdr);
        if (offset + static_cast<std::int64_t>(kHdrSize) + len > fileSize)
            return EWalkResult::Broken;
        run.chunkIndex.Append<THdr::kClass>(offset, hdr, file, kind);
        if (kind == ckTapeMark)
            ++file;
        else
            walker.Skip(len);
    }
}

// Walks a SIMH image's chain of lengths: every record's trailing length must
// equal its leading one. The end-of-medium marker ends the chain (what
// follows it is no part of the tape); gap and private markers are passed
// over, and the cut-back point stays at the last whole record or tapemark.
EWalkResult WalkSimhChain(CFixerRun& run)
{
    CChunkWalker walker(run.fileHandle, simh::kWordSize, nullptr);
    std::int32_t file = 0;
    const std::int64_t fileSize = run.walkedStamp.size;
    if (fileSize < 0)
        return EWalkResult::ReadFailed;
    auto readWord = [&](std::uint32_t* word) -> int {
        std::uint8_t raw[simh::kWordSize];
        const std::uint8_t* bytes = walker.NextBufferedHeader();
        std::size_t got = simh::kWordSize;
        if (bytes == nullptr) {
            if (!walker.ReadHeader(raw, &got))
                return -1;
            bytes = raw;
        }
        if (got == simh::kWordSize)
            *word = simh::Word(bytes);
        return static_cast<int>(got);
    };
    for (;;) {
        run.CountHeader();
        if (run.progress)
            WriteSpinner(run.filesSeen, run.headersRead);
        const std::int64_t offset = walker.Position();
        std::uint32_t word = 0;
        const int got = readWord(&word);
        if (got < 0)
            return EWalkResult::ReadFailed;
        if (got == 0)
            return EWalkResult::Intact;
        if (got < static_cast<int>(simh::kWordSize))
            return EWalkResult::Broken;
        switch (simh::Classify(word)) {
        case simh::EWord::EndOfMedium: return EWalkResult::Intact;
        case simh::EWord::Invalid: return EWalkResult::Broken;
        case simh::EWord::Marker: continue;
        case simh::EWord::TapeMark:
            run.chunkIndex.AppendEnd(offset + simh::kWordSize, file);
            ++file;
            continue;
        case simh::EWord::Record:
        case simh::EWord::BadRecord:
        case simh::EWord::PrivateRecord: break;
        }
        const auto padded = static_cast<std::int64_t>(simh::PaddedLength(simh::RecordLength(word)));
        const std::int64_t end = offset + simh::kWordSize + padded + simh::kWordSize;
        if (end > fileSize)
            return EWalkResult::Broken;
        walker.Skip(static_cast<std::uint32_t>(padded));
        std::uint32_t trailer = 0;
        const int trailerGot = readWord(&trailer);
        if (trailerGot < 0)
            return EWalkResult::ReadFailed;
        if (trailerGot != static_cast<int>(simh::kWordSize) || trailer != word)
            return EWalkResult::Broken;
        run.chunkIndex.AppendEnd(end, file);
    }
}

}  // namespace

void ListFile(const CFixerRun& run, const char* prefix, const char* note)
{
    PrintMessage(stdout, "%s%s%s\n", prefix, LocalForTerminal(run.currentPath).c_str(), note);
}

void CloseTapeFile(CFixerRun& run)
{
    run.chunkIndex.RemoveAll();
    run.fileHandle.Close();
}

void ReportFileError(CFixerRun& run, const char* what)
{
    run.lastError = platform::GetLastError();
    PrintMessage(stderr, "** ERROR %s file \"%s\": %s\n", what, LocalForTerminal(run.currentPath).c_str(),
                 AnsiForTerminal(FormatLastError(run.lastError)).c_str());
    if (!run.keepGoing)
        run.exitStatus = -1;
}

bool RepairTapeFile(CFixerRun& run)
{
    if (run.readOnly || !run.HasWriteAccess())
        return true;

    platform::File& file = run.fileHandle;
    // The lock keeps other holders out, but a program that takes none (an
    // emulator still writing the tape) could have written since the walk:
    // what the walk saw is then no reason to cut.
    if (file.ChangeStamp() != run.walkedStamp) {
        run.lastError = platform::GetLastError();
        PrintMessage(stderr, "** ERROR writing file \"%s\": the file changed while it was checked; it was left as it is\n",
                     LocalForTerminal(run.currentPath).c_str());
        if (!run.keepGoing)
            run.exitStatus = -1;
        return false;
    }
    if (!run.chunkIndex.IsEmpty()) {
        const std::int64_t end = run.chunkIndex.EndOffset();
        if (SetFilePointer64(file, end, 0) != end || !file.SetEndOfFile()) {
            ReportFileError(run, "writing");
            return false;
        }
        return true;
    }

    // No chunk of the file ends a block: what is left is a lone tapemark.
    std::size_t written = 0;
    if (SetFilePointer64(file, 0, 0) != 0 || !file.Write(run.format->tapeMark, run.format->tapeMarkSize, &written) ||
        !file.SetEndOfFile()) {
        ReportFileError(run, "writing");
        return false;
    }
    return true;
}

bool ProcessTapeFile(CFixerRun& run)
{
    run.CountFile();
    if (run.progress) {
        WriteSpinner(run.filesSeen, run.headersRead);
        std::fflush(stdout);
    }
    CloseTapeFile(run);

    run.accessMode = run.readOnly ? platform::Access::Read : platform::Access::ReadWrite;
    if (!run.fileHandle.OpenExclusiveAt(run.currentDirectory, run.currentName, run.accessMode, run.followLink)) {
        run.lastError = platform::GetLastError();
        bool opened = false;
        if (!run.readOnly && run.lastError == platform::kErrorAccessDenied) {
            // Write access refused: the file is still checked, and listed
            // rather than repaired when broken.
            run.accessMode = platform::Access::Read;
            opened = run.fileHandle.OpenExclusiveAt(run.currentDirectory, run.currentName, platform::Access::Read,
                                                    run.followLink);
        }
        if (!opened) {
            ReportFileError(run, "opening");
            CloseTapeFile(run);
            return false;
        }
    }

    // Recognition by the first bytes, judged only by the bytes the file
    // has: a file too short to hold one whole valid header of its format is
    // not a tape image (tape/format/TapeFormats.h).
    const CRecognition recognised = RecogniseTapeFormat(run.fileHandle, ERecognitionRule::Check);
    if (recognised.readError) {
        ReportFileError(run, "reading");
        CloseTapeFile(run);
        return false;
    }
    if (recognised.format == nullptr) {
        // Left untouched, and open until the next file or the end of the run.
        if (run.verbose)
            ListFile(run, ".. ");
        return true;
    }
    run.format = recognised.format;

    run.walkedStamp = run.fileHandle.ChangeStamp();
    EWalkResult walk = EWalkResult::Intact;
    switch (run.format->headerClass) {
    case EHeaderClass::FakeTape: walk = WalkChain<CFKTChunkHdr>(run); break;
    case EHeaderClass::Simh: walk = WalkSimhChain(run); break;
    case EHeaderClass::Aws: walk = WalkChain<CAWSChunkHdr>(run); break;
    }
    if (walk == EWalkResult::ReadFailed) {
        ReportFileError(run, "reading");
        CloseTapeFile(run);
        return false;
    }

    bool repairFailed = false;
    if (walk == EWalkResult::Broken) {
        repairFailed = !RepairTapeFile(run);
        run.CountBrokenFile();
    }
    // A failed repair leaves the file needing repair, like a read-only one.
    const bool repaired = walk == EWalkResult::Broken && run.HasWriteAccess() && !repairFailed;
    CloseTapeFile(run);

    if (walk == EWalkResult::Broken && !run.quiet)
        ListFile(run, repaired ? "!! " : "/r ");
    else if (walk == EWalkResult::Intact && run.verbose)
        ListFile(run, "OK ");
    return !repairFailed;
}
