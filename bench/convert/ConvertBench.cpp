// Converting and salvaging, side by side in one run, page cache warm:
//
//   - copying: `--convert --to aws` of an AWSTAPE image of 32,760-byte blocks
//     (1 GiB by default) against `cp` of the same file, and `--salvage` of
//     that intact image against the plain conversion;
//   - compressing: `--convert` of an AWSTAPE image of 800-byte text blocks to
//     HET zlib with one thread per core against one thread, and the same for
//     HET to AWSTAPE (inflating);
//   - salvaging an intact HET image to AWSTAPE, and the AWSTAPE image to HET,
//     against the plain conversion;
//   - memory: the peak resident memory of each on the whole tape and on one
//     eighth of it.
//
// Runs alternate between the commands; every figure is the best of
// CONVERT_BENCH_RUNS runs (default 3), with the worst beside it; the load
// average is printed, since the machine may be shared. Prints; never fails
// on a time.
//
//   convert_bench ORDAVIS64 [WORK_DIR]
//
// CONVERT_BENCH_MIB sets the size of the copying image (default 1024),
// CONVERT_BENCH_BLOCKS the 800-byte blocks of the compressing one (262144).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/BenchImages.h"
#include "bench/common/BenchText.h"
#include "bench/common/ChildRun.h"

namespace {

struct Spread {
    double best = 0;
    double worst = 0;
    double cpuBest = 0;
    long rssKiB = 0;
    void Add(const CChildMeasure& m)
    {
        best = best == 0 ? m.seconds : std::min(best, m.seconds);
        worst = std::max(worst, m.seconds);
        cpuBest = cpuBest == 0 ? m.cpuSeconds : std::min(cpuBest, m.cpuSeconds);
        rssKiB = std::max(rssKiB, m.maxRssKiB);
    }
};

// One command line, run with the given number of threads (0: the program's
// own choice), its output removed before each run.
struct Command {
    std::string label;
    std::vector<std::string> argv;
    int threads = 0;
    Spread spread;
};

class Bench {
public:
    Bench(std::string program, std::string out, int runs) : m_program(std::move(program)), m_out(std::move(out)), m_runs(runs)
    {
    }

    // A command of the program; {out} in args is the output.
    Command Ordavis(const std::string& label, std::vector<std::string> args, int threads = 0) const
    {
        std::vector<std::string> argv = {"/usr/bin/env"};
        if (threads > 0)
            argv.push_back("ORDAVIS_INFLATE_THREADS=" + std::to_string(threads));
        argv.push_back(m_program);
        argv.insert(argv.end(), args.begin(), args.end());
        return {label, argv, threads, {}};
    }

    void Run(std::vector<Command*> commands) const
    {
        for (int run = 0; run < m_runs; ++run)
            for (Command* command : commands) {
                std::filesystem::remove(m_out);
                const CChildMeasure m = RunMeasured(command->argv);
                if (m.exitCode != 0)
                    throw std::runtime_error(command->label + " failed");
                command->spread.Add(m);
            }
        std::filesystem::remove(m_out);
    }

    static void Row(const Command& command)
    {
        std::printf("  %-44s %8.3f s (%7.3f)  cpu %7.3f  peak %7.1f MiB\n", command.label.c_str(), command.spread.best,
                    command.spread.worst, command.spread.cpuBest, command.spread.rssKiB / 1024.0);
    }

