// Converting a tape against extracting it, side by side in one run on the
// same tape (800-byte text blocks in one file), with the page cache warm:
//   - `--convert` of a HET zlib image to AWSTAPE (every block inflated) and
//     `--extract 1` of that image (every block inflated, the data alone
//     written);
//   - `--convert` of the AWSTAPE image to HET zlib (every block compressed)
//     and `--extract 1` of it (the blocks copied);
// each with one thread and with one per core (ORDAVIS_INFLATE_THREADS). Runs
// alternate between the commands, and every figure is the best of
// CONVERT_BENCH_RUNS runs (default 3) with the worst beside it; the load
// average is printed, since the machine is shared. Prints; never fails on a
// time.
//
//   convert_bench ORDAVIS64 [WORK_DIR]
//
// CONVERT_BENCH_BLOCKS changes the blocks of the tape (default 262144).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/BenchImages.h"
#include "bench/common/ChildRun.h"

namespace {

struct Spread {
    double best = 0;
    double worst = 0;
    double cpuBest = 0;
    void Add(const CChildMeasure& m)
    {
        best = best == 0 ? m.seconds : std::min(best, m.seconds);
        worst = std::max(worst, m.seconds);
        cpuBest = cpuBest == 0 ? m.cpuSeconds : std::min(cpuBest, m.cpuSeconds);
    }
};

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    if (!(in >> one >> five >> fifteen))
        return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f, %.2f, %.2f", one, five, fifteen);
    return text;
}

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && std::atoll(text) > 0 ? static_cast<std::uint64_t>(std::atoll(text)) : fallback;
}

struct Command {
    std::string label;
    std::vector<std::string> args;  // after the program
    std::string output;
    Spread one;
    Spread all;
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
        const std::uint64_t blocks = EnvNumber("CONVERT_BENCH_BLOCKS", 262144);
        const int runs = static_cast<int>(EnvNumber("CONVERT_BENCH_RUNS", 3));
        const int cores = std::max(1u, std::thread::hardware_concurrency());

        const CBenchImage het = MakeHetImage(work + "/convert-bench.het", blocks);
        const std::string aws = work + "/convert-bench.aws";
        if (RunMeasured({program, "--convert", het.path, "-o", aws, "--to", "aws"}).exitCode != 0)
            throw std::runtime_error("cannot make the AWSTAPE image");
        std::printf("tape: %llu blocks of 800 bytes; HET zlib %llu bytes, AWSTAPE %llu bytes; %d cores; "
                    "best of %d runs (worst)\n",
                    static_cast<unsigned long long>(blocks), static_cast<unsigned long long>(het.size),
                    static_cast<unsigned long long>(std::filesystem::file_size(aws)), cores, runs);

        const std::string out = work + "/convert-bench.out";
        std::vector<Command> commands = {
            {"--extract 1 HET", {"--extract", "1", het.path, "-o", out}, out},
            {"--convert HET to aws", {"--convert", het.path, "-o", out, "--to", "aws"}, out},
            {"--extract 1 AWS", {"--extract", "1", aws, "-o", out}, out},
            {"--convert AWS to het", {"--convert", aws, "-o", out, "--to", "het"}, out},
        };
        std::printf("load average before: %s\n", LoadAverage().c_str());
        for (int run = 0; run < runs; ++run) {
            for (Command& command : commands) {
                for (const int threads : {1, cores}) {
                    std::filesystem::remove(command.output);
                    std::vector<std::string> args = {"/usr/bin/env",
                                                     "ORDAVIS_INFLATE_THREADS=" + std::to_string(threads), program};
                    args.insert(args.end(), command.args.begin(), command.args.end());
                    const CChildMeasure m = RunMeasured(args);
                    if (m.exitCode != 0)
                        throw std::runtime_error(command.label + " failed");
                    (threads == 1 ? command.one : command.all).Add(m);
                }
            }
        }
        for (const std::string& path : {out, aws, het.path})
            std::filesystem::remove(path);

        std::printf("%-22s %22s %22s %10s\n", "", "1 thread: wall (worst)", "all: wall (worst)", "all/1");
        for (const Command& command : commands)
            std::printf("%-22s %8.3f s (%6.3f) cpu %6.3f  %8.3f s (%6.3f) cpu %6.3f  %6.2fx\n", command.label.c_str(),
                        command.one.best, command.one.worst, command.one.cpuBest, command.all.best, command.all.worst,
                        command.all.cpuBest, command.all.best / command.one.best);
        std::printf("ratios, convert / extract of the same image:\n");
        for (std::size_t i = 0; i + 1 < commands.size(); i += 2)
            std::printf("  %-22s 1 thread %5.2fx, all threads %5.2fx\n", commands[i + 1].label.c_str(),
                        commands[i + 1].one.best / commands[i].one.best, commands[i + 1].all.best / commands[i].all.best);
        std::printf("load average after: %s\n", LoadAverage().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "convert_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
