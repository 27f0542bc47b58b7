// Ordamend64 against `cat IMAGE > /dev/null`, side by side in one run, with
// the page cache warm: time for /r on small and on large blocks, time for a
// repair, and peak memory. Prints figures and ratios; never fails on a time.
//
//   fixer_bench ORDAMEND64 [WORK_DIR]
//
// FIXER_BENCH_SMALL_MIB and FIXER_BENCH_LARGE_MIB change the image sizes
// (default 1024 and 4096).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common/BenchImages.h"
#include "bench/common/BenchText.h"
#include "bench/common/ChildRun.h"

namespace {

// Each timed command runs this many times, and so does the repair loop; the closing note prints
// this count too.
constexpr int kRuns = 3;

// The fastest of several runs (the least disturbed by the rest of the
// machine), in wall time and in CPU time, with the largest peak memory seen.
CChildMeasure Best(const std::vector<CChildMeasure>& runs)
{
    // Starting from the first entry requires runs to be non-empty. Measure and the repair loop
    // each push kRuns entries before calling this.
    CChildMeasure best = runs.front();
    for (const CChildMeasure& m : runs) {
        // Wall time and CPU time are minimised separately, so the result can mix runs. For
        // example, (1.2 s wall, 0.9 s CPU) and (1.1 s wall, 1.0 s CPU) give 1.1 s wall and 0.9 s
        // CPU.
        best.seconds = std::min(best.seconds, m.seconds);
        best.cpuSeconds = std::min(best.cpuSeconds, m.cpuSeconds);
        best.maxRssKiB = std::max(best.maxRssKiB, m.maxRssKiB);
    }
    return best;
}

// Runs argv kRuns times and throws at the first run whose exit code is not expectedExit. The
// message names the first and last arguments, which are the program and the image path.
CChildMeasure Measure(const std::vector<std::string>& argv, int expectedExit)
{
    std::vector<CChildMeasure> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(RunMeasured(argv));
        // Checking inside the loop stops the run at the first bad exit code, so later runs are
        // never made.
        if (runs.back().exitCode != expectedExit)
            throw std::runtime_error(argv.front() + " on " + argv.back() + " exited with " +
                                     std::to_string(runs.back().exitCode) + ", expected " +
                                     std::to_string(expectedExit));
    }
    return Best(runs);
}

// One printed table line. image points at one of Run's local images, which outlive the rows. cat
// is the reference measured on that image, and goal is only printed, never checked.
struct CRow {
    std::string what;
    const CBenchImage* image;
    CChildMeasure cat;
    CChildMeasure fixer;
    std::string goal;
};

void PrintTable(const std::vector<CRow>& rows)
{
    std::printf("%-40s %9s %12s %7s %8s %6s %7s | %7s %8s %6s | %10s\n", "Ordamend64 run", "image", "chunks",
                "cat s", "fixer s", "ratio", "goal", "cat cpu", "fix cpu", "ratio", "peak RSS");
    for (const CRow& r : rows) {
        // Both ratios are fixer over cat on the same image: cat 0.40 s and fixer 0.50 s print
        // 1.25x. Dividing maxRssKiB by 1024 gives MiB.
        std::printf("%-40s %9s %12s %7.3f %8.3f %5.2fx %7s | %7.3f %8.3f %5.2fx | %6.1f MiB\n", r.what.c_str(),
                    Bytes(r.image->size).c_str(), Grouped(r.image->chunks).c_str(), r.cat.seconds, r.fixer.seconds,
                    r.fixer.seconds / r.cat.seconds, r.goal.c_str(), r.cat.cpuSeconds, r.fixer.cpuSeconds,
                    r.fixer.cpuSeconds / r.cat.cpuSeconds, static_cast<double>(r.fixer.maxRssKiB) / 1024.0);
    }
}

