// Images that are small on disk but costly to show, each beside a reference
// measured in the same run, with the page cache warm:
//   - the decompression bomb: a 1 MB HET image of 20,000 copies of one
//     48-byte bzip2 block of 2 MiB of zeros. The headless commands and the
//     open (scan plus listing pass, as the window does it) against the same
//     commands on a plain image of as many chunks, and against inflating the
//     block once (times 20,000: the cost without remembered sizes);
//   - how long Cancel takes to end the listing pass of blocks that inflate
//     to 2 MiB each and never repeat;
//   - 20 million tapemarks: memory per physical file, beside an image of as
//     many one-byte blocks in one file;
//   - 50 million one-byte blocks whose previous-length fields are all wrong,
//     beside the same image with right ones: time and index bytes per chunk.
// Prints figures and ratios; never fails on a time.
//
//   hostile_bench ORDAVIS64 [WORK_DIR]
//
// HOSTILE_BENCH_MARKS and HOSTILE_BENCH_ODD_BLOCKS change the sizes of the
// memory images (default 20000000 and 50000000).

#include <bzlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/BenchText.h"
#include "bench/common/ChildRun.h"
#include "tape/doc/OrdavisDoc.h"
#include "tape/report/BlockListing.h"
#include "tape/write/BlockCompressor.h"
#include "tests/builder/TapeBuilder.h"