    static void Ratio(const char* what, const Command& a, const Command& b, const char* goal)
    {
        std::printf("  %-58s %6.2fx   goal %s\n", what, a.spread.best / b.spread.best, goal);
    }

private:
    std::string m_program;
    std::string m_out;
    int m_runs;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: convert_bench ORDAVIS64 [WORK_DIR]\n");
        return 2;
    }
    try {
        const std::string program = argv[1];
        const std::string work = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
        const std::uint64_t mib = NumberFromEnv("CONVERT_BENCH_MIB", 1024);
        const std::uint64_t blocks = NumberFromEnv("CONVERT_BENCH_BLOCKS", 262144);
        const int runs = static_cast<int>(NumberFromEnv("CONVERT_BENCH_RUNS", 3));
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        const std::string out = work + "/convert-bench.out";
        const Bench bench(program, out, runs);

        std::printf("%d cores; best of %d runs (worst); load average before: %s\n", cores, runs, LoadAverage().c_str());

        // Copying.
        const CBenchImage big = MakeBlockImage(work + "/convert-bench-big.aws", 32760, mib << 20);
        const CBenchImage small = MakeBlockImage(work + "/convert-bench-small.aws", 32760, (mib << 20) / 8);
        Command cp{"cp IMAGE OUT", {"/bin/cp", big.path, out}, 0, {}};
        Command copy = bench.Ordavis("--convert --to aws", {"--convert", big.path, "-o", out, "--to", "aws"});
        Command salvage =
            bench.Ordavis("--convert --to aws --salvage", {"--convert", big.path, "-o", out, "--to", "aws", "--salvage"});
        Command copySmall = bench.Ordavis("--convert --to aws, 1/8 the tape",
                                          {"--convert", small.path, "-o", out, "--to", "aws"});
        Command salvageSmall = bench.Ordavis("--convert --to aws --salvage, 1/8 the tape",
                                             {"--convert", small.path, "-o", out, "--to", "aws", "--salvage"});
        bench.Run({&cp, &copy, &salvage, &copySmall, &salvageSmall});
        std::printf("\nAWSTAPE, 32,760-byte blocks, %.2f GiB (%llu blocks):\n", static_cast<double>(big.size) / (1 << 30),
                    static_cast<unsigned long long>(big.chunks - 2));
        for (const Command* command : {&cp, &copy, &salvage, &copySmall, &salvageSmall})
            Bench::Row(*command);
        Bench::Ratio("--convert --to aws / cp", copy, cp, "<= 1.3x");
        Bench::Ratio("--salvage of the intact image / --convert", salvage, copy, "<= 1.2x");
        std::printf("  %-58s %7.1f / %.1f MiB (goal: flat)\n", "peak memory, whole tape / 1/8 of it, --salvage",
                    salvage.spread.rssKiB / 1024.0, salvageSmall.spread.rssKiB / 1024.0);
        for (const std::string& path : {big.path, small.path})
            std::filesystem::remove(path);

        // Compressing and inflating.
        const CBenchImage het = MakeHetImage(work + "/convert-bench.het", blocks);
        const std::string aws = work + "/convert-bench.aws";
        if (RunMeasured({program, "--convert", het.path, "-o", aws, "--to", "aws"}).exitCode != 0)
            throw std::runtime_error("cannot make the AWSTAPE image");
        Command toHetOne = bench.Ordavis("AWS to het zlib, 1 thread", {"--convert", aws, "-o", out, "--to", "het"}, 1);
        Command toHetAll = bench.Ordavis("AWS to het zlib, every core", {"--convert", aws, "-o", out, "--to", "het"}, cores);
        Command toAwsOne = bench.Ordavis("HET to aws, 1 thread", {"--convert", het.path, "-o", out, "--to", "aws"}, 1);
        Command toAwsAll =
            bench.Ordavis("HET to aws, every core", {"--convert", het.path, "-o", out, "--to", "aws"}, cores);
        Command salvageToHet = bench.Ordavis("AWS to het zlib --salvage, every core",
                                             {"--convert", aws, "-o", out, "--to", "het", "--salvage"}, cores);
        Command salvageToAws = bench.Ordavis("HET to aws --salvage, every core",
                                             {"--convert", het.path, "-o", out, "--to", "aws", "--salvage"}, cores);
        bench.Run({&toHetOne, &toHetAll, &toAwsOne, &toAwsAll, &salvageToHet, &salvageToAws});
        std::printf("\n%llu blocks of 800 bytes of text; HET zlib %.1f MiB, AWSTAPE %.1f MiB:\n",
                    static_cast<unsigned long long>(blocks), static_cast<double>(het.size) / (1 << 20),
                    static_cast<double>(std::filesystem::file_size(aws)) / (1 << 20));
        for (const Command* command : {&toHetOne, &toHetAll, &toAwsOne, &toAwsAll, &salvageToHet, &salvageToAws})
            Bench::Row(*command);
        Bench::Ratio("AWS to het zlib: every core / 1 thread", toHetAll, toHetOne, "<= 0.6x");
        Bench::Ratio("HET to aws: every core / 1 thread", toAwsAll, toAwsOne, "-");
        Bench::Ratio("--salvage of the intact AWS image to het / --convert", salvageToHet, toHetAll, "<= 1.2x");
        Bench::Ratio("--salvage of the intact HET image to aws / --convert", salvageToAws, toAwsAll, "<= 1.2x");
        for (const std::string& path : {aws, het.path})
            std::filesystem::remove(path);
        std::printf("load average after: %s\n", LoadAverage().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "convert_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
