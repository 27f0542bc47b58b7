// Compressed tapes on every core against one core, side by side in one run
// on the same images (HET zlib and HET bzip2, 800-byte text blocks), with the
// page cache warm:
//   - inflating every block in memory on one core (the baseline);
//   - `Ordavis64 --summary IMAGE` (scan and size pass) with one thread and
//     with one per core;
//   - `Ordavis64 --extract 1 IMAGE -o FILE` likewise.
// The thread count goes to the program through ORDAVIS_INFLATE_THREADS. Runs
// alternate between one thread and all, and every figure is the best of
// INFLATE_BENCH_RUNS runs (default 5) with the worst beside it: the machine
// is shared, so the spread is part of the figure. Prints; never fails on a
// time.
//
//   inflate_bench ORDAVIS64 [WORK_DIR]
//
// INFLATE_BENCH_BLOCKS changes the blocks per image (default 1048576).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/fixer/BenchText.h"
#include "bench/fixer/ChildRun.h"
#include "tests/builder/TapeWriter.h"
#include "utility/Decompress.h"

namespace {

constexpr std::size_t kBlockSize = 800;

struct Spread {
    double best = 0;
    double worst = 0;
    long maxRssKiB = 0;
    void Add(double seconds, long rssKiB)
    {
        best = best == 0 ? seconds : std::min(best, seconds);
        worst = std::max(worst, seconds);
        maxRssKiB = std::max(maxRssKiB, rssKiB);
    }
};

std::vector<std::uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Inflates every block of a one-chunk-per-block HET image held in memory on
// this thread alone, with the program's own decompressor.
double InflateEveryBlock(const std::vector<std::uint8_t>& image, int method, std::uint64_t* blocks)
{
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
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

void Row(const char* what, const Spread& one, const Spread& all, const PairRatios& pairs, double inflate)
{
    std::printf("%-20s %6.3f-%-6.3f %6.3f-%-6.3f %5.2fx %5.2f-%-5.2f %6.2fx  %6.1f / %6.1f MiB\n", what, one.best,
                one.worst, all.best, all.worst, all.best / one.best, pairs.low, pairs.high, all.best / inflate,
                static_cast<double>(one.maxRssKiB) / 1024.0, static_cast<double>(all.maxRssKiB) / 1024.0);
}

void RunImage(const std::string& ordavis, const std::string& path, tapebuild::Format format, int method,
              const char* name, std::uint64_t blocks, int cores, int runs)
{
    const auto genStart = std::chrono::steady_clock::now();
    tapebuild::TapePlan plan(format);
    plan.Blocks(blocks, kBlockSize, tapebuild::Fill::Text).TapeMark();
    const std::uint64_t size = tapebuild::WritePlan(plan, path);
    std::printf("\n%s: %s, %s blocks of %zu bytes (made in %.1f s)\n", name, Bytes(size).c_str(),
                Grouped(blocks).c_str(), kBlockSize,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - genStart).count());

    const std::string out = path + ".out";
    const std::vector<std::string> summary = {ordavis, "--summary", path};
    const std::vector<std::string> extract = {ordavis, "--extract", "1", path, "-o", out};
    const std::vector<std::uint8_t> image = ReadAll(path);
    (void)RunMeasured({"cat", path});

    Spread inflate, sumOne, sumAll, extOne, extAll;
    PairRatios sumPairs, extPairs;
    std::uint64_t inflated = 0;
    auto run = [](const std::vector<std::string>& argv, Spread& into) {
        const CChildMeasure m = RunMeasured(argv);
        if (m.exitCode != 0)
            throw std::runtime_error(argv[2] + " failed with status " + std::to_string(m.exitCode));
        into.Add(m.seconds, m.maxRssKiB);
        return m.seconds;
    };
    for (int r = 0; r < runs; ++r) {
        inflate.Add(InflateEveryBlock(image, method, &inflated), 0);
        const double sumOneSeconds = run(WithThreads(1, summary), sumOne);
        sumPairs.Add(run(WithThreads(cores, summary), sumAll) / sumOneSeconds);
        const double extOneSeconds = run(WithThreads(1, extract), extOne);
        extPairs.Add(run(WithThreads(cores, extract), extAll) / extOneSeconds);
    }
    const std::uint64_t extracted = std::filesystem::file_size(out);
    std::filesystem::remove(out);
    if (extracted != blocks * kBlockSize)
        throw std::runtime_error("the extraction wrote " + std::to_string(extracted) + " bytes");

    std::printf("inflate every block, one core, in memory: %.3f-%.3f s (%.2f us per block)\n", inflate.best,
                inflate.worst, inflate.best * 1e6 / static_cast<double>(inflated));
    std::printf("%-20s %-13s %-13s %-6s %-11s %-7s  %s\n", "", "1 thread s", "all s", "all/1", "pairs", "all/inf",
                "peak RSS 1 / all");
    Row("--summary IMAGE", sumOne, sumAll, sumPairs, inflate.best);
    Row("--extract 1 IMAGE", extOne, extAll, extPairs, inflate.best);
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
    const int runs = static_cast<int>(NumberFromEnv("INFLATE_BENCH_RUNS", 5));
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::printf("Cores: %d (std::thread::hardware_concurrency); all = %d threads; %d runs each, "
                "best-worst; goal: all threads <= 0.6x of inflating every block on one core\n",
                cores, cores, runs);
    std::printf("Columns: all/1 = best with all threads over best with one; pairs = lowest-highest all/1 of the runs "
                "made one after the other; all/inf = best with all threads over inflating alone\n");
    try {
        const std::string zlib = work + "/inflate-bench-zlib.het";
        RunImage(ordavis, zlib, tapebuild::Format::HetZlib, kDecompressZlib, "HET zlib", blocks, cores, runs);
        std::filesystem::remove(zlib);
        const std::string bzip2 = work + "/inflate-bench-bzip2.het";
        RunImage(ordavis, bzip2, tapebuild::Format::HetBzip2, kDecompressBzip2, "HET bzip2", blocks, cores, runs);
        std::filesystem::remove(bzip2);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "inflate_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