namespace {

constexpr int kRuns = 3;
constexpr std::size_t kBombBlock = std::size_t{2} << 20;

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

CChildMeasure Measure(const std::vector<std::string>& argv) { return RunMeasuredBest(argv, kRuns); }

class NullSink final : public CMessageSink {
public:
    void ShowMessage(EMessageIcon, const std::string&, const std::string&) override {}
};

// A progress display whose Cancel is pressed from another thread.
class CTimedCancel final : public CProgressJob {
public:
    explicit CTimedCancel(std::atomic<bool>& pressed) : m_pressed(pressed) {}
    void SetCaption(const std::string&) override {}
    int SetBounds(int, int) override { return 0; }
    int SetPosition(int) override { return 0; }
    int PollCancel() override { return m_pressed.load() ? 1 : 0; }
    void DestroyWindow() override {}

private:
    std::atomic<bool>& m_pressed;
};

// Opens a CTimedCancel for every progress display the document asks for.
class CTimedCancelFactory final : public CProgressFactory {
public:
    explicit CTimedCancelFactory(std::atomic<bool>& pressed) : m_pressed(pressed) {}
    std::unique_ptr<CProgressJob> Open(const std::string&) override { return std::make_unique<CTimedCancel>(m_pressed); }

private:
    std::atomic<bool>& m_pressed;
};

struct COpenMeasure {
    double seconds = 0;
    std::size_t indexBytes = 0;
    std::size_t statsBytes = 0;
    std::int32_t chunks = 0;
    std::int32_t files = 0;
};

// The open as the window does it: scan and listing pass, best of kRuns.
COpenMeasure MeasureOpen(const std::string& path)
{
    COpenMeasure best;
    for (int i = 0; i < kRuns; ++i) {
        NullSink sink;
        COrdavisDoc doc(COrdavisSettings{}, sink);
        const auto start = Clock::now();
        if (!doc.OnOpenDocument(path))
            throw std::runtime_error("cannot open " + path);
        CBlockListing listing;
        listing.Populate(doc);
        const double seconds = Since(start);
        if (i == 0 || seconds < best.seconds)
            best.seconds = seconds;
        best.indexBytes = doc.GetChunkIndex().MemoryBytes();
        best.statsBytes = doc.GetFileStatsTable().MemoryBytes();
        best.chunks = doc.GetChunkCount();
        best.files = doc.GetFileCount();
    }
    return best;
}

std::uint64_t WriteImage(const std::string& path, tapebuild::Format format,
                         const std::function<void(tapebuild::TapeWriter&)>& fill)
{
    tapebuild::TapeWriter out(path, format);
    fill(out);
    out.Finish();
    return out.BytesWritten();
}

// Seconds to inflate the bomb's stored block once, averaged over many.
double InflateBombBlockOnce(const std::vector<std::uint8_t>& stored)
{
    std::vector<char> out(kBombBlock);
    const int times = 40;
    const auto start = Clock::now();
    for (int i = 0; i < times; ++i) {
        unsigned int size = static_cast<unsigned int>(out.size());
        if (BZ2_bzBuffToBuffDecompress(out.data(), &size,
                                       const_cast<char*>(reinterpret_cast<const char*>(stored.data())),
                                       static_cast<unsigned int>(stored.size()), 0, 0) != BZ_OK ||
            size != kBombBlock)
            throw std::runtime_error("the bomb's block does not inflate to 2 MiB");
    }
    return Since(start) / times;
}

void Row(const char* what, double seconds, double reference, const char* goal)
{
    std::printf("  %-44s %9.3f s   reference %9.3f s   ratio %7.2fx   goal %s\n", what, seconds, reference,
                seconds / reference, goal);
}

void BombSection(const std::string& ordavis, const std::string& workDir)
{
    const int copies = 20000;
    const std::string bomb = workDir + "/hostile-bomb.het";
    const std::string plain = workDir + "/hostile-plain.aws";
    const std::vector<std::uint8_t> zeros(kBombBlock, 0);
    const std::uint64_t bombSize = WriteImage(bomb, tapebuild::Format::HetBzip2, [&](tapebuild::TapeWriter& out) {
        for (int i = 0; i < copies; ++i)
            out.WriteBlock(zeros);
    });
    const std::vector<std::uint8_t> stored = tapewrite::Bzip2Compress(zeros);
    (void)WriteImage(plain, tapebuild::Format::Aws, [&](tapebuild::TapeWriter& out) {
        for (int i = 0; i < copies; ++i)
            out.WriteBlock(stored);
    });
    for (const std::string& path : {bomb, plain})
        (void)RunMeasured({"cat", path});

    std::printf("Decompression bomb: %s, %s blocks of %zu stored bytes, each 2 MiB inflated\n",
                Bytes(bombSize).c_str(), Grouped(copies).c_str(), stored.size());
    std::printf("  reference: the same commands on an uncompressed image of as many %zu-byte blocks\n",
                stored.size());
    const std::string last = std::to_string(copies - 1);
    const std::vector<std::vector<std::string>> commands = {
        {"--summary"}, {"--list"}, {"--details", "0"}, {"--details", last}};
    for (const auto& words : commands) {
        std::vector<std::string> onBomb = {ordavis};
        onBomb.insert(onBomb.end(), words.begin(), words.end());
        std::vector<std::string> onPlain = onBomb;
        onBomb.push_back(bomb);
        onPlain.push_back(plain);
        std::string what = "Ordavis64";
        for (const std::string& w : words)
            what.append(" ").append(w);
        Row(what.c_str(), Measure(onBomb).seconds, Measure(onPlain).seconds, "< 1 s");
    }
    const COpenMeasure open = MeasureOpen(bomb);
    const COpenMeasure openPlain = MeasureOpen(plain);
    Row("open (scan + listing pass, in process)", open.seconds, openPlain.seconds, "< 1 s");
    const double once = InflateBombBlockOnce(stored);
    std::printf("  inflating the block once: %.2f ms; all %s copies would take %.1f s\n\n", once * 1e3,
                Grouped(copies).c_str(), once * copies);
    for (const std::string& path : {bomb, plain})
        std::filesystem::remove(path);
}

// Cancel pressed while the listing pass inflates blocks that never repeat.
void CancelSection(const std::string& workDir)
{
    const int blocks = 300;
    const int plain = 50000;
    const std::string path = workDir + "/hostile-distinct.het";
    // Plain blocks around them make one percentage of the pass longer than
    // all of the slow blocks: only the work they do makes the pass poll.
    const std::vector<std::uint8_t> small(10, 0x40);
    const auto plainBlocks = [&](tapebuild::TapeWriter& out) {
        for (int i = 0; i < plain; ++i)
            out.WriteBlock(small, {.compression = tapebuild::Compression::None});
    };
    (void)WriteImage(path, tapebuild::Format::HetBzip2, [&](tapebuild::TapeWriter& out) {
        plainBlocks(out);
        std::vector<std::uint8_t> block(kBombBlock);
        for (int i = 0; i < blocks; ++i) {
            std::fill(block.begin(), block.end(), static_cast<std::uint8_t>(i));
            block[static_cast<std::size_t>(i) * 4096 % kBombBlock] ^= 0x55;  // no two alike
            out.WriteBlock(block);
        }
        plainBlocks(out);
    });
    double worst = 0;
    double total = 0;
    const int presses = 5;
    for (int run = 0; run < presses; ++run) {
        NullSink sink;
        // Nobody presses Cancel before the open is over: the scan goes
        // through, and the listing pass takes its display over.
        std::atomic<bool> pressed{false};
        CTimedCancelFactory progress(pressed);
        COrdavisDoc doc(COrdavisSettings{}, sink, &progress);
        if (!doc.OnOpenDocument(path))
            throw std::runtime_error("cannot open " + path);
        Clock::time_point pressedAt;
        std::thread presser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150 + 37 * run));
            pressedAt = Clock::now();
            pressed.store(true);
        });
        CBlockListing listing;
        listing.Populate(doc);
        const auto ended = Clock::now();
        presser.join();
        if (!listing.WasCancelled())
            throw std::runtime_error("the pass ended before Cancel was pressed");
        const double latency = std::chrono::duration<double>(ended - pressedAt).count();
        worst = std::max(worst, latency);
        total += latency;
    }
    std::printf("Cancel during the listing pass of %d blocks of 2 MiB that never repeat, amid plain ones:\n"
                "  from the press to the end of the pass: mean %.1f ms, worst %.1f ms of %d presses (goal <= 50 ms)\n\n",
                blocks, total * 1e3 / presses, worst * 1e3, presses);
    std::filesystem::remove(path);
}

