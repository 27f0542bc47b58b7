// libFuzzer entry: arbitrary bytes as a tape image through the scan, the
// listing pass and both reports.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/fuzz/ListingRun.h"

namespace {

std::string& MadeScratchDir()
{
    static std::string dir;
    return dir;
}

// The last input stays in the scratch directory, up to the size of the
// largest image: a directory this process made goes when it exits.
void RemoveMadeScratchDir()
{
    std::error_code ec;
    if (!MadeScratchDir().empty())
        std::filesystem::remove_all(MadeScratchDir(), ec);
}

// ORDAVIS_FUZZ_SCRATCH names a directory that the caller owns and removes
// (the fuzz script does, also after a crash, which skips exit handlers);
// without it the target makes one of its own.
const std::string& ScratchDir()
{
    static const std::string dir = [] {
        if (const char* given = std::getenv("ORDAVIS_FUZZ_SCRATCH"); given != nullptr && *given != '\0')
            return std::string(given);
        const char* shm = "/dev/shm";
        std::string pattern = std::string(::access(shm, W_OK) == 0 ? shm : "/tmp") + "/ordavis-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        MadeScratchDir() = pattern;
        std::atexit(RemoveMadeScratchDir);
        return pattern;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RunListingOnBytes(data, size, ScratchDir());
    return 0;
}
