// Ordavis64 --extract against `cat IMAGE > FILE` on one image, side by side
// in one run: raw bytes, and text (EBCDIC FB 80 to UTF-8 lines), of a data
// set of 27,920-byte blocks; peak memory on that data set and on one a
// quarter of its size (flat: the same). Then `--list` against `--summary` on
// an image of 80-byte blocks.
//
//   extract_bench ORDAVIS64 [WORK_DIR]
//
// EXTRACT_BENCH_MB sets the data set size (default 550), LIST_BENCH_MB the
// size of the 80-byte image (default 1024).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/BenchText.h"
#include "bench/common/ChildRun.h"
#include "tests/builder/PlanWriter.h"

namespace {

constexpr int kRuns = 3;
constexpr std::size_t kBlockSize = 27920;  // 349 records of 80 bytes
constexpr std::size_t kLabelBlock = 80;

// A labeled tape holding one FB 80 data set of text records.
void MakeDataSetImage(const std::string& path, std::uint64_t blocks)
{
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    tapebuild::DataSetInfo info;
    info.recordFormat = 'F';
    info.blockAttribute = 'B';
    info.blockLength = kBlockSize;
    info.recordLength = 80;
    plan.Vol1("BENCH1").Hdr("BENCH.TEXT", info).TapeMark();
    plan.Blocks(blocks, kBlockSize, tapebuild::Fill::Text).TapeMark();
    plan.Eof("BENCH.TEXT", {}, info).TapeMark().TapeMark();
    (void)tapebuild::WritePlan(plan, path);
}

void MakeSmallBlockImage(const std::string& path, std::uint64_t blocks)
{
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    plan.Blocks(blocks, kLabelBlock, tapebuild::Fill::Pattern).TapeMark();
    (void)tapebuild::WritePlan(plan, path);
}

// Wall time, and CPU time (user and system), which other work on a shared
// machine disturbs less.
struct Best {
    double seconds = 0;
    double cpuSeconds = 0;
    long maxRssKiB = 0;
};

Best Measure(const std::vector<std::string>& argv, const char* what)
{
    Best best;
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

std::vector<std::string> Shell(const std::string& command) { return {"/bin/sh", "-c", command}; }

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: extract_bench ORDAVIS64 [WORK_DIR]\n");
        return 2;
    }
    const std::string ordavis = argv[1];
    const std::filesystem::path work =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path() / "ordavis-extract-bench";
    std::filesystem::create_directories(work);
    const std::uint64_t blocks = NumberFromEnv("EXTRACT_BENCH_MB", 550) * 1000000 / kBlockSize;

    const std::string image = (work / "dataset.aws").string();
    const std::string quarter = (work / "quarter.aws").string();
    const std::string out = (work / "out").string();
    MakeDataSetImage(image, blocks);
    MakeDataSetImage(quarter, blocks / 4);
    std::printf("Image: %s, %s, a data set of %s blocks of %zu bytes (FB 80, EBCDIC); %d runs, best\n",
                image.c_str(), Bytes(std::filesystem::file_size(image)).c_str(), Grouped(blocks).c_str(), kBlockSize,
                kRuns);

    (void)RunMeasured(Shell("cat '" + image + "' > '" + out + "'"));  // warm the page cache
    const Best cat = Measure(Shell("cat '" + image + "' > '" + out + "'"), "cat");
    const Best raw = Measure({ordavis, "--extract", "--force", "2", image, "-o", out}, "--extract");
    const Best text = Measure({ordavis, "--extract", "--force", "--text", "2", image, "-o", out}, "--extract --text");
    const std::uint64_t textBytes = std::filesystem::file_size(out);
    const Best textQuarter = Measure({ordavis, "--extract", "--force", "--text", "2", quarter, "-o", out}, "--extract --text");
    std::printf("                                   wall              cpu\n");
    std::printf("cat IMAGE > FILE:                  %6.3f s          %6.3f s\n", cat.seconds, cat.cpuSeconds);
    std::printf("--extract 2 IMAGE -o FILE:         %6.3f s (%.2fx)  %6.3f s (%.2fx)  goal 1.3x cat, peak %ld KiB\n",
                raw.seconds, raw.seconds / cat.seconds, raw.cpuSeconds, raw.cpuSeconds / cat.cpuSeconds,
                raw.maxRssKiB);
    std::printf("--extract --text 2 IMAGE -o FILE:  %6.3f s (%.2fx)  %6.3f s (%.2fx)  goal 2.5x cat, peak %ld KiB, %s "
                "of text\n",
                text.seconds, text.seconds / cat.seconds, text.cpuSeconds, text.cpuSeconds / cat.cpuSeconds,
                text.maxRssKiB, Bytes(textBytes).c_str());
    std::printf("the same on a quarter of the data: peak %ld KiB (memory flat: about the same)\n",
                textQuarter.maxRssKiB);
    std::filesystem::remove(image);
    std::filesystem::remove(quarter);
    std::filesystem::remove(out);

    const std::uint64_t rows = NumberFromEnv("LIST_BENCH_MB", 1024) * (1 << 20) / (kLabelBlock + 6);
    const std::string small = (work / "small-blocks.aws").string();
    MakeSmallBlockImage(small, rows);
    std::printf("\nImage: %s, %s, %s blocks of %zu bytes\n", small.c_str(),
                Bytes(std::filesystem::file_size(small)).c_str(), Grouped(rows).c_str(), kLabelBlock);
    (void)RunMeasured({"cat", small});
    const Best summary = Measure({ordavis, "--summary", small}, "--summary");
    const Best list = Measure(Shell("'" + ordavis + "' --list '" + small + "' > '" + out + "'"), "--list");
    std::printf("--summary IMAGE:                   %6.3f s          %6.3f s\n", summary.seconds, summary.cpuSeconds);
    std::printf("--list IMAGE > FILE:               %6.3f s (%.2fx)  %6.3f s (%.2fx)  goal 2x --summary, %s of list\n",
                list.seconds, list.seconds / summary.seconds, list.cpuSeconds, list.cpuSeconds / summary.cpuSeconds,
                Bytes(std::filesystem::file_size(out)).c_str());
    std::filesystem::remove(small);
    std::filesystem::remove(out);
    return 0;
}
