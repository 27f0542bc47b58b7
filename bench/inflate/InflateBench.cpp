// Compressed tapes on every core against one core, side by side in one run
// on the same images (HET zlib and HET bzip2, 800-byte text blocks), with the
// page cache warm:
//   - inflating every block in memory on one core (the baseline);
//   - `Ordavis64 --summary IMAGE` (scan and size pass) with one thread and
//     with one per core;
//   - `Ordavis64 --extract 1 IMAGE -o FILE` likewise, and with `-o -` into
//     /dev/null: the extraction's own work without the kernel's writing of
//     the file;
//   - writing as many bytes as the extraction writes, in pieces of a batch's
//     size, to a new file on one core: what the file costs the kernel, which
//     on a virtual machine whose memory the host hands back lazily can be
//     several times what it is on one whose memory is its own.
// The thread count goes to the program through ORDAVIS_INFLATE_THREADS. Runs
// alternate between one thread and all, and every figure is the best of
// INFLATE_BENCH_RUNS runs (default 3) with the worst beside it: the machine
// is shared, so the spread is part of the figure, and so is the load average,
// printed before each image and at the end. Each round inflates alone right
// before its commands, and each all-threads run is also set against that
// round's inflating: a host whose cores slow down for a while then slows both
// sides of the ratio. Prints; never fails on a time.
//
//   inflate_bench ORDAVIS64 [WORK_DIR]
//
// INFLATE_BENCH_BLOCKS changes the blocks per image (default 1048576);
// INFLATE_BENCH_ONLY=zlib or bzip2 runs one of the two images.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include "bench/common/BenchText.h"
#include "bench/common/ChildRun.h"
#include "tape/doc/OrdavisDoc.h"
#include "tape/extract/Extract.h"
#include "tape/extract/TapeFiles.h"
#include "tape/report/BlockListing.h"
#include "tests/builder/PlanWriter.h"
#include "utility/Decompress.h"

