// The headless report commands: command line, streams, exit statuses.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <set>
#include <utility>

#include <unistd.h>

#include "browser/cli/CommandTable.h"
#include "browser/cli/HeadlessCommands.h"
#include "browser/cli/InterruptCancel.h"
#include "browser/cli/TerminalLine.h"
#include "browser/cli/TerminalMessageSink.h"
#include "browser/cli/TerminalProgress.h"
#include "platform/ErrorCodes.h"
#include "platform/File.h"
#include "tape/find/TapeSearch.h"
#include "tape/report/BlockDetails.h"
#include "tape/report/TapeSummary.h"
#include "tests/tape/report/ListingFixture.h"

using namespace tapebuild;
using Kind = CHeadlessCommand::EKind;

namespace {

// A temporary stream whose contents can be read back.
class CapturedStream {
public:
    // Owns a file from std::tmpfile, opened for update and removed when it is closed; the
    // destructor closes it, and copying is deleted so that only one object ever closes the same
    // FILE.
    CapturedStream() : m_file(std::tmpfile()) {}
    ~CapturedStream() { std::fclose(m_file); }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    [[nodiscard]] std::FILE* Get() const { return m_file; }
    // Flushes first so that bytes still buffered are not written after the truncation, empties the
    // file through its descriptor, then rewinds so that the next write starts at offset 0 rather
    // than leaving a gap. ASSERT_EQ here returns only from Clear, not from the calling test.
    void Clear()
    {
        std::fflush(m_file);
        ASSERT_EQ(::ftruncate(::fileno(m_file), 0), 0);
        std::rewind(m_file);
    }
    // Flushes so that what RunHeadless wrote through the same FILE is in the file, then rereads
    // from the start in 4096-byte pieces; each call returns the whole text again, and reading to
    // the end leaves the position there, so later writes append.
    [[nodiscard]] std::string Text() const
    {
        std::fflush(m_file);
        std::rewind(m_file);
        std::string text;
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            text.append(buffer, got);
        return text;
    }

private:
    std::FILE* m_file;
};

// Each "\r\n" as "\n"; a carriage return of its own stays.
std::string WithPlainLineEnds(const std::string& text)
{
    // Drops a '\r' only when a '\n' follows it, so "a\r\nb\rc\r" becomes "a\nb\rc\r": lone
    // carriage returns, including one at the very end, are kept.
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n')
            plain += text[i];
    }
    return plain;
}

// Builds the exact text the open-error message writes to the error stream: the title line, the
// quoted path indented by three spaces, then the message, each block separated by a blank line.
std::string OpenErrorText(const std::string& path, const std::string& message)
{
    return "  ERROR\nAn error occurred opening or accessing the file:\n\n   \"" + path + "\"\n\nMessage:\n\n   " +
           message + "\n";
}

}  // namespace

// Each case gives the arguments and the kind, image and row the parser must produce; row stays 0
// for commands that take none.
TEST(HeadlessCommandLineTest, ParsesTheCommands)
{
    struct Case {
        std::vector<std::string> args;
        Kind kind;
        std::string image;
        std::int32_t row;
    };
    const Case cases[] = {
        {{"--help"}, Kind::Help, "", 0},
        {{"--version"}, Kind::Version, "", 0},
        {{"--summary", "a.aws"}, Kind::Summary, "a.aws", 0},
        {{"--list", "b.het"}, Kind::List, "b.het", 0},
        {{"--details", "17", "c.fkt"}, Kind::Details, "c.fkt", 17},
        // "--" ends the options, as everywhere.
        {{"--details", "0", "--", "--odd-name"}, Kind::Details, "--odd-name", 0},
    };
    // c.args[0] in each failure message tells which case failed.
    for (const Case& c : cases) {
        const CHeadlessCommand command = ParseHeadlessCommandLine(c.args);
        EXPECT_EQ(command.error, "") << c.args[0];
        EXPECT_EQ(command.kind, c.kind) << c.args[0];
        EXPECT_EQ(command.image, c.image) << c.args[0];
        EXPECT_EQ(command.row, c.row) << c.args[0];
    }
}

