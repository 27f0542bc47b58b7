#pragma once
// The run state of one Ordamend64 process: the options of the command line,
// the counters and exit status, and the one tape image open at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "fixer/ChunkIndexTail.h"
#include "platform/File.h"
#include "tape/format/TapeFormats.h"

class CFixerRun {
public:
    CFixerRun() = default;
    CFixerRun(const CFixerRun&) = delete;
    CFixerRun& operator=(const CFixerRun&) = delete;

    // Options (the command line).
    bool readOnly = false;   // /r: never write to a file
    bool keepGoing = false;  // /k: opening and reading errors neither stop the run nor set -1
    bool subdirs = false;    // /s: search matching directories too
    bool verbose = false;    // /v: also list intact files and files that are not tape images
    bool quiet = false;      // /q or /p: list no file at all
    bool progress = false;   // /p: show the spinner

    // +1 for every broken file up to kMaxBrokenCount; -1 after an error
    // without /k, and then it stays.
    std::int32_t exitStatus = 0;
    std::int32_t filesSeen = 0;
    // Never reset between files, so the spinner keeps turning across files.
    std::int32_t headersRead = 0;

    platform::File fileHandle;
    platform::File::Stamp walkedStamp;  // the file as the walk began
    platform::Access accessMode = platform::Access::Read;  // what the open image was granted
    std::uint32_t lastError = 0;
    const CTapeFormat* format = &kAwsTapeFormat;  // of the image being walked

    // Every file argument in command-line order, and the one being walked.
    std::vector<std::string> fileArguments;
    std::string fileArgument;
    // The file being processed: its absolute path for the listing, and the
    // directory and name it is opened by, so that the kernel resolves the
    // file the search found rather than a path rebuilt as text.
    std::string currentPath;
    int currentDirectory = platform::kCurrentDirectory;
    std::string currentName;
    bool followLink = true;  // a name typed without wildcards; no entry a search met

    CChunkIndexTail chunkIndex;

    [[nodiscard]] bool HasWriteAccess() const { return accessMode == platform::Access::ReadWrite; }

    // The exit status is one byte: a count beyond this would wrap to 0 ("all
    // intact") or reach 255, the code of -1 ("error"). 254 means "254 or more".
    static constexpr std::int32_t kMaxBrokenCount = 254;

    // Counts one broken file. A run that has already failed keeps its -1: a
    // broken file found after an error must not turn the failure into a count.
    void CountBrokenFile()
    {
        if (exitStatus >= 0 && exitStatus < kMaxBrokenCount)
            ++exitStatus;
    }

    // Counters wrap as 32-bit values do rather than overflowing.
    void CountFile() { filesSeen = static_cast<std::int32_t>(static_cast<std::uint32_t>(filesSeen) + 1u); }
    void CountHeader() { headersRead = static_cast<std::int32_t>(static_cast<std::uint32_t>(headersRead) + 1u); }
};
