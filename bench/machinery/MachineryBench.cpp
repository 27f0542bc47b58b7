// What each piece of machinery that exists for speed buys, measured against
// the same work without it, side by side in one run:
//  - the kernel I/O ring that reads predicted chunk headers in batches,
//    on a real (not sparse) image of large blocks, cold and warm;
//  - transparent huge pages for the chunk index and the listing's tables;
//  - the window module, which the report commands never load.
// The scan-ahead thread and the list view are measured by browser_bench.
//
// usage: machinery_bench ORDAVIS64 [WORK_DIR]; the window module is the one
// beside ORDAVIS64.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/BenchImages.h"
#include "bench/common/ChildRun.h"
#include "platform/File.h"
#include "tape/format/ChunkWalker.h"
#include "tests/builder/PlanWriter.h"

namespace {

constexpr int kRounds = 3;
constexpr std::uint32_t kLargeBlock = 32760;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// An AWSTAPE image of 32,760-byte blocks holding real bytes, written to the
// disk, so that a cold read really goes to the device.
CBenchImage MakeRealLargeBlockImage(const std::string& path, std::uint64_t bytes)
{
    tapebuild::TapeWriter out(path, tapebuild::Format::Aws);
    std::vector<std::uint8_t> block(kLargeBlock);
    const std::uint64_t blocks = bytes / (6 + kLargeBlock);
    for (std::uint64_t b = 0; b < blocks; ++b) {
        for (std::size_t i = 0; i < block.size(); i += 64)
            block[i] = static_cast<std::uint8_t>(b + i);
        out.WriteBlock(block);
    }
    out.WriteTapeMark();
    out.Finish();
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::close(fd);
    }
    return {path, out.BytesWritten(), blocks + 1};
}

// Drops the image's clean pages from the page cache; gives the share of its
// pages still resident afterwards, so that the run can say how cold it was.
double Evict(const std::string& path, std::uint64_t size)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 1;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    double resident = 1;
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED) {
        const long page = ::sysconf(_SC_PAGESIZE);
        std::vector<unsigned char> in((size + page - 1) / page);
        if (::mincore(map, size, in.data()) == 0)
            resident = static_cast<double>(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; })) /
                       static_cast<double>(in.size());
        ::munmap(map, size);
    }
    ::close(fd);
    return resident;
}

// Walks every chunk header of the image as the scan does, with the ring's
// batched read-ahead or one read per header. Gives the seconds, or -1 when
// the walk did not reach the end of the image.
double WalkHeaders(const std::string& path, std::uint64_t size, bool ring)
{
    platform::File file;
    if (!file.OpenExclusive(path, platform::Access::Read))
        return -1;
    const auto start = std::chrono::steady_clock::now();
    CChunkWalker walker = ring ? CChunkWalker(file, 6) : CChunkWalker(file, 6, nullptr);
    std::uint8_t header[6];
    std::size_t got = 0;
    while (walker.ReadHeader(header, &got) && got == sizeof header)
        walker.Skip(static_cast<std::uint32_t>(header[0] | header[1] << 8));
    const double seconds = Seconds(start);
    return static_cast<std::uint64_t>(walker.Position()) >= size ? seconds : -1;
}

struct CPair {
    double with = 0;
    double without = 0;
};

// Takes turns between the two sides and keeps each side's best time: on a
// shared machine one run measures the neighbours as much as the program.
template <typename Run>
CPair BestOfTurns(Run run)
{
    CPair best {1e30, 1e30};
    for (int round = 0; round < kRounds; ++round) {
        best.with = std::min(best.with, run(true));
        best.without = std::min(best.without, run(false));
    }
    return best;
}

void PrintPair(const char* what, const CPair& p, const char* withName, const char* withoutName)
{
    std::printf("  %-34s %s %7.3f s   %s %7.3f s   %5.2fx\n", what, withName, p.with, withoutName, p.without,
                p.without / p.with);
}

int MeasureRing(const std::filesystem::path& work)
{
    const CBenchImage image = MakeRealLargeBlockImage((work / "blocks32760.aws").string(), std::uint64_t{1} << 30);
    std::printf("Kernel I/O ring read-ahead: walking the headers of %s\n", image.path.c_str());
    std::printf("  %.2f GiB of %u-byte blocks with real data, %llu chunks\n", image.size / double(1ull << 30),
                kLargeBlock, static_cast<unsigned long long>(image.chunks));
    double coldest = 0;
    bool failed = false;
    const CPair cold = BestOfTurns([&](bool ring) {
        coldest = std::max(coldest, Evict(image.path, image.size));
        const double s = WalkHeaders(image.path, image.size, ring);
        failed |= s < 0;
        return s;
    });
    (void)WalkHeaders(image.path, image.size, false);
    const CPair warm = BestOfTurns([&](bool ring) {
        const double s = WalkHeaders(image.path, image.size, ring);
        failed |= s < 0;
        return s;
    });
    if (failed) {
        std::printf("  a walk did not reach the end of the image\n");
        return 1;
    }
    std::printf("  (cold runs start with at most %.1f%% of the image's pages cached)\n", coldest * 100);
    PrintPair("cold page cache", cold, "ring", "one read each");
    PrintPair("warm page cache", warm, "ring", "one read each");
    return 0;
}

