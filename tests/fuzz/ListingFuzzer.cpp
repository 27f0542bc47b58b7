// libFuzzer entry: arbitrary bytes as a tape image through the scan, the
// listing pass and both reports.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/ListingRun.h"

namespace {

const std::string& ScratchDir()
{
    static const std::string dir = [] {
        const char* shm = "/dev/shm";
        std::string pattern = std::string(::access(shm, W_OK) == 0 ? shm : "/tmp") + "/ordavis-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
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
