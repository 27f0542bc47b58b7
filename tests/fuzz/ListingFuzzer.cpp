// libFuzzer entry: arbitrary bytes as a tape image through the scan, the
// listing pass and both reports.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/common/TempDir.h"
#include "tests/fuzz/ListingRun.h"

namespace {

// The last input stays in the scratch directory, up to the size of the
// largest image. ORDAVIS_FUZZ_SCRATCH names a directory that the caller owns
// and removes (the fuzz script does, also after a crash, which skips exit
// handlers); without it the target makes one of its own in memory where it
// can, which goes when the process exits.
const std::string& ScratchDir()
{
    static const std::string dir = [] {
        if (const char* given = std::getenv("ORDAVIS_FUZZ_SCRATCH"); given != nullptr && *given != '\0')
            return std::string(given);
        static const TempDir made(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        return made.Path();
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RunListingOnBytes(data, size, ScratchDir());
    return 0;
}