// Every line here must yield a non-empty error and Kind::None: missing or extra operands, a row
// that is not a plain non-negative number, a row beyond the std::int32_t range (99,999,999,999 >
// 2,147,483,647), an unknown command, and an image given before its command.
TEST(HeadlessCommandLineTest, RejectsBadCommandLines)
{
    const std::vector<std::string> bad[] = {
        {},
        {"--summary"},
        {"--summary", "a", "b"},
        {"--version", "a"},
        {"--list"},
        {"--details", "3"},
        {"--details", "x", "img"},
        {"--details", "-1", "img"},
        {"--details", "3x", "img"},
        {"--details", "99999999999", "img"},
        {"--help", "more"},
        {"--print", "img"},
        {"image.aws", "--summary"},
    };
    for (const auto& args : bad) {
        const CHeadlessCommand command = ParseHeadlessCommandLine(args);
        // Checks args.empty() first because the empty line has no args[0] to print.
        EXPECT_NE(command.error, "") << (args.empty() ? "(none)" : args[0]);
        EXPECT_EQ(command.kind, Kind::None);
    }
}

// A line with no arguments or with only an image name is not taken as headless; one that starts
// with a command option is.
TEST(HeadlessCommandLineTest, OptionsSelectTheHeadlessCommands)
{
    EXPECT_FALSE(IsHeadlessCommandLine({}));
    EXPECT_FALSE(IsHeadlessCommandLine({"tape.aws"}));
    EXPECT_TRUE(IsHeadlessCommandLine({"--summary", "tape.aws"}));
    EXPECT_TRUE(IsHeadlessCommandLine({"--help"}));
}

// Built on ListingTest, which supplies dir, settings, Doc(), listing and progress used below. Run
// points both of the command's streams at captured temporary files and returns the exit status.
class HeadlessTest : public listingfix::ListingTest {
protected:
    int Run(const std::vector<std::string>& args, CProgressFactory* progressFactory = nullptr)
    {
        CHeadlessStreams streams;
        streams.out = out.Get();
        streams.err = err.Get();
        return RunHeadless(args, settings, streams, progressFactory);
    }
    // Puts the image's bytes into the test directory under name and returns the full path; two
    // writes with the same name replace the file.
    std::string Write(const Image& image, const std::string& name = "tape.aws")
    {
        return dir.Write(name, image.bytes);
    }

    // gtest makes a new fixture for each test, so the streams start empty; within one test they
    // accumulate unless Clear is called.
    CapturedStream out;
    CapturedStream err;
};

// The headless summary must equal the terminal-target summary built in process for the same image,
// with each CRLF turned into LF.
TEST_F(HeadlessTest, SummaryPrintsTheReportWithPlainLineEnds)
{
    TapePlan plan(Format::HetZlib);
    // The owner field of the volume label carries a carriage return of its own.
    plan.Ascii().Vol1("V00001", "OWN\rER").Hdr("DATA.SET").TapeMark().Blocks(3, 800, Fill::Text).TapeMark().Eof("DATA.SET")
        .TapeMark().TapeMark();
    const std::string path = Write(Build(plan), "tape.het");

    EXPECT_EQ(Run({"--summary", path}), kExitOk);

    ASSERT_TRUE(OpenAndList(Build(plan), "tape.het"));
    // The in-process report may use CRLF line ends, so it is normalized before the comparison.
    EXPECT_EQ(out.Text(), WithPlainLineEnds(TapeSummaryText(Doc(), listing, ProgramLocale(), EReportTarget::Terminal)));
    EXPECT_NE(out.Text().find("    Total Logical Files:                  1\n"), std::string::npos);
    // The label's own carriage return is shown, not obeyed.
    EXPECT_NE(out.Text().find("OWN^MER"), std::string::npos);
    // No raw carriage return survives: neither the report's line ends nor the one inside the
    // label.
    EXPECT_EQ(out.Text().find('\r'), std::string::npos);
    EXPECT_EQ(err.Text(), "");
}

TEST_F(HeadlessTest, ListPrintsOneLinePerRow)
{
    TapePlan plan(Format::Aws);
    // Two blocks, a tapemark, one block, two tapemarks: six rows, and the file number rises after
    // each tapemark, so the 70,000-byte block is File 2 Block 1.
    plan.Block(80).Block(4000).TapeMark().Block(70000).TapeMark().TapeMark();
    EXPECT_EQ(Run({"--list", Write(Build(plan))}), kExitOk);
    // Byte counts here are grouped with commas (4,000 and 70,000).
    EXPECT_EQ(out.Text(),
              "File: 1\tBlock: 1\t80 bytes\n"
              "File: 1\tBlock: 2\t4,000 bytes\n"
              "*******\t(tapemark)\t*******\n"
              "File: 2\tBlock: 1\t70,000 bytes\n"
              "*******\t(tapemark)\t*******\n"
              "*******\t(tapemark)\t*******\n");
    EXPECT_EQ(err.Text(), "");
}

