#pragma once
// The blocks of one data file in tape order, whatever the image's format:
// compressed blocks inflated on every core ahead of the reader, plain
// blocks read a megabyte at a time, anything else one block at a time.
// For readers that look inside a data set (its records, a library's
// members) rather than copy it: each block is handed over by pointer, so
// memory stays bounded by the largest block.

#include <cstdint>
#include <string>
#include <vector>

#include "tape/extract/Deblocker.h"
#include "tape/extract/TapeFiles.h"

class COrdavisDoc;
class CProgressJob;

// Receives the blocks in order. False stops the walk; the receiver keeps
// its own reason.
class CBlockSink {
public:
    virtual ~CBlockSink() = default;
    [[nodiscard]] virtual bool Block(const std::uint8_t* data, std::size_t length, const CBlockPlace& place) = 0;

protected:
    CBlockSink() = default;
    CBlockSink(const CBlockSink&) = default;
    CBlockSink& operator=(const CBlockSink&) = default;
};

struct CFileReadResult {
    bool ok = false;
    bool cancelled = false;
    bool stoppedBySink = false;         // the sink refused a block or record
    std::string error;                  // damage: names block and byte
    std::vector<std::string> warnings;  // damage that did not stop the read
    std::uint64_t bytesRead = 0;        // the blocks' bytes, after decompression
};

// Hands every block of file to sink. progress (may be null) follows the
// file's chunks; its Cancel stops the walk. keepGoing takes a block that
// cannot be decompressed as stored, with a warning.
[[nodiscard]] CFileReadResult ReadFileBlocks(COrdavisDoc& doc, const CTapeFile& file, CBlockSink& sink,
                                             bool keepGoing, CProgressJob* progress);

// The same, deblocked: every record of file in format to sink.
[[nodiscard]] CFileReadResult ReadFileRecords(COrdavisDoc& doc, const CTapeFile& file, const CRecordFormat& format,
                                              CRecordSink& sink, bool keepGoing, CProgressJob* progress);

// Why the block at chunk could not be read whole: the image ends inside it,
// or it is larger than the block buffer.
[[nodiscard]] std::string ReadFailureText(COrdavisDoc& doc, std::int32_t chunk);
// When file is the last of an image whose end cut a block the scan could not
// take in, the error that names it; else empty. lastBlock: the file's last
// block read.
[[nodiscard]] std::string CutEndText(COrdavisDoc& doc, const CTapeFile& file, std::int32_t lastBlock);
