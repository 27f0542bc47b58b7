// Find against plain baselines, side by side in one run with the page cache
// warm:
//   - a search that finds nothing, scope tape, over `cat IMAGE`, on ~1 GiB of
//     80-byte blocks and of 32,760-byte blocks (the walk of Find alone, in
//     this process after opening and listing, and the whole `Ordavis64
//     --find` as a program, which scans and lists the image first);
//   - case-insensitive and whole-word searches on the small blocks;
//   - the walk on a HET zlib image over the listing pass that inflates every
//     block to learn its size;
//   - the window's Find Next on the small blocks, from the command to "Not
//     found" (this program again with --window, a child like the others);
//   - peak memory of `Ordavis64 --find` on images of two sizes (flat: no
//     copy of the tape, nothing per block).
// Prints figures and ratios; never fails on a time.
//
//   find_bench ORDAVIS64 [WORK_DIR]
//
// FIND_BENCH_MIB and FIND_BENCH_HET_BLOCKS change the image sizes (default
// 1024 and 1048576).

#include <QApplication>
#include <QTemporaryDir>
#include <QSettings>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common/BenchImages.h"
#include "bench/common/BenchText.h"
#include "bench/common/ChildRun.h"
#include "browser/frame/ListFind.h"
#include "browser/frame/MainFrm.h"
#include "browser/frame/MyListView.h"
#include "browser/frame/OrdavisApp.h"
#include "browser/ui/CommandIds.h"
#include "tape/doc/OrdavisDoc.h"
#include "tape/find/TapeSearch.h"
#include "tape/report/BlockListing.h"
#include "tests/builder/PlanWriter.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/tape/doc/Recorders.h"

namespace {

constexpr int kRuns = 3;
constexpr const char* kMissing = "NOT-IN-THE-TAPE";

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The fastest of kRuns runs; the largest peak memory. A status other than
// the one expected stops the benchmark.
CChildMeasure Measure(const std::vector<std::string>& argv, int status = 0)
{
    CChildMeasure best;
    for (int i = 0; i < kRuns; ++i) {
        const CChildMeasure m = RunMeasured(argv);
        if (m.exitCode != status)
            throw std::runtime_error(argv.front() + " on " + argv.back() + " exited with " +
                                     std::to_string(m.exitCode));
        if (i == 0 || m.seconds < best.seconds)
            best.seconds = m.seconds;
        best.maxRssKiB = std::max(best.maxRssKiB, m.maxRssKiB);
        best.exitCode = m.exitCode;
    }
    return best;
}

// 32,760-byte blocks of text-like bytes, about `bytes` in all, and a tapemark.
CBenchImage MakeMidBlockImage(const std::string& path, std::uint64_t bytes)
{
    tapebuild::TapeWriter out(path, tapebuild::Format::Aws);
    std::vector<std::uint8_t> block(32760);
    for (std::size_t k = 0; k < block.size(); ++k)
        block[k] = static_cast<std::uint8_t>("ABCDEFGHIJ KLMNOPQRST UVWXYZ 0123456789 "[k % 40]);
    CBenchImage image;
    image.path = path;
    for (std::uint64_t written = 0; written < bytes; written += block.size() + 6) {
        block[0] = static_cast<std::uint8_t>(image.chunks);
        out.WriteBlock(block);
        ++image.chunks;
    }
    out.WriteTapeMark();
    out.Finish();
    image.size = out.BytesWritten();
    ++image.chunks;
    return image;
}

// An opened and listed tape, for timing the walk alone.
class OpenTape {
public:
    explicit OpenTape(const std::string& path) : m_doc(COrdavisSettings{}, m_sink)
    {
        if (!m_doc.OnOpenDocument(path))
            throw std::runtime_error("cannot open " + path);
        const auto start = std::chrono::steady_clock::now();
        m_listing.Populate(m_doc);
        m_listSeconds = Seconds(start);
    }

    // The fastest of kRuns searches from the first byte of the first row.
    double Search(const CBlockMatcher& matcher)
    {
        double best = 0;
        for (int run = 0; run < kRuns; ++run) {
            const auto start = std::chrono::steady_clock::now();
            CTapeSearch search(m_doc, m_listing);
            CSearchHit hit;
            if (search.Search(matcher, 0, 0, true, EFindScope::Tape, hit) != ESearchEnd::NotFound)
                throw std::runtime_error("the search found something");
            const double s = Seconds(start);
            best = run == 0 ? s : std::min(best, s);
        }
        return best;
    }