TEST_F(HeadlessTest, DetailsPrintsTheReportOfOneRow)
{
    // Rows are 0: the 10-byte block, 1: the tapemark, 2: the 150,000-byte block, which is File 2
    // Block 1.
    TapePlan plan(Format::Aws);
    plan.Block(10).TapeMark().Block(150000);
    const std::string path = Write(Build(plan));
    EXPECT_EQ(Run({"--details", "2", path}), kExitOk);

    ASSERT_TRUE(Doc().OnOpenDocument(path));
    listing.Populate(Doc());
    // The block's full length is passed as the loaded length, the way the window would show it
    // after loading the block.
    const std::string expected = BlockDetailsText(Doc(), listing, 2, 150000);
    EXPECT_EQ(out.Text(), WithPlainLineEnds(expected));
    // The report starts with the path; the next 56 characters are two line ends and the heading,
    // and 150,000 is 249F0 in hex.
    EXPECT_EQ(out.Text().substr(path.size(), 56), "\n\nFile: 2   Block: 1    Len: 150,000 bytes   (249F0 hex)");
}

TEST_F(HeadlessTest, DetailsOfARowBeyondTheListIsABadCommandLine)
{
    // One block and one tapemark give rows 0 and 1 only, so row 2 is beyond the list; the check
    // needs the listing, so the message can name the row count of 2.
    TapePlan plan(Format::Aws);
    plan.Block(10).TapeMark();
    EXPECT_EQ(Run({"--details", "2", Write(Build(plan))}), kExitBadCommandLine);
    EXPECT_EQ(out.Text(), "");
    EXPECT_EQ(err.Text(), "Ordavis64: --details: row 2 is not in the list, which has 2 rows\n");
}

TEST_F(HeadlessTest, ImagesThatCannotBeOpenedExitWithOne)
{
    const std::string missing = dir.Path("missing.aws");
    // A missing image gives kExitCannotOpen, nothing on standard output, and the file-not-found
    // text in the open-error layout.
    EXPECT_EQ(Run({"--summary", missing}), kExitCannotOpen);
    EXPECT_EQ(out.Text(), "");
    EXPECT_EQ(err.Text(), OpenErrorText(missing, platform::ErrorText(platform::kErrorFileNotFound)));
}

TEST_F(HeadlessTest, UnsupportedFormatExitsWithOne)
{
    // Five bytes of text match none of the three known image layouts, so the open fails with the
    // format message.
    const std::string path = dir.Write("text.aws", std::string("hello"));
    EXPECT_EQ(Run({"--list", path}), kExitCannotOpen);
    EXPECT_EQ(out.Text(), "");
    EXPECT_EQ(err.Text(),
              OpenErrorText(path, "Unsupported file format: is neither SIMH format, Flex FakeTape format nor AWS/HET/BusTech format."));
}

TEST_F(HeadlessTest, ImageHeldByAnotherProgramExitsWithOne)
{
    TapePlan plan(Format::Aws);
    plan.Block(10);
    const std::string path = Write(Build(plan));
    platform::File holder;
    // holder keeps an exclusive read-write open on the image until the end of the test, so the
    // command's own open fails with the sharing-violation text.
    ASSERT_TRUE(holder.OpenExclusive(path, platform::Access::ReadWrite));

    EXPECT_EQ(Run({"--summary", path}), kExitCannotOpen);
    EXPECT_EQ(err.Text(), OpenErrorText(path, platform::ErrorText(platform::kErrorSharingViolation)));
}