int Run(const std::string& fixer, const std::string& workDir)
{
    // Shifting by 20 turns MiB into bytes: the default 1024 becomes 1,073,741,824 bytes.
    const std::uint64_t smallBytes = NumberFromEnv("FIXER_BENCH_SMALL_MIB", 1024) << 20;
    const std::uint64_t largeBytes = NumberFromEnv("FIXER_BENCH_LARGE_MIB", 4096) << 20;

    std::printf("Generating images in %s ...\n", workDir.c_str());
    std::fflush(stdout);
    const auto genStart = std::chrono::steady_clock::now();
    const CBenchImage small = MakeSmallBlockImage(workDir + "/small.aws", smallBytes);
    // Same small blocks at an eighth of the size. Its peak memory is set beside the full-size run
    // to show whether memory grows with the chunk count.
    const CBenchImage eighth = MakeSmallBlockImage(workDir + "/small-eighth.aws", smallBytes / 8);
    const CBenchImage large = MakeLargeBlockImage(workDir + "/large.aws", largeBytes);
    std::printf("  done in %.1f s\n\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - genStart).count());

    // Warm the page cache: every image is read once before anything is timed.
    for (const CBenchImage* image : {&small, &eighth, &large})
        (void)RunMeasured({"cat", image->path});

    std::vector<CRow> rows;
    // Each cat reference is measured once and reused: catSmall serves both the /r row and the
    // repair row on the small image.
    const CChildMeasure catSmall = Measure({"cat", small.path}, 0);
    const CChildMeasure catEighth = Measure({"cat", eighth.path}, 0);
    const CChildMeasure catLarge = Measure({"cat", large.path}, 0);
    rows.push_back({"/r, 80-byte blocks", &small, catSmall, Measure({fixer, "/r", small.path}, 0), "<=1.5x"});
    rows.push_back({"/r, 65,535-byte blocks (sparse)", &large, catLarge, Measure({fixer, "/r", large.path}, 0),
                    "<=0.15x"});

    // The repair changes its image: each run gets a fresh broken copy.
    const std::string copy = workDir + "/broken-copy.aws";
    // The repair runs are not made through Measure, because each one needs a fresh broken copy and
    // a different check.
    std::vector<CChildMeasure> repairs;
    for (int i = 0; i < kRuns; ++i) {
        // The returned size is what the repair must leave the copy at; the check below compares
        // the file size with it.
        const std::uint64_t expected = CopyBrokenHalfWay(small, copy);
        repairs.push_back(RunMeasured({fixer, copy}));
        const std::uint64_t left = std::filesystem::file_size(copy);
        // A run passes only when the exit code is 1 and the file has that exact size, so an exit
        // code of 0 counts as a failure here.
        if (repairs.back().exitCode != 1 || left != expected)
            throw std::runtime_error("repair left " + std::to_string(left) + " bytes with exit code " +
                                     std::to_string(repairs.back().exitCode) + "; expected " +
                                     std::to_string(expected) + " bytes and 1");
    }
    // This ratio is set against cat on the intact small image, not on the broken copy.
    rows.push_back({"repair, 80-byte blocks, broken half-way", &small, catSmall, Best(repairs), "<=2x"});
    rows.push_back({"/r, 80-byte blocks, 1/8 the size", &eighth, catEighth, Measure({fixer, "/r", eighth.path}, 0),
                    "-"});
    std::filesystem::remove(copy);

    PrintTable(rows);
    // These indices follow the push order above: row 0 is /r on the small image, and row 3 is /r
    // on the eighth-size image.
    const CChildMeasure& big = rows[0].fixer;
    const CChildMeasure& eighthRun = rows[3].fixer;
    std::printf("\nPeak memory: %.1f MiB for %s chunks, %.1f MiB for %s chunks (goal: flat, < 16 MiB).\n",
                static_cast<double>(big.maxRssKiB) / 1024.0, Grouped(small.chunks).c_str(),
                static_cast<double>(eighthRun.maxRssKiB) / 1024.0, Grouped(eighth.chunks).c_str());
    std::printf("Times are the best of %d runs; ratios are Ordamend64 time / cat time on the same image. Wall time\n"
                "is the measure; CPU time (user + system) is shown beside it because it suffers less from other\n"
                "load on the machine.\n",
                kRuns);
    return 0;
}

}  // namespace

// Exits 2 on a usage error or a mkdtemp failure, 1 on any exception out of Run, and otherwise with
// Run's 0.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ORDAMEND64 [WORK_DIR]\n", argv[0]);
        return 2;
    }
    std::string workDir;
    bool ownDir = false;
    if (argc >= 3) {
        workDir = argv[2];
        // A given directory is created if missing and then kept; only the four files this program
        // writes are removed from it.
        std::filesystem::create_directories(workDir);
    } else {
        const char* tmp = std::getenv("TMPDIR");
        // TMPDIR is used unless it is unset or empty. mkdtemp replaces the XXXXXX in place, so
        // pattern becomes the new directory's path.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fixer-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            return 2;
        }
        workDir = pattern;
        ownDir = true;
    }
    int rc = 0;
    try {
        rc = Run(argv[1], workDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fixer benchmark: %s\n", e.what());
        rc = 1;
    }
    // The error_code overloads keep cleanup failures from throwing and from changing rc.
    std::error_code ec;
    if (ownDir)
        std::filesystem::remove_all(workDir, ec);
    else
        for (const char* name : {"small.aws", "small-eighth.aws", "large.aws", "broken-copy.aws"})
            std::filesystem::remove(workDir + "/" + name, ec);
    return rc;
}
