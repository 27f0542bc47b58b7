// Images whose cost comes from repetition, each beside a reference measured
// in the same run, with the page cache warm:
//   - 2 million one-block files: the memory of --summary beside --list of
//     the same image (goal: within 1.5x), and --list --json beside --list
//     (goal: within 2x of its time);
//   - a HET image of one spanned record that never ends, its middle segments
//     repeated: the peak memory of --extract --records and --text (goal:
//     under 64 MiB; the record is refused at the 16 MiB cap);
//   - --extract --all of 40,000 data sets that share one name, beside as many
//     with names of their own (goal: within 2x).
// Prints figures and ratios; never fails on a time.
//
//   repetition_bench ORDAVIS64 [WORK_DIR]
//
// REPETITION_BENCH_FILES, REPETITION_BENCH_SEGMENTS and
// REPETITION_BENCH_DATASETS change the sizes (default 2000000, 40000, 40000).

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common/BenchText.h"
#include "bench/common/ChildRun.h"
#include "tests/builder/TapeBuilder.h"

namespace {

constexpr int kRuns = 3;

double MiB(long kib) { return static_cast<double>(kib) / 1024.0; }

template <class Fill>
std::uint64_t WriteImage(const std::string& path, tapebuild::Format format, const Fill& fill)
{
    tapebuild::TapeWriter out(path, format);
    fill(out);
    out.Finish();
    return out.BytesWritten();
}

void ManyFilesSection(const std::string& ordavis, const std::string& workDir)
{
    const std::uint64_t files = NumberFromEnv("REPETITION_BENCH_FILES", 2000000);
    const std::string path = workDir + "/repetition-files.aws";
    const std::vector<std::uint8_t> block(80, 0x40);
    const std::uint64_t size = WriteImage(path, tapebuild::Format::Aws, [&](tapebuild::TapeWriter& out) {
        for (std::uint64_t i = 0; i < files; ++i) {
            out.WriteBlock(block);
            out.WriteTapeMark();
        }
    });
    // The image written out and read once: the first command measured must
    // not share the disk with the writeback of the image.
    ::sync();
    (void)RunMeasured({"cat", path});
    const CChildMeasure summary = RunMeasuredBest({ordavis, "--summary", path}, kRuns);
    const CChildMeasure list = RunMeasuredBest({ordavis, "--list", path}, kRuns);
    std::printf("%s one-block files (%s):\n", Grouped(files).c_str(), Bytes(size).c_str());
    std::printf("  --summary: %.3f s, peak %.1f MiB = %.1f bytes per file\n", summary.seconds, MiB(summary.maxRssKiB),
                static_cast<double>(summary.maxRssKiB) * 1024.0 / static_cast<double>(files));
    std::printf("  --list:    %.3f s, peak %.1f MiB; memory ratio %.2fx (goal <= 1.5x)\n", list.seconds,
                MiB(list.maxRssKiB), static_cast<double>(summary.maxRssKiB) / static_cast<double>(list.maxRssKiB));
    // The reports for programs beside the reports for people.
    const CChildMeasure listJson = RunMeasuredBest({ordavis, "--list", "--json", path}, kRuns);
    const CChildMeasure summaryJson = RunMeasuredBest({ordavis, "--summary", "--json", path}, kRuns);
    std::printf("  --list --json:    %.3f s, peak %.1f MiB; %.2fx --list's time (goal <= 2x)\n", listJson.seconds,
                MiB(listJson.maxRssKiB), listJson.seconds / list.seconds);
    std::printf("  --summary --json: %.3f s, peak %.1f MiB; %.2fx --summary's time\n\n", summaryJson.seconds,
                MiB(summaryJson.maxRssKiB), summaryJson.seconds / summary.seconds);
    std::filesystem::remove(path);
}


void SpannedSection(const std::string& ordavis, const std::string& workDir)
{
    const std::uint64_t segments = NumberFromEnv("REPETITION_BENCH_SEGMENTS", 40000);
    const std::string path = workDir + "/repetition-spanned.het";
    constexpr std::size_t kData = 32752;
    const std::uint64_t size = WriteImage(path, tapebuild::Format::HetZlib, [&](tapebuild::TapeWriter& out) {
        out.WriteBlock(tapebuild::SegmentBlock(kData, 1));
        const std::vector<std::uint8_t> middle = tapebuild::SegmentBlock(kData, 3);
        for (std::uint64_t i = 1; i < segments; ++i)
            out.WriteBlock(middle);
        out.WriteTapeMark();
    });
    std::printf("One spanned record of %s segments that never ends (%s of HET, %s as written):\n",
                Grouped(segments).c_str(), Bytes(size).c_str(), Bytes(segments * kData).c_str());
    for (const char* mode : {"--records", "--text"}) {
        const CChildMeasure run =
            RunMeasured({ordavis, "--extract", "1", path, "-o", "/dev/null", mode, "--recfm", "VBS", "--lrecl", "32760"});
        std::printf("  --extract %-9s exit %d, %.3f s, peak %.1f MiB (goal < 64 MiB)\n", mode, run.exitCode, run.seconds,
                    MiB(run.maxRssKiB));
    }
    std::printf("\n");
    std::filesystem::remove(path);
}

void RepeatedNamesSection(const std::string& ordavis, const std::string& workDir)
{
    const std::uint64_t sets = NumberFromEnv("REPETITION_BENCH_DATASETS", 40000);
    const std::string repeated = workDir + "/repetition-dup.aws";
    const std::string unique = workDir + "/repetition-unique.aws";
    const tapebuild::RecordLayout layout{tapebuild::RecordFormat::F, 80, 80};
    const std::vector<tapebuild::DataRecord> records(1, tapebuild::DataRecord(80, 0xC1));
    for (const bool same : {true, false}) {
        (void)WriteImage(same ? repeated : unique, tapebuild::Format::Aws, [&](tapebuild::TapeWriter& out) {
            tapebuild::TapePlan volume(tapebuild::Format::Aws);
            volume.Vol1("VOL001");
            tapebuild::PlanWriter(out).Write(volume);
            for (std::uint64_t i = 0; i < sets; ++i) {
                tapebuild::TapePlan set(tapebuild::Format::Aws);
                set.DataSet(same ? std::string("DUP") : "DUP" + std::to_string(i), layout, records);
                tapebuild::PlanWriter(out).Write(set);
            }
        });
    }
    const std::string dupDir = workDir + "/repetition-dup";
    const std::string uniqueDir = workDir + "/repetition-unique";
    // --force: each run after the first replaces what the one before wrote.
    const CChildMeasure dup = RunMeasuredBest({ordavis, "--extract", "--force", "--all", dupDir, repeated}, kRuns);
    const CChildMeasure own = RunMeasuredBest({ordavis, "--extract", "--force", "--all", uniqueDir, unique}, kRuns);
    std::printf("--extract --all of %s data sets:\n", Grouped(sets).c_str());
    std::printf("  all named DUP (DUP, DUP#2, ...): %.3f s\n", dup.seconds);
    std::printf("  each its own name:               %.3f s; ratio %.2fx (goal <= 2x)\n", own.seconds,
                dup.seconds / own.seconds);
    for (const std::string& path : {repeated, unique, dupDir, uniqueDir})
        std::filesystem::remove_all(path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: repetition_bench ORDAVIS64 [WORK_DIR]\n");
        return 2;
    }
    const std::string workDir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    try {
        ManyFilesSection(argv[1], workDir);
        std::fflush(stdout);
        SpannedSection(argv[1], workDir);
        std::fflush(stdout);
        RepeatedNamesSection(argv[1], workDir);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "repetition_bench: %s\n", e.what());
        return 1;
    }
}
