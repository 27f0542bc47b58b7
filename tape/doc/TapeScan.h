#pragma once
// The walk over the chunk headers of an opened tape image: the chunk index,
// the statistics of each physical file and the flag bits seen, built in one
// pass. The document's scan runs it on the user-interface thread; a scan
// ahead (tape/doc/ScanAhead.h) runs it on a worker thread while the window starts.

#include <cstdint>
#include "platform/ErrorCodes.h"
#include "platform/File.h"
#include "tape/doc/ChunkIndex.h"
#include "tape/doc/FileStats.h"
#include "tape/doc/FileStatsTable.h"
#include "tape/format/TapeFormats.h"

// The format of an image as the browser recognises it (ERecognitionRule::Open
// in tape/format/TapeFormats.h): an empty file counts as an AWSTAPE image
// without chunks; one of 1 to 3 bytes holds no header of any format. A read
// error leaves its code in platform::GetLastError.
[[nodiscard]] inline CRecognition DetectTapeFormat(platform::File& file)
{
    return RecogniseTapeFormat(file, ERecognitionRule::Open);
}

// What the walk tells on its way: at each new whole percentage of the file,
// and at least every kChunksPerPoll chunks.
class CScanListener {
public:
    static constexpr std::uint32_t kChunksPerPoll = 65536;

    virtual ~CScanListener() = default;
    virtual void Percent(int percent) = 0;
    // True to stop the walk (it ends Cancelled).
    [[nodiscard]] virtual bool Cancelled() = 0;

protected:
    CScanListener() = default;
    CScanListener(const CScanListener&) = default;
    CScanListener& operator=(const CScanListener&) = default;
};

enum class EScanEnd {
    Done,           // the image ended after a complete chunk
    ReadError,      // CTapeScan::error tells which
    Invalid,        // a header broke the format's rules or was cut short
    DataCut,        // the last chunk's header announces more data than the file holds
    TooManyChunks,  // more chunks than a 32-bit chunk number reaches
    OutOfMemory,    // the system refused memory for the index or the statistics
    Cancelled,
};

struct CTapeScan {
    explicit CTapeScan(const CTapeFormat& format) : format(&format), chunks(format) {}

    const CTapeFormat* format;
    CChunkIndex chunks;
    CFileStatsTable fileStats;          // files closed by a tapemark
    CFileStats current;                 // the file after the last tapemark so far
    bool lastWasTapeMark = false;
    std::uint8_t flags1Seen = 0;        // OR of flags byte 1 of every header read
    std::uint8_t flags2Seen = 0;
    platform::ErrorCode error = 0;      // the read error of EScanEnd::ReadError
    std::int64_t missingBytes = 0;      // of EScanEnd::DataCut: how much of the last chunk's data is not there

    // The file after the last tapemark joins the statistics, unless the
    // image ended with a tapemark. False when there is no memory for it.
    [[nodiscard]] bool CloseLastFile() { return lastWasTapeMark || fileStats.Append(current); }
};

// Walks the whole image from offset 0, appending to scan.
[[nodiscard]] EScanEnd ScanChunks(platform::File& file, CTapeScan& scan, CScanListener& listener);