TEST_F(HeadlessTest, WarningsGoToTheErrorStreamAndTheReportStillComes)
{
    TapePlan plan(Format::HetZlib);
    plan.Blocks(3, 800, Fill::Text).TapeMark().Block(800, Fill::Text);
    Image image = Build(plan);
    // Chunks 0 to 2 are the three blocks, 3 the tapemark and 4 the last block: chunk 1 cannot be
    // decompressed, and chunk 4's header is cut, so the list ends at the tapemark and block 2
    // shows "(error)".
    image.CorruptCompressedData(1).CutInsideHeader(4);
    const std::string path = Write(image, "tape.het");

    // The damage is only warned about: the exit status stays kExitOk and the report is still
    // printed.
    EXPECT_EQ(Run({"--list", path}), kExitOk);
    EXPECT_EQ(out.Text(),
              "File: 1\tBlock: 1\t800 bytes\n"
              "File: 1\tBlock: 2\t(error)\n"
              "File: 1\tBlock: 3\t800 bytes\n"
              "*******\t(tapemark)\t*******\n");
    const std::string warning =
        "  *WARNING*\nAn error occurred opening or accessing the file:\n\n   \"" + path +
        "\"\n\nMessage:\n\n   The data is invalid.\n\nFile open processing aborted. The tape appears to be damaged.\n"
        "Attempting to use this tape may produce unpredictable results.\n"
        "Not all data will be displayed. Only valid data will be shown.\n";
    // Both warnings go to the error stream in this order: the open's damage warning first, then
    // the one decompression warning.
    EXPECT_EQ(err.Text(), warning + "Ordavis64\nWarning: Decompression error encountered on one or more blocks.\n");
}

TEST_F(HeadlessTest, BadCommandLinesExitWithTwoAndOneLineNamingTheProblem)
{
    // The error stream gets two lines: the problem, then the hint to run --help; standard output
    // stays empty.
    EXPECT_EQ(Run({"--details", "x", "tape.aws"}), kExitBadCommandLine);
    EXPECT_EQ(out.Text(), "");
    EXPECT_EQ(err.Text(), "Ordavis64: --details: ROW must be a row number from 0 up, not \"x\"\n"
                          "Try 'Ordavis64 --help' for more information.\n");
}

TEST_F(HeadlessTest, HelpListsTheCommands)
{
    EXPECT_EQ(Run({"--help"}), kExitOk);
    // The help text is exactly HeadlessUsageText, and each command's usage appears in it.
    EXPECT_EQ(out.Text(), HeadlessUsageText());
    for (const char* command : {"--summary IMAGE", "--list IMAGE", "--details ROW IMAGE", "--help"})
        EXPECT_NE(out.Text().find(command), std::string::npos) << command;
    EXPECT_EQ(err.Text(), "");
}