    [[nodiscard]] double ListSeconds() const { return m_listSeconds; }

private:
    docfix::RecordingSink m_sink;
    COrdavisDoc m_doc;
    CBlockListing m_listing;
    double m_listSeconds = 0;
};

CBytePattern BytePattern(const std::string& text)
{
    CBytePattern pattern;
    pattern.Set({text.begin(), text.end()});
    return pattern;
}

// Child: the browser on the image; Find Next of a text that is not there,
// from the command to "Not found". Writes the seconds to out.
int RunWindow(int argc, char** argv, const std::string& image, const std::string& out)
{
    QApplication application(argc, argv);
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    docfix::RecordingSink sink;
    COrdavisApp app(&sink);
    if (!app.InitInstance({image}, false))
        return 1;
    CListFind& find = app.MainFrame()->ListView()->Find();
    find.m_strFind = kMissing;
    find.m_bMatchCase = 1;
    const auto start = std::chrono::steady_clock::now();
    if (!app.MainFrame()->Execute(ID_EDIT_FIND_NEXT))
        return 1;
    const double seconds = Seconds(start);
    if (sink.messages.empty() || sink.messages.back().text != CListFind::kNotFound)
        return 1;
    std::FILE* file = std::fopen(out.c_str(), "w");
    if (file == nullptr)
        return 1;
    std::fprintf(file, "%f\n", seconds);
    std::fclose(file);
    return 0;
}

double WindowFindNext(const std::string& image, const std::string& out)
{
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    double best = 0;
    for (int run = 0; run < kRuns; ++run) {
        if (RunMeasured({self, "--window", image, out}).exitCode != 0)
            throw std::runtime_error("the window run failed");
        double seconds = 0;
        if (std::FILE* file = std::fopen(out.c_str(), "r")) {
            if (std::fscanf(file, "%lf", &seconds) != 1)
                seconds = 0;
            std::fclose(file);
        }
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

void Row(const char* what, double seconds, double cat)
{
    std::printf("  %-44s %8.3f s  %6.2fx cat\n", what, seconds, seconds / cat);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--window")
        return RunWindow(argc, argv, argv[2], argv[3]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: find_bench ORDAVIS64 [WORK_DIR]\n");
        return 2;
    }
    try {
        const std::string ordavis = argv[1];
        const std::filesystem::path work =
            argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path() / "ordavis-find-bench";
        std::filesystem::create_directories(work);
        const std::uint64_t mib = NumberFromEnv("FIND_BENCH_MIB", 1024);
        const std::uint64_t hetBlocks = NumberFromEnv("FIND_BENCH_HET_BLOCKS", 1048576);

        const CBenchImage small = MakeSmallBlockImage((work / "small.aws").string(), mib << 20);
        const CBenchImage mid = MakeMidBlockImage((work / "mid.aws").string(), mib << 20);
        const CBenchImage quarter = MakeSmallBlockImage((work / "quarter.aws").string(), (mib << 20) / 4);
        const CBenchImage het = MakeHetImage((work / "text.het").string(), hetBlocks);

        for (const CBenchImage* image : {&small, &mid}) {
            std::printf("%s: %s, %s chunks\n", image->path.c_str(), Bytes(image->size).c_str(),
                        Grouped(image->chunks).c_str());
            (void)RunMeasured({"cat", image->path});
            const double cat = Measure({"cat", image->path}).seconds;
            // The programs first: an open document holds the image exclusively.
            const CChildMeasure find = Measure({ordavis, "--find", kMissing, image->path}, 1);
            const CChildMeasure summary = Measure({ordavis, "--summary", image->path});
            std::printf("  %-44s %8.3f s\n", "cat IMAGE", cat);
            {
                OpenTape tape(image->path);
                Row("walk, bytes (finds nothing)", tape.Search(BytePattern(kMissing)), cat);
                if (image == &small) {
                    Row("walk, ignoring case", tape.Search(CTextMatcher(kMissing, false, false, {})), cat);
                    Row("walk, whole word", tape.Search(CTextMatcher("NOTINTHETAPE", true, true, {})), cat);
                    Row("walk, whole word ignoring case",
                        tape.Search(CTextMatcher("NOTINTHETAPE", false, true, {})), cat);
                }
            }
            Row("Ordavis64 --find (scan, list, walk)", find.seconds, cat);
            if (image == &small)
                Row("window: Find Next to \"Not found\"", WindowFindNext(image->path, (work / "window.txt").string()),
                    cat);
            std::printf("  %-44s %8.3f s  (--find less --summary: %.2fx cat)\n", "Ordavis64 --summary (scan, list)",
                        summary.seconds, (find.seconds - summary.seconds) / cat);
        }

        std::printf("%s: %s, %s chunks\n", het.path.c_str(), Bytes(het.size).c_str(), Grouped(het.chunks).c_str());
        {
            OpenTape tape(het.path);
            const double walk = tape.Search(BytePattern(kMissing));
            std::printf("  %-44s %8.3f s\n", "listing pass (inflates every block)", tape.ListSeconds());
            std::printf("  %-44s %8.3f s  %6.2fx the listing pass\n", "walk, bytes (finds nothing)", walk,
                        walk / tape.ListSeconds());
        }

        // The chunk index and the list rows grow with the chunks; the search
        // adds nothing to them: --find peaks where --summary does.
        const long quarterFind = Measure({ordavis, "--find", kMissing, quarter.path}, 1).maxRssKiB;
        const long quarterSummary = Measure({ordavis, "--summary", quarter.path}).maxRssKiB;
        const long smallFind = Measure({ordavis, "--find", kMissing, small.path}, 1).maxRssKiB;
        const long smallSummary = Measure({ordavis, "--summary", small.path}).maxRssKiB;
        std::printf("peak memory, --find against --summary (scan and list alone):\n");
        std::printf("  %-10s %10s KiB against %10s KiB\n", Bytes(quarter.size).c_str(),
                    Grouped(static_cast<std::uint64_t>(quarterFind)).c_str(),
                    Grouped(static_cast<std::uint64_t>(quarterSummary)).c_str());
        std::printf("  %-10s %10s KiB against %10s KiB\n", Bytes(small.size).c_str(),
                    Grouped(static_cast<std::uint64_t>(smallFind)).c_str(),
                    Grouped(static_cast<std::uint64_t>(smallSummary)).c_str());

        for (const CBenchImage* image : {&small, &mid, &quarter, &het})
            std::filesystem::remove(image->path);
    } catch (const std::exception& e) {
        std::printf("find_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