namespace {

constexpr std::size_t kBlockSize = 800;

struct Spread {
    double best = 0;
    double worst = 0;
    double cpuBest = 0;  // user and system time: what the work costs, whatever else runs
    long maxRssKiB = 0;
    void Add(double seconds, double cpuSeconds, long rssKiB)
    {
        best = best == 0 ? seconds : std::min(best, seconds);
        worst = std::max(worst, seconds);
        cpuBest = cpuBest == 0 ? cpuSeconds : std::min(cpuBest, cpuSeconds);
        maxRssKiB = std::max(maxRssKiB, rssKiB);
    }
};

std::vector<std::uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double Clock(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Inflates every block of a one-chunk-per-block HET image held in memory on
// this thread alone, with the program's own decompressor.
double InflateEveryBlock(const std::vector<std::uint8_t>& image, int method, std::uint64_t* blocks, double* cpu)
{
    const double cpuStart = Clock(CLOCK_THREAD_CPUTIME_ID);
    CDecompressor decompressor;
    std::vector<std::uint8_t> out(65536);
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t count = 0;
    for (std::size_t at = 0; at + 6 <= image.size();) {
        const std::size_t len = image[at] | (image[at + 1] << 8);
        if (len != 0) {
            std::uint32_t size = static_cast<std::uint32_t>(out.size());
            if (!decompressor.Decompress(out.data(), &size, image.data() + at + 6, static_cast<std::uint32_t>(len),
                                         method) ||
                size != kBlockSize)
                throw std::runtime_error("inflate failed");
            ++count;
        }
        at += 6 + len;
    }
    *blocks = count;
    *cpu = Clock(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes bytes bytes of text to a new file at path in pieces of a batch's
// output (2,048 blocks), as extraction writes them; the wall time, with the
// CPU time in cpu.
double WriteAlone(const std::string& path, std::uint64_t bytes, double* cpu)
{
    std::vector<std::uint8_t> piece(2048 * kBlockSize, 'x');
    std::filesystem::remove(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    const double cpuStart = Clock(CLOCK_THREAD_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t done = 0; done < bytes;) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), bytes - done));
        const ssize_t n = ::write(fd, piece.data(), count);
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot write " + path);
        }
        done += static_cast<std::uint64_t>(n);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *cpu = Clock(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
    ::close(fd);
    std::filesystem::remove(path);
    return seconds;
}

class NullSink final : public CMessageSink {
public:
    void ShowMessage(EMessageIcon, const std::string&, const std::string&) override {}
};

// The size pass and the extraction of file 1 in this process: the CPU time
// of the pass's own thread and of all threads. On a machine whose cores are
// busy with other work the wall time says little; the larger of the pass's
// thread and the workers' share (the workers' CPU over their number) is what
// the wall time comes to when the cores are free.
struct InProcess {
    double passCpu = 0;
    double allCpu = 0;
};

InProcess MeasureInProcess(const std::string& path, const std::string& out, int threads, bool extract)
{
    NullSink sink;
    COrdavisSettings settings;
    settings.nInflateThreads = threads;
    COrdavisDoc doc(settings, sink);
    if (!doc.OnOpenDocument(path))
        throw std::runtime_error("cannot open " + path);
    CTapeFiles files;
    if (extract) {
        files.Read(doc);
        std::filesystem::remove(out);
    }
    const double pass0 = Clock(CLOCK_THREAD_CPUTIME_ID);
    const double all0 = Clock(CLOCK_PROCESS_CPUTIME_ID);
    if (extract) {
        if (!ExtractToFile(doc, *files.ByNumber(1), {}, out, nullptr).ok)
            throw std::runtime_error("extraction failed");
    } else {
        CBlockListing listing;
        if (!listing.Populate(doc))
            throw std::runtime_error("size pass failed");
    }
    return {Clock(CLOCK_THREAD_CPUTIME_ID) - pass0, Clock(CLOCK_PROCESS_CPUTIME_ID) - all0};
}

void InProcessRow(const char* what, const std::string& path, const std::string& out, int cores, bool extract,
                  double inflate)
{
    const InProcess one = MeasureInProcess(path, out, 1, extract);
    const InProcess all = MeasureInProcess(path, out, cores, extract);
    const double workers = cores > 1 ? (all.allCpu - all.passCpu) / (cores - 1) : 0;
    const double freeWall = std::max(all.passCpu, workers);
    std::printf("%-20s cpu 1 thread %6.3f s; all: pass's thread %6.3f s, each worker %6.3f s -> %6.3f s on free "
                "cores (%.2fx one thread, %.2fx inflating alone)\n",
                what, one.allCpu, all.passCpu, workers, freeWall, freeWall / one.allCpu, freeWall / inflate);
}

std::vector<std::string> WithThreads(int threads, std::vector<std::string> argv)
{
    argv.insert(argv.begin(), {"/usr/bin/env", "ORDAVIS_INFLATE_THREADS=" + std::to_string(threads)});
    return argv;
}

// The ratio all threads / one thread of each pair of runs made one after the
// other: the lowest and the highest.
struct PairRatios {
    double low = 0;
    double high = 0;
    void Add(double ratio)
    {
        low = low == 0 ? ratio : std::min(low, ratio);
        high = std::max(high, ratio);
    }
};

void Row(const char* what, const Spread& one, const Spread& all, const PairRatios& pairs, double inflate,
         const PairRatios& inflatePairs)
{
    std::printf("%-20s %6.3f-%-6.3f %6.3f-%-6.3f %5.2fx %5.2f-%-5.2f %6.2fx %5.2f-%-5.2f  %6.3f / %6.3f  %6.1f / %6.1f "
                "MiB\n",
                what, one.best, one.worst, all.best, all.worst, all.best / one.best, pairs.low, pairs.high,
                all.best / inflate, inflatePairs.low, inflatePairs.high, one.cpuBest, all.cpuBest,
                static_cast<double>(one.maxRssKiB) / 1024.0, static_cast<double>(all.maxRssKiB) / 1024.0);
}

void RunImage(const std::string& ordavis, const std::string& path, tapebuild::Format format, int method,
              const char* name, std::uint64_t blocks, int cores, int runs)
{
    const auto genStart = std::chrono::steady_clock::now();
    tapebuild::TapePlan plan(format);
    plan.Blocks(blocks, kBlockSize, tapebuild::Fill::Text).TapeMark();
    const std::uint64_t size = tapebuild::WritePlan(plan, path);
    std::printf("\n%s: %s, %s blocks of %zu bytes (made in %.1f s); load average %s\n", name, Bytes(size).c_str(),
                Grouped(blocks).c_str(), kBlockSize,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - genStart).count(),
                LoadAverage().c_str());

    const std::string out = path + ".out";
    const std::vector<std::string> summary = {ordavis, "--summary", path};
    const std::vector<std::string> extract = {ordavis, "--extract", "--force", "1", path, "-o", out};
    const std::vector<std::string> extractNull = {ordavis, "--extract", "1", path, "-o", "-"};
    const std::vector<std::uint8_t> image = ReadAll(path);
    (void)RunMeasured({"cat", path});

    Spread inflate, write, sumOne, sumAll, extOne, extAll, nullOne, nullAll;
    PairRatios sumPairs, extPairs, nullPairs, sumInflatePairs, extInflatePairs, nullInflatePairs;
    std::uint64_t inflated = 0;
    std::uint64_t extracted = 0;
    auto run = [&out](const std::vector<std::string>& argv, Spread& into) {
        // The output of the run before goes first: replacing it would add
        // the freeing of its pages to the extraction's time.
        std::filesystem::remove(out);
        const CChildMeasure m = RunMeasured(argv);
        if (m.exitCode != 0)
            throw std::runtime_error(argv[2] + " failed with status " + std::to_string(m.exitCode));
        into.Add(m.seconds, m.cpuSeconds, m.maxRssKiB);
        return m.seconds;
    };
    for (int r = 0; r < runs; ++r) {
        double aloneCpu = 0;
        const double alone = InflateEveryBlock(image, method, &inflated, &aloneCpu);
        inflate.Add(alone, aloneCpu, 0);
        const double sumOneSeconds = run(WithThreads(1, summary), sumOne);
        const double sumAllSeconds = run(WithThreads(cores, summary), sumAll);
        sumPairs.Add(sumAllSeconds / sumOneSeconds);
        sumInflatePairs.Add(sumAllSeconds / alone);
        const double extOneSeconds = run(WithThreads(1, extract), extOne);
        const double extAllSeconds = run(WithThreads(cores, extract), extAll);
        extPairs.Add(extAllSeconds / extOneSeconds);
        extInflatePairs.Add(extAllSeconds / alone);
        extracted = std::filesystem::file_size(out);
        const double nullOneSeconds = run(WithThreads(1, extractNull), nullOne);
        const double nullAllSeconds = run(WithThreads(cores, extractNull), nullAll);
        nullPairs.Add(nullAllSeconds / nullOneSeconds);
        nullInflatePairs.Add(nullAllSeconds / alone);
        double writeCpu = 0;
        const double writeSeconds = WriteAlone(out, blocks * kBlockSize, &writeCpu);
        write.Add(writeSeconds, writeCpu, 0);
    }
    if (extracted != blocks * kBlockSize)
        throw std::runtime_error("the extraction wrote " + std::to_string(extracted) + " bytes");

    std::printf("inflate every block, one core, in memory: %.3f-%.3f s (%.2f us per block), cpu %.3f s\n",
                inflate.best, inflate.worst, inflate.best * 1e6 / static_cast<double>(inflated), inflate.cpuBest);
    std::printf("write %s to a new file, one core, in pieces of 2,048 blocks: %.3f-%.3f s, cpu %.3f s\n",
                Bytes(blocks * kBlockSize).c_str(), write.best, write.worst, write.cpuBest);
    std::printf("%-20s %-13s %-13s %-6s %-11s %-7s %-11s  %-15s  %s\n", "", "1 thread s", "all s", "all/1", "pairs",
                "all/inf", "inf pairs", "cpu s 1 / all", "peak RSS 1 / all");
    Row("--summary IMAGE", sumOne, sumAll, sumPairs, inflate.best, sumInflatePairs);
    Row("--extract 1 IMAGE", extOne, extAll, extPairs, inflate.best, extInflatePairs);
    Row("  ... -o - (null)", nullOne, nullAll, nullPairs, inflate.best, nullInflatePairs);
    std::printf("--extract to a file, all threads, over inflating and writing alone: %.2fx\n",
                extAll.best / (inflate.best + write.best));
    std::printf("In this process, CPU time by thread:\n");
    InProcessRow("size pass", path, out, cores, false, inflate.cpuBest);
    InProcessRow("extract file 1", path, out, cores, true, inflate.cpuBest);
    std::filesystem::remove(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: inflate_bench ORDAVIS64 [WORK_DIR]\n");
        return 2;
    }
    const std::string ordavis = argv[1];
    const std::string work = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    const std::uint64_t blocks = NumberFromEnv("INFLATE_BENCH_BLOCKS", 1u << 20);
    const int runs = static_cast<int>(NumberFromEnv("INFLATE_BENCH_RUNS", 3));
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::printf("Cores: %d (std::thread::hardware_concurrency); all = %d threads; %d runs each, "
                "best-worst; goal: all threads <= 0.6x of inflating every block on one core\n",
                cores, cores, runs);
    std::printf("Columns: all/1 = best with all threads over best with one; pairs = lowest-highest all/1 of the runs "
                "made one after the other; all/inf = best with all threads over inflating alone; inf pairs = "
                "lowest-highest of each all-threads run over the inflating alone of its round; cpu = best user+system "
                "time\n");
    try {
        const char* only = std::getenv("INFLATE_BENCH_ONLY");
        const auto wanted = [only](const char* method) { return only == nullptr || std::strcmp(only, method) == 0; };
        if (wanted("zlib")) {
            const std::string zlib = work + "/inflate-bench-zlib.het";
            RunImage(ordavis, zlib, tapebuild::Format::HetZlib, kDecompressZlib, "HET zlib", blocks, cores, runs);
            std::filesystem::remove(zlib);
        }
        if (wanted("bzip2")) {
            const std::string bzip2 = work + "/inflate-bench-bzip2.het";
            RunImage(ordavis, bzip2, tapebuild::Format::HetBzip2, kDecompressBzip2, "HET bzip2", blocks, cores,
                     runs);
            std::filesystem::remove(bzip2);
        }
        std::printf("\nLoad average at the end: %s\n", LoadAverage().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "inflate_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
