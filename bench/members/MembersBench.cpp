// Ordavis64 --members and --extract --all-members against --extract of the
// same data set raw, side by side in one run, on a library unloaded onto a
// compressed-free tape: members of FB 80 text in 27,920-byte blocks, two
// blocks to a track as on a 3390.
//
//   members_bench ORDAVIS64 [WORK_DIR]
//
// MEMBERS_BENCH_MB sets the library's size (default 400).

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/BenchText.h"
#include "bench/common/ChildRun.h"
#include "tests/tape/members/UnloadWriter.h"

namespace {

constexpr int kRuns = 3;
constexpr std::size_t kBlockSize = 27920;  // 349 records of 80 bytes
// With 27,920-byte blocks, each member holds 558,400 bytes of data.
constexpr int kBlocksPerMember = 20;

// Lets --members write its listing through a shell redirect into a file, as a user would run it,
// rather than into this process's pipe.
std::vector<std::string> Shell(const std::string& command) { return {"/bin/sh", "-c", command}; }

// Runs the command kRuns times and stops the whole bench at the first non-zero exit. The lowest
// wall time and the lowest processor time are kept separately, so they may come from different
// runs, while the peak memory is the largest seen in any run.
CChildMeasure Measure(const std::vector<std::string>& argv, const char* what)
{
    CChildMeasure best;
    for (int run = 0; run < kRuns; ++run) {
        const CChildMeasure m = RunMeasured(argv);
        if (m.exitCode != 0) {
            std::printf("%s failed with status %d\n", what, m.exitCode);
            std::exit(1);
        }
        best.seconds = run == 0 ? m.seconds : std::min(best.seconds, m.seconds);
        best.cpuSeconds = run == 0 ? m.cpuSeconds : std::min(best.cpuSeconds, m.cpuSeconds);
        best.maxRssKiB = std::max(best.maxRssKiB, m.maxRssKiB);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: members_bench ORDAVIS64 [WORK_DIR]\n");
        return 2;
    }
    const std::string ordavis = argv[1];
    const std::filesystem::path work =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path() / "ordavis-members-bench";
    std::filesystem::create_directories(work);
    // With the default of 400 MB this is 400,000,000 / (27,920 × 20) = 716.3, truncated to 716
    // members. The max keeps at least one member when the variable asks for less than one member's
    // worth.
    const std::uint64_t members = std::max<std::uint64_t>(
        1, NumberFromEnv("MEMBERS_BENCH_MB", 400) * 1000000 / (kBlockSize * kBlocksPerMember));

    unloadtest::Library library;
    library.lrecl = 80;
    library.blksize = kBlockSize;
    library.blocksPerTrack = 2;
    library.entriesPerBlock = 18;
    // Every byte comes from a cycle of nine values starting at 0xC1, so the member data is not all
    // one value.
    unloadtest::Bytes block(kBlockSize);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(0xC1 + i % 9);
    for (std::uint64_t m = 0; m < members; ++m) {
        unloadtest::Member member;
        member.name = "M" + std::to_string(m);
        // Every member gets the same 20 copies of this one block. Only the names, M0, M1 and so
        // on, differ.
        member.blocks.assign(kBlocksPerMember, block);
        library.members.push_back(std::move(member));
    }
    const std::string image = (work / "library.aws").string();
    {
        // The records and the built image live only in this scope, and the members are cleared.
        // All of that memory is released before malloc_trim below and before any child starts.
        const std::vector<unloadtest::Bytes> records = unloadtest::UnloadRecords(library);
        library.members.clear();
        const tapebuild::Image built = unloadtest::UnloadTape(records, tapebuild::Format::Aws, 32760);
        built.WriteTo(image);
    }
    // The children begin as copies of this process: give back the memory the
    // image was built in, or their peaks would count it.
    malloc_trim(0);
    const std::string out = (work / "out").string();
    const std::string folder = (work / "members").string();
    std::printf("Image: %s, %s, a library of %s members of %d blocks of %zu bytes; %d runs, best\n", image.c_str(),
                Bytes(std::filesystem::file_size(image)).c_str(), Grouped(members).c_str(), kBlocksPerMember,
                kBlockSize, kRuns);

    (void)RunMeasured({ordavis, "--extract", "--force", "2", image, "-o", out});  // warm the page cache
    // The raw extract is the baseline: every ratio printed below divides by its wall or processor
    // time.
    const CChildMeasure raw = Measure({ordavis, "--extract", "--force", "2", image, "-o", out}, "--extract");
    const CChildMeasure list =
        Measure(Shell("'" + ordavis + "' --members 2 '" + image + "' > '" + out + "'"), "--members");
    const CChildMeasure all =
        Measure({ordavis, "--extract", "--force", "2", image, "--all-members", folder}, "--all-members");
    std::printf("                                        wall              cpu\n");
    std::printf("--extract 2 IMAGE -o FILE (raw):        %6.3f s          %6.3f s          peak %ld KiB\n",
                raw.seconds, raw.cpuSeconds, raw.maxRssKiB);
    // The goals are only printed beside the ratios; nothing compares against them, and the bench
    // returns 0 either way.
    std::printf("--members 2 IMAGE > FILE:               %6.3f s (%.2fx)  %6.3f s (%.2fx)  goal 1.5x raw, peak %ld KiB\n",
                list.seconds, list.seconds / raw.seconds, list.cpuSeconds, list.cpuSeconds / raw.cpuSeconds,
                list.maxRssKiB);
    std::printf("--extract 2 IMAGE --all-members DIR:    %6.3f s (%.2fx)  %6.3f s (%.2fx)  goal 2x raw, peak %ld KiB\n",
                all.seconds, all.seconds / raw.seconds, all.cpuSeconds, all.cpuSeconds / raw.cpuSeconds,
                all.maxRssKiB);
    // The work directory itself is kept; only the image, the output file and the member folder are
    // removed.
    std::filesystem::remove(image);
    std::filesystem::remove(out);
    std::filesystem::remove_all(folder);
    return 0;
}
