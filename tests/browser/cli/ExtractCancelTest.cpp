// Cancel during --extract and --convert (Ctrl+C on the terminal, a recorder
// here): exit status 130 and "Interrupted." on the error stream, the earlier
// output untouched.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "browser/cli/HeadlessCommands.h"
#include "browser/cli/InterruptCancel.h"
#include "tests/tape/report/ListingFixture.h"

using namespace tapebuild;

namespace {

// Presses Cancel at the second poll of the progress display whose caption
// begins with the prefix.
class CancelExtraction final : public CProgressFactory {
public:
    // The prefix picks which display gets cancelled, such as "Extracting: " or "Converting: ".
    explicit CancelExtraction(std::string prefix) : m_prefix(std::move(prefix)) {}
    std::unique_ptr<CProgressJob> Open(const std::string& caption) override
    {
        captions.push_back(caption);
        // rfind from position 0 can only match at the start, so this is a starts-with test. If 5
        // polls have happened when a matching display opens, cancel comes at poll 7.
        if (caption.rfind(m_prefix, 0) == 0)
            log.cancelAtPoll = log.polls + 2;
        // Every display records into the one shared log, so the poll count runs on across
        // displays.
        return std::make_unique<docfix::RecordingProgress>(log);
    }
    docfix::ProgressLog log;
    std::vector<std::string> captions;

private:
    std::string m_prefix;
};

// Rewinding moves to the start of the stream and writes out pending output first, so everything
// the run wrote is read back.
std::string ReadAll(std::FILE* stream)
{
    std::rewind(stream);
    std::string text;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream))
        text += static_cast<char>(c);
    return text;
}

TEST(ExtractCancelTest, CancelledCommandLeavesTheEarlierFile)
{
    struct Case {
        std::vector<std::string> options;
        std::string caption;
        std::string message;
    };
    const Case cases[] = {
        {{"--extract", "--force", "--text=1252", "1"}, "Extracting: ", "Ordavis64: --extract: file 1: Interrupted.\n"},
        {{"--convert", "--force", "--to", "het", "--compress", "zlib"}, "Converting: ",
         "Ordavis64: --convert: Interrupted.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0]);
        listingfix::TempDir dir;
        TapePlan plan(Format::HetBzip2);
        plan.Blocks(3000, 1000, Fill::Text).TapeMark();
        const std::string path = dir.Write("tape.het", Build(plan).bytes);
        const std::string out = dir.Path("out.txt");
        // A file already sits at the output name. Its content must survive the cancelled run, even
        // with --force.
        std::ofstream(out) << "earlier";

        std::FILE* outStream = std::tmpfile();
        std::FILE* errStream = std::tmpfile();
        ASSERT_NE(outStream, nullptr);
        ASSERT_NE(errStream, nullptr);
        CHeadlessStreams streams;
        streams.out = outStream;
        streams.err = errStream;
        CancelExtraction factory(c.caption);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {path, "-o", out});
        const int status = RunHeadless(args, COrdavisSettings{}, streams, &factory);
        EXPECT_EQ(status, kExitInterrupted);
        // Exactly two displays open, the second named by the caption and the output path. The poll
        // count stopping at cancelAtPoll shows that the run ended at the cancel.
        ASSERT_EQ(factory.captions.size(), 2u);
        EXPECT_EQ(factory.captions[1], c.caption + out);
        EXPECT_EQ(factory.log.polls, factory.log.cancelAtPoll);
        EXPECT_EQ(ReadAll(errStream), c.message);
        EXPECT_EQ(ReadAll(outStream), "");
        std::ifstream in(out);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
        // Only the image and out.txt remain in the folder, so no partial or temporary file is
        // left.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), 2);
        std::fclose(outStream);
        std::fclose(errStream);
    }
}

}  // namespace