void MemorySection(const std::string& ordavis, const std::string& workDir)
{
    const std::uint64_t marks = NumberFromEnv("HOSTILE_BENCH_MARKS", 20000000);
    const std::uint64_t oddBlocks = NumberFromEnv("HOSTILE_BENCH_ODD_BLOCKS", 50000000);
    const std::string markPath = workDir + "/hostile-marks.aws";
    const std::string markBase = workDir + "/hostile-marks-base.aws";
    const std::string oddPath = workDir + "/hostile-odd.aws";
    const std::string cleanPath = workDir + "/hostile-clean.aws";
    const std::vector<std::uint8_t> one = {0x40};
    const auto start = Clock::now();
    const std::uint64_t markSize = WriteImage(markPath, tapebuild::Format::Aws, [&](tapebuild::TapeWriter& out) {
        for (std::uint64_t i = 0; i < marks; ++i)
            out.WriteTapeMark();
    });
    (void)WriteImage(markBase, tapebuild::Format::Aws, [&](tapebuild::TapeWriter& out) {
        for (std::uint64_t i = 0; i < marks; ++i)
            out.WriteBlock(one);
    });
    const std::uint64_t oddSize = WriteImage(oddPath, tapebuild::Format::Aws, [&](tapebuild::TapeWriter& out) {
        // The first header's previous length must be 0 for the image to be
        // recognised at all.
        out.WriteBlock(one);
        for (std::uint64_t i = 1; i < oddBlocks; ++i)
            out.WriteBlock(one, {.oddPrevLen = true});
    });
    (void)WriteImage(cleanPath, tapebuild::Format::Aws, [&](tapebuild::TapeWriter& out) {
        for (std::uint64_t i = 0; i < oddBlocks; ++i)
            out.WriteBlock(one);
    });
    std::printf("(memory images written in %.1f s)\n", Since(start));
    for (const std::string& path : {markPath, markBase, oddPath, cleanPath})
        (void)RunMeasured({"cat", path});

    const CChildMeasure markRun = Measure({ordavis, "--summary", markPath});
    const CChildMeasure baseRun = Measure({ordavis, "--summary", markBase});
    const COpenMeasure markOpen = MeasureOpen(markPath);
    std::printf("%s tapemarks (%s): %s physical files\n", Grouped(marks).c_str(), Bytes(markSize).c_str(),
                Grouped(static_cast<std::uint64_t>(markOpen.files)).c_str());
    std::printf("  file statistics:     %.1f bytes per file (goal <= 32)\n",
                static_cast<double>(markOpen.statsBytes) / markOpen.files);
    std::printf("  Ordavis64 --summary: %.3f s, peak %.1f MiB = %.1f bytes per file\n", markRun.seconds,
                static_cast<double>(markRun.maxRssKiB) / 1024.0,
                static_cast<double>(markRun.maxRssKiB) * 1024.0 / markOpen.files);
    std::printf("  reference, as many one-byte blocks in one file: %.3f s, peak %.1f MiB; ratio %.2fx time, %.2fx memory\n",
                baseRun.seconds, static_cast<double>(baseRun.maxRssKiB) / 1024.0, markRun.seconds / baseRun.seconds,
                static_cast<double>(markRun.maxRssKiB) / static_cast<double>(baseRun.maxRssKiB));
    std::printf("  open in process:     %.3f s\n\n", markOpen.seconds);

    const CChildMeasure oddRun = Measure({ordavis, "--summary", oddPath});
    const CChildMeasure cleanRun = Measure({ordavis, "--summary", cleanPath});
    const COpenMeasure oddOpen = MeasureOpen(oddPath);
    const COpenMeasure cleanOpen = MeasureOpen(cleanPath);
    std::printf("%s one-byte blocks (%s) whose previous lengths are all wrong, beside the same with right ones:\n",
                Grouped(oddBlocks).c_str(), Bytes(oddSize).c_str());
    std::printf("  chunk index:          %.2f bytes per chunk (right ones: %.2f; goal <= 16)\n",
                static_cast<double>(oddOpen.indexBytes) / oddOpen.chunks,
                static_cast<double>(cleanOpen.indexBytes) / cleanOpen.chunks);
    std::printf("  Ordavis64 --summary:  %.3f s, peak %.1f MiB; right ones %.3f s, peak %.1f MiB; ratio %.2fx (goal <= 2x)\n",
                oddRun.seconds, static_cast<double>(oddRun.maxRssKiB) / 1024.0, cleanRun.seconds,
                static_cast<double>(cleanRun.maxRssKiB) / 1024.0, oddRun.seconds / cleanRun.seconds);
    std::printf("  open in process:      %.3f s; right ones %.3f s; ratio %.2fx\n", oddOpen.seconds, cleanOpen.seconds,
                oddOpen.seconds / cleanOpen.seconds);
    for (const std::string& path : {markPath, markBase, oddPath, cleanPath})
        std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: hostile_bench ORDAVIS64 [WORK_DIR]\n");
        return 2;
    }
    const std::string workDir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    try {
        BombSection(argv[1], workDir);
        std::fflush(stdout);
        CancelSection(workDir);
        std::fflush(stdout);
        MemorySection(argv[1], workDir);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hostile_bench: %s\n", e.what());
        return 1;
    }
}
