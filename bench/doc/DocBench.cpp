// The tape document and the listing pass against plain baselines, side by
// side in one run with the page cache warm:
//   - `Ordavis64 --summary` (scan plus listing pass) over `cat IMAGE`, on
//     80-byte blocks and on sparse 65,535-byte blocks;
//   - the chunk index's bytes per chunk;
//   - `Ordavis64 --summary` on a HET zlib image of 800-byte blocks over
//     inflating every block with zlib alone.
// Prints figures and ratios; never fails on a time.
//
//   doc_bench ORDAVIS64 [WORK_DIR]
//
// DOC_BENCH_SMALL_MIB, DOC_BENCH_LARGE_MIB and DOC_BENCH_HET_BLOCKS change the
// image sizes (default 1024, 4096 and 1048576).

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common/BenchImages.h"
#include "bench/common/BenchText.h"
#include "bench/common/ChildRun.h"
#include "tape/doc/OrdavisDoc.h"
#include "tests/builder/TapeBuilder.h"

namespace {

constexpr int kRuns = 3;

CChildMeasure Measure(const std::vector<std::string>& argv) { return RunMeasuredBest(argv, kRuns); }

std::vector<std::uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Inflates every block of a one-chunk-per-block HET zlib image held in
// memory; gives the best time of kRuns and checks the sizes.
double InflateEveryBlock(const std::vector<std::uint8_t>& image, std::uint64_t* blocks)
{
    std::vector<std::uint8_t> out(65536);
    double best = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        std::uint64_t count = 0;
        for (std::size_t at = 0; at + 6 <= image.size();) {
            const std::size_t len = image[at] | (image[at + 1] << 8);
            if (len != 0) {
                uLongf size = out.size();
                if (uncompress(out.data(), &size, image.data() + at + 6, len) != Z_OK || size != 800)
                    throw std::runtime_error("inflate failed");
                ++count;
            }
            at += 6 + len;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = run == 0 ? seconds : std::min(best, seconds);
        *blocks = count;
    }
    return best;
}

class NullSink final : public CMessageSink {
public:
    void ShowMessage(EMessageIcon, const std::string&, const std::string&) override {}
};

void PrintRow(const char* what, const CBenchImage& image, double base, const CChildMeasure& run, const char* goal)
{
    std::printf("%-42s %9s %12s %9.3f %9.3f %7.2fx %8s %8.1f MiB\n", what, Bytes(image.size).c_str(),
                Grouped(image.chunks).c_str(), base, run.seconds, run.seconds / base, goal,
                static_cast<double>(run.maxRssKiB) / 1024.0);
}

int Run(const std::string& ordavis, const std::string& workDir)
{
    const std::uint64_t smallBytes = NumberFromEnv("DOC_BENCH_SMALL_MIB", 1024) << 20;
    const std::uint64_t largeBytes = NumberFromEnv("DOC_BENCH_LARGE_MIB", 4096) << 20;
    const std::uint64_t hetBlocks = NumberFromEnv("DOC_BENCH_HET_BLOCKS", 1u << 20);

    std::printf("Generating images in %s ...\n", workDir.c_str());
    std::fflush(stdout);
    const auto genStart = std::chrono::steady_clock::now();
    const CBenchImage small = MakeSmallBlockImage(workDir + "/doc-small.aws", smallBytes);
    const CBenchImage large = MakeLargeBlockImage(workDir + "/doc-large.aws", largeBytes);
    const CBenchImage het = MakeHetImage(workDir + "/doc-zlib.het", hetBlocks);
    std::printf("  done in %.1f s\n\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - genStart).count());

    for (const CBenchImage* image : {&small, &large, &het})
        (void)RunMeasured({"cat", image->path});

    const CChildMeasure catSmall = Measure({"cat", small.path});
    const CChildMeasure catLarge = Measure({"cat", large.path});
    const CChildMeasure sumSmall = Measure({ordavis, "--summary", small.path});
    const CChildMeasure sumLarge = Measure({ordavis, "--summary", large.path});
    const CChildMeasure sumHet = Measure({ordavis, "--summary", het.path});
    std::uint64_t inflated = 0;
    const double inflate = InflateEveryBlock(ReadAll(het.path), &inflated);

    std::printf("%-42s %9s %12s %9s %9s %8s %8s %12s\n", "Ordavis64 --summary (scan + listing)", "image", "chunks",
                "base s", "run s", "ratio", "goal", "peak RSS");
    PrintRow("80-byte blocks, over cat", small, catSmall.seconds, sumSmall, "<=3x");
    PrintRow("65,535-byte blocks (sparse), over cat", large, catLarge.seconds, sumLarge, "<=0.2x");
    PrintRow("HET zlib 800-byte blocks, over inflate", het, inflate, sumHet, "<=1.1x");
    std::printf("  (inflate alone: %s blocks in memory, %.2f us per block)\n\n", Grouped(inflated).c_str(),
                inflate * 1e6 / static_cast<double>(inflated));

    // The index of the small-block image, built in this process.
    NullSink sink;
    COrdavisDoc doc(COrdavisSettings{}, sink);
    const auto scanStart = std::chrono::steady_clock::now();
    if (!doc.OnOpenDocument(small.path))
        throw std::runtime_error("cannot open " + small.path);
    const double scanSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - scanStart).count();
    const CChunkIndex& index = doc.GetChunkIndex();
    std::printf("Chunk index of the 80-byte-block image: %s chunks, %s bytes, %.2f bytes per chunk "
                "(goal <=16, moonshot 5), %s entries kept whole; scan in process %.3f s\n",
                Grouped(static_cast<std::uint64_t>(index.Count())).c_str(), Grouped(index.MemoryBytes()).c_str(),
                static_cast<double>(index.MemoryBytes()) / static_cast<double>(index.Count()),
                Grouped(index.ExceptionCount()).c_str(), scanSeconds);

    for (const CBenchImage* image : {&small, &large, &het})
        std::filesystem::remove(image->path);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: doc_bench ORDAVIS64 [WORK_DIR]\n");
        return 2;
    }
    const std::string workDir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    try {
        return Run(argv[1], workDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "doc_bench: %s\n", e.what());
        return 1;
    }
}