// The report command's whole run with the kernel's huge pages allowed (the
// mappings ask for them) and with them switched off for the process.
int MeasureHugePages(const std::string& self, const std::string& ordavis, const std::filesystem::path& work)
{
    std::string mode;
    std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), mode);
    const CBenchImage image = MakeSmallBlockImage((work / "blocks80.aws").string(), std::uint64_t{1} << 30);
    std::printf("Huge pages for the index and the listing: Ordavis64 --summary on %s\n", image.path.c_str());
    std::printf("  %llu chunks; the kernel's setting: %s\n", static_cast<unsigned long long>(image.chunks),
                mode.c_str());
    (void)RunMeasured({ordavis, "--summary", image.path});
    bool failed = false;
    long peakWith = 0, peakWithout = 0;
    const CPair p = BestOfTurns([&](bool huge) {
        const CChildMeasure m = huge ? RunMeasured({ordavis, "--summary", image.path})
                                     : RunMeasured({self, "--no-huge-pages", ordavis, "--summary", image.path});
        failed |= m.exitCode != 0;
        (huge ? peakWith : peakWithout) = m.maxRssKiB;
        return m.seconds;
    });
    if (failed) {
        std::printf("  a run failed\n");
        return 1;
    }
    PrintPair("--summary", p, "huge", "small pages");
    std::printf("  peak memory: %.1f MiB with huge pages, %.1f MiB without\n", peakWith / 1024.0,
                peakWithout / 1024.0);
    return 0;
}

// What a report command would pay if the window's libraries were linked into
// the program: a process that only loads the window module, against a whole
// report command, which does not load it.
int MeasureWindowModule(const std::string& self, const std::string& ordavis, const std::string& module,
                        const std::filesystem::path& work)
{
    const std::string tiny = (work / "tiny.aws").string();
    tapebuild::TapeWriter out(tiny, tapebuild::Format::Aws);
    const std::vector<std::uint8_t> record(80, 0x40);
    out.WriteBlock(record);
    out.WriteTapeMark();
    out.Finish();
    std::printf("Window module loaded at run time: %s\n", module.c_str());
    bool failed = false;
    const CPair p = BestOfTurns([&](bool report) {
        const CChildMeasure m =
            report ? RunMeasured({ordavis, "--summary", tiny}) : RunMeasured({self, "--load-module", module});
        failed |= m.exitCode != 0;
        return m.seconds;
    });
    if (failed) {
        std::printf("  a run failed\n");
        return 1;
    }
    PrintPair("one-block --summary / module load", p, "report", "load alone");
    return 0;
}

// Child mode: runs a program with huge pages off; the setting is inherited
// across exec.
int ExecWithoutHugePages(char** argv)
{
    if (::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0)
        return 126;
    ::execv(argv[0], argv);
    std::perror(argv[0]);
    return 127;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--no-huge-pages")
        return ExecWithoutHugePages(argv + 2);
    if (argc == 3 && std::string(argv[1]) == "--load-module") {
        // Loads the module and its libraries as a program linked with them
        // would at its start, binding every symbol.
        if (::dlopen(argv[2], RTLD_NOW | RTLD_LOCAL) != nullptr)
            return 0;
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 126;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: machinery_bench ORDAVIS64 [WORK_DIR]\n");
        return 2;
    }
    const std::string ordavis = argv[1];
    const std::string module = (std::filesystem::path(ordavis).parent_path() / "libordaviswindow.so").string();
    const std::filesystem::path work =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path() / "ordavis-machinery-bench";
    std::filesystem::create_directories(work);
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    std::printf("best of %d turns of each side; %u cores\n\n", kRounds, std::thread::hardware_concurrency());
    int status = MeasureRing(work);
    std::printf("\n");
    status |= MeasureHugePages(self, ordavis, work);
    std::printf("\n");
    status |= MeasureWindowModule(self, ordavis, module, work);
    std::filesystem::remove_all(work);
    return status;
}