TEST_F(HeadlessTest, ACancelledCommandPrintsNoReportAndSaysInterrupted)
{
    TapePlan plan(Format::Aws);
    plan.Blocks(10, 100, Fill::Text);
    const std::string path = Write(Build(plan));
    // The search polls once every TapeSearch::kPollRows rows.
    TapePlan many(Format::Aws);
    // More rows than one poll interval, so the search is sure to reach at least one poll.
    many.Blocks(CTapeSearch::kPollRows + 10, 10, Fill::Text);
    const std::string manyPath = Write(Build(many), "many.aws");
    const std::string saidInterrupted = "Ordavis64: Interrupted.\n";
    struct Case {
        std::vector<std::string> args;
        // Cancel pressed at this poll of the progress display: the scan
        // polls once per chunk, then the listing. 0: Ctrl+C during the scan,
        // which only the search takes.
        int cancelAtPoll;
        std::string err;
    };
    // With ten blocks, poll 3 falls inside the scan, so the open itself reports Interrupted in the
    // open-error layout; poll 14 falls after the ten scan polls, in the listing, so only the one
    // Interrupted line is written.
    const Case cases[] = {
        {{"--summary", path}, 3, OpenErrorText(path, "Interrupted.")},
        {{"--summary", path}, 10 + 4, saidInterrupted},
        {{"--list", path}, 10 + 4, saidInterrupted},
        {{"--find", "zzz", manyPath}, 0, "Ordavis64: --find: Interrupted.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " cancelled at poll " + std::to_string(c.cancelAtPoll));
        // The cases share the fixture's streams and progress log, so each starts from empty
        // streams and a fresh poll count.
        out.Clear();
        err.Clear();
        progress.log = {};
        progress.log.cancelAtPoll = c.cancelAtPoll;
        bool interrupted = false;
        if (c.cancelAtPoll == 0)
            progress.log.onPoll = [&interrupted] {
                // std::exchange returns the old value and sets true, so SIGINT is raised on the
                // first poll only; later polls see true and do nothing.
                if (!std::exchange(interrupted, true))
                    std::raise(SIGINT);
            };
        // Every case, however cancelled, must end with kExitInterrupted and an empty standard
        // output.
        EXPECT_EQ(Run(c.args, &progress), kExitInterrupted);
        EXPECT_EQ(out.Text(), "");
        EXPECT_EQ(err.Text(), c.err);
    }
}

TEST(TerminalLineTest, RewritesOneLineInPlace)
{
    CapturedStream stream;
    // Traced: "\r" plus the 14-character text; the same text again writes nothing; "x 7%" is 4
    // characters, so 10 blanks cover the rest of the old text and 10 backspaces return the cursor;
    // Clear writes "\r", 4 blanks, "\r"; the second Clear writes nothing.
    CTerminalLine line(stream.Get(), true);
    line.Show("Reading: a  5%");
    line.Show("Reading: a  5%");
    line.Show("x 7%");
    line.Clear();
    line.Clear();
    EXPECT_EQ(stream.Text(), "\rReading: a  5%\rx 7%          \b\b\b\b\b\b\b\b\b\b\r    \r");
}

TEST(TerminalLineTest, WritesNothingWhenNotATerminal)
{
    CapturedStream stream;
    // With false as the terminal flag, neither Show nor Clear writes anything at all.
    CTerminalLine line(stream.Get(), false);
    line.Show("Reading: a  5%");
    line.Clear();
    EXPECT_EQ(stream.Text(), "");
}

TEST(TerminalProgressTest, ShowsCaptionAndPercentageOnlyWhenTheyChange)
{
    CapturedStream stream;
    CTerminalLine line(stream.Get(), true);
    CTerminalProgressFactory factory(line, false);
    // Traced: Open draws the caption at 0% of the default 0..100; a repeated position draws
    // nothing; the new caption is drawn at once; SetBounds draws nothing; 1001 of 2000 is still
    // 50%; DestroyWindow clears all 33 characters of the last line; positions after that draw
    // nothing.
    std::unique_ptr<CProgressJob> job = factory.Open("Reading: t.aws");
    job->SetPosition(1);  // of 0..100
    job->SetPosition(1);
    job->SetCaption(" Calculating block sizes...");
    job->SetPosition(0);
    job->SetBounds(0, 2000);
    job->SetPosition(1000);
    job->SetPosition(1001);
    job->SetPosition(2000);
    job->DestroyWindow();
    job->SetPosition(3);

    EXPECT_EQ(stream.Text(),
              "\rReading: t.aws  0%\rReading: t.aws  1%"
              "\r Calculating block sizes...  1%\r Calculating block sizes...  0%"
              "\r Calculating block sizes...  50%\r Calculating block sizes...  100%"
              "\r                                 \r");
}

TEST(TerminalProgressTest, InterruptIsCancelWhileTheJobRuns)
{
    CapturedStream stream;
    CTerminalLine line(stream.Get(), false);
    CTerminalProgressFactory factory(line, true);
    std::unique_ptr<CProgressJob> job = factory.Open("Reading: t.aws");
    {
        // While the CInterruptCancel exists, one SIGINT is reported by exactly one PollCancel as
        // 1; the next poll returns 0 again.
        const CInterruptCancel interrupt;
        EXPECT_EQ(job->PollCancel(), 0);
        std::raise(SIGINT);
        EXPECT_EQ(job->PollCancel(), 1);
        EXPECT_EQ(job->PollCancel(), 0);
    }
}

TEST(TerminalMessageSinkTest, ClearsTheProgressLineBeforeTheMessage)
{
    CapturedStream stream;
    CTerminalLine line(stream.Get(), true);
    // Traced: the message first clears the shown progress line with "\r", 5 blanks and "\r",
    // writes the title and each body line ended by "\n", then redraws the progress line as it was.
    CTerminalMessageSink sink(stream.Get(), line);
    line.Show("ab 1%");
    sink.ShowMessage(EMessageIcon::Warning, "  *WARNING*", "Two\nlines");
    EXPECT_EQ(stream.Text(), "\rab 1%\r     \r  *WARNING*\nTwo\nlines\n\rab 1%");
}

TEST(TerminalMessageSinkTest, ShowsControlsAndTheNameWhole)
{
    CapturedStream stream;
    CTerminalLine line(stream.Get(), false);
    // Given the file name, the sink shows each occurrence of it whole, its line feed as ^J and ESC
    // as ^[; a CR before a line end is shown as ^M while the line end is kept, the title's BEL is
    // ^G, and the lone byte 0xE9 comes out as the two bytes C3 A9.
    CTerminalMessageSink sink(stream.Get(), line, "a\nb\x1b.aws");
    sink.ShowMessage(EMessageIcon::Error, "  ERROR\x07", "File:\n\"a\nb\x1b.aws\"\r\n\xe9 \"a\nb\x1b.aws\"");
    EXPECT_EQ(stream.Text(), "  ERROR^G\nFile:\n\"a^Jb^[.aws\"^M\n\xc3\xa9 \"a^Jb^[.aws\"\n");
}

TEST(TerminalLineTest, ShowsControlsAndCountsCharacters)
{
    CapturedStream stream;
    CTerminalLine line(stream.Get(), true);
    // The width counts the two-byte sequence as one character and each caret form such as ^[ as
    // two.
    line.Show("Reading: \xe9\x1b]0;x\x07  5%");
    line.Show("x");
    line.Clear();
    // 22 characters shown, then 1: 21 blanks over the rest.
    EXPECT_EQ(stream.Text(), "\rReading: \xc3\xa9^[]0;x^G  5%\rx" + std::string(21, ' ') + std::string(21, '\b') +
                                 "\r \r");
}

TEST(TerminalProgressTest, EveryPercentageOfALongJobIsShownOnce)
{
    CapturedStream stream;
    CTerminalLine line(stream.Get(), true);
    CTerminalProgressFactory factory(line, false);
    std::unique_ptr<CProgressJob> job = factory.Open("x");
    // Open draws "x  0%" at position 0; SetBounds adds nothing.
    job->SetBounds(0, 12344);
    std::string expected = "\rx  0%";
    for (int pos = 0; pos <= 12344; ++pos) {
        job->SetPosition(pos);
        // The expected text gains a redraw only at the positions where the percentage changes;
        // position 0 is skipped because Open has already shown 0%.
        const int percent = CProgressState::ProgressPercent(pos, 0, 12344);
        if (percent != CProgressState::ProgressPercent(pos - 1, 0, 12344) && pos > 0)
            expected += "\rx  " + CProgressState::FormatPercent(percent);
    }
    EXPECT_EQ(stream.Text(), expected);
}

namespace {

// Damaged images, each with what makes it so.
struct DamagedImage {
    // name labels the image in SCOPED_TRACE output.
    std::string name;
    Image image;
};

// Builds twelve damaged images from four base images; each entry damages its own copy, so the
// bases stay whole for the others.
std::vector<DamagedImage> DamagedImages()
{
    BlockOptions split;
    // With at most 1000 bytes per chunk, the 3000-byte blocks are written as split blocks of
    // several chunks.
    split.maxChunk = 1000;
    TapePlan labeled(Format::Aws);
    labeled.Vol1("CUT001").Hdr("CUT.DATA");
    const Image labels = Build(labeled);

    TapePlan het(Format::HetZlib);
    het.Blocks(3, 800, Fill::Text).Block(3000, Fill::Text, split).TapeMark().Block(800, Fill::Text);
    const Image hetImage = Build(het);

    TapePlan plain(Format::Aws);
    plain.Block(10).Block(3000, Fill::Text, split).TapeMark().Block(51200);
    const Image plainImage = Build(plain);

    TapePlan fake(Format::Fkt);
    fake.Blocks(2, 80).TapeMark().Block(400);
    const Image fakeImage = Build(fake);

    std::vector<DamagedImage> images;
    // VOL1, HDR1, then HDR2 cut after 50 of its 80 bytes.
    images.push_back({"third label cut", Image(labels).CutInsideData(2, 50)});
    // Chunks 1 to 3 hold the split block, 5 the last one.
    images.push_back({"last block cut in its data", Image(plainImage).CutInsideData(5)});
    images.push_back({"last block cut after its header", Image(plainImage).CutInsideData(5, 0)});
    images.push_back({"split block cut in its last chunk", Image(plainImage).CutInsideData(3)});
    images.push_back({"split block cut in its middle chunk", Image(plainImage).CutInsideData(2)});
    images.push_back({"split block's chain broken", Image(plainImage).BreakSplitBlock(1)});
    // The last chunk's index is taken from the built image, since it depends on how the compressed
    // blocks were chunked.
    const int hetLast = static_cast<int>(hetImage.chunks.size()) - 1;
    images.push_back({"compressed block cut", Image(hetImage).CutInsideData(hetLast)});
    images.push_back({"compressed block undecodable", Image(hetImage).CorruptCompressedData(1)});
    images.push_back({"header cut", Image(hetImage).CutInsideHeader(hetLast)});
    images.push_back({"header invalid", Image(hetImage).InvalidateHeader(hetLast - 1)});
    images.push_back({"FakeTape block cut", Image(fakeImage).CutInsideData(3, 7)});
    images.push_back({"FakeTape check field", Image(fakeImage).BadCheckField(3)});
    return images;
}

}  // namespace

// For every row of each damaged image, --details must print the same text as the window's report
// built in process; a fresh pair of streams per row keeps one run's warnings from mixing into the
// next.
TEST_F(HeadlessTest, DetailsEqualTheWindowsOnEveryRowOfDamagedImages)
{
    for (const DamagedImage& damaged : DamagedImages()) {
        SCOPED_TRACE(damaged.name);
        const std::string path = Write(damaged.image, "damaged.tap");
        // The window's report: the full pass, then the row's block loaded.
        ASSERT_TRUE(Doc().OnOpenDocument(path));
        listing.Populate(Doc());
        ASSERT_GT(listing.RowCount(), 0);
        std::vector<std::string> window;
        for (std::int32_t row = 0; row < listing.RowCount(); ++row)
            window.push_back(WithPlainLineEnds(BlockDetailsText(Doc(), listing, row,
                                                                LoadedBlockLength(Doc(), listing.RowChunk(row)),
                                                                ProgramLocale(), ProgramLocale(), EReportTarget::Terminal)));
        Doc().OnFileClose();  // the image is locked while open
        for (std::size_t row = 0; row < window.size(); ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            CapturedStream details;
            CapturedStream messages;
            CHeadlessStreams streams;
            streams.out = details.Get();
            streams.err = messages.Get();
            // Damage may cause warnings, but the status must still be kExitOk.
            EXPECT_EQ(RunHeadless({"--details", std::to_string(row), path}, settings, streams, nullptr), kExitOk);
            EXPECT_EQ(details.Text(), window[row]);
        }
    }
}

// A copy that stopped inside its last block's data: damaged everywhere, the
// block listed as "(error)" with the bytes there are, and the figures counting
// only bytes that exist.
TEST_F(HeadlessTest, ATapeCutInsideABlocksDataIsDamaged)
{
    TapePlan plan(Format::Aws);
    // Rows are 0: the 10-byte block, 1: the tapemark, 2: the 51,200-byte block, which is cut to
    // 100 data bytes.
    plan.Block(10).TapeMark().Block(51200, Fill::Text);
    Image image = Build(plan);
    image.CutInsideData(2, 100);
    const std::string path = Write(image);

    EXPECT_EQ(Run({"--list", path}), kExitOk);
    EXPECT_EQ(out.Text(),
              "File: 1\tBlock: 1\t10 bytes\n"
              "*******\t(tapemark)\t*******\n"
              "File: 2\tBlock: 1\t(error)\n");
    EXPECT_NE(err.Text().find("The tape appears to be damaged."), std::string::npos) << err.Text();

    ASSERT_TRUE(Doc().OnOpenDocument(path));
    EXPECT_TRUE(Doc().HasErrors());
    listing.Populate(Doc());
    EXPECT_TRUE(listing.IsErrorRow(2));
    // The per-file byte totals, summed, must equal the image's size: the cut block counts only the
    // bytes that exist.
    std::int64_t total = 0;
    for (std::int32_t file = 0; file < Doc().GetFileCount(); ++file)
        total += Doc().GetFileStats(file)->m_nTotalBytes;
    EXPECT_EQ(total, static_cast<std::int64_t>(image.Size()));
    // 100 bytes are loaded for the cut block, which is 64 in hex, the figure both reports show.
    EXPECT_EQ(LoadedBlockLength(Doc(), listing.RowChunk(2)), 100u);
    Doc().OnFileClose();

    CapturedStream details;
    CapturedStream dump;
    CHeadlessStreams streams;
    // The error stream stays the fixture's; standard output is switched from the details stream to
    // the dump stream between the two runs.
    streams.err = err.Get();
    streams.out = details.Get();
    EXPECT_EQ(RunHeadless({"--details", "2", path}, settings, streams, nullptr), kExitOk);
    EXPECT_NE(details.Text().find("Len: (error)   (64 hex)"), std::string::npos) << details.Text();
    streams.out = dump.Get();
    EXPECT_EQ(RunHeadless({"--dump", "2", path}, settings, streams, nullptr), kExitOk);
    EXPECT_NE(dump.Text().find("Len: (error)   (64 hex)"), std::string::npos) << dump.Text();
    // Dump lines are 16 bytes apart; the 100th byte (offset 0x63) lies on the 000060 line, so no
    // 000070 line may appear.
    EXPECT_NE(dump.Text().find("\n000060 "), std::string::npos) << dump.Text();
    EXPECT_EQ(dump.Text().find("\n000070 "), std::string::npos) << dump.Text();
}

// --help (and the manual page made from it) comes from the command table:
// every command, option and exit status in a row is explained there.
TEST(CommandTableTest, HelpExplainsEveryRowOptionAndStatus)
{
    // Every row's usage lines must appear, each ended by a line feed, along with the row's help;
    // each option must be named in its row's help.
    const std::string help = HeadlessUsageText();
    std::set<int> used;
    for (const CCommandRow& row : CommandTable()) {
        SCOPED_TRACE(std::string(row.name));
        for (const std::string_view usage : row.usage)
            EXPECT_NE(help.find(std::string(usage) + "\n"), std::string::npos) << usage;
        EXPECT_NE(help.find(row.help), std::string::npos);
        for (const COptionRow& option : row.options) {
            EXPECT_NE(row.help.find(std::string(option.name)), std::string::npos) << option.name;
            for (const std::string_view other : option.excludes) {
                // Exclusion goes both ways.
                bool back = false;
                // back takes its value from the option named other; if no such option exists in
                // the row, it stays false and the check fails.
                for (const COptionRow& o : row.options)
                    if (o.name == other)
                        back = std::find(o.excludes.begin(), o.excludes.end(), option.name) != o.excludes.end();
                EXPECT_TRUE(back) << option.name << " excludes " << other;
            }
        }
        used.insert(row.statuses.begin(), row.statuses.end());
    }
    std::set<int> explained;
    // Each explained status must appear in the help as two spaces, the number and a space, as in a
    // status table.
    for (const CExitStatusText& status : kExitStatusTexts) {
        explained.insert(status.status);
        EXPECT_NE(help.find("  " + std::to_string(status.status) + " "), std::string::npos) << status.status;
    }
    used.insert(kExitNoWindowModule);  // the window's own
    // The two sets must match: every status a row can return is explained, and every explained
    // status is either used by a row or is kExitNoWindowModule.
    EXPECT_EQ(used, explained);
}

TEST(CommandTableTest, OptionsAreTakenInEveryFormAndCheckedByTheirRow)
{
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: taken
    };
    // Option values are taken as --name=value, as --name value, and as -o with its value attached
    // or separate, before or after the operands; errors name the command first, then the option.
    const Case cases[] = {
        {{"--dump", "--group=2", "3", "t"}, ""},
        {{"--dump", "3", "--group", "2", "t"}, ""},
        {{"--dump", "3", "t", "--ebcdic", "20924"}, ""},
        {{"--dump", "--group", "9", "3", "t"}, "--dump: --group: G must be a number from 1 to 8, not \"9\""},
        {{"--dump", "--ebcdic", "850", "3", "t"}, "--dump: --ebcdic: the code page must be 37, 500, 1047 or 924, not \"850\""},
        {{"--dump", "--group", "2", "--group", "4", "3", "t"}, "--dump: --group is given twice"},
        {{"--find", "--hex=1", "C1", "t"}, "--find: --hex takes no value"},
        {{"--extract", "-ox", "2", "t"}, ""},
        {{"--extract", "--text=20924", "2", "t", "-o", "x"}, ""},
        {{"--extract", "--lrecl", "0", "--recfm", "F", "--records", "2", "t", "-o", "x"},
         "--extract: --lrecl: N must be a number from 1 up, not \"0\""},
        {{"--summary", "--all", "d", "t"}, "--summary: unknown option \"--all\""},
        {{"--bogus", "t"}, "unknown command \"--bogus\""},
        {{"--summary", "a", "b"}, "--summary: too many arguments"},
    };
    for (const Case& c : cases) {
        // Every case has at least two arguments, so args[1] always exists to name the case.
        SCOPED_TRACE(c.args[1]);
        const CHeadlessCommand command = ParseHeadlessCommandLine(c.args);
        EXPECT_EQ(command.error, c.error);
    }
}
