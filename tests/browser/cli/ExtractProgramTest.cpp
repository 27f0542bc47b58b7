// Ordavis64 --extract as scripts run it: every form, exit statuses, and no
// output left behind when it fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/common/ProgramRun.h"
#include "tests/tape/report/ListingFixture.h"

using namespace tapebuild;

namespace {

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// EncodeText with Charset::Ebcdic gives the record bytes, and AsText copies bytes unchanged into a
// string so they can be compared with program output.
DataRecord Ebcdic(const std::string& text) { return EncodeText(text, Charset::Ebcdic); }
std::string AsText(const DataRecord& bytes) { return std::string(bytes.begin(), bytes.end()); }

class ExtractProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two data sets of one name and an unlabeled-looking third file name.
        TapePlan plan(Format::HetZlib);
        plan.Vol1("VOL001");
        // Three 8-byte records in record format FB, each padded with blanks to 8.
        plan.DataSet("PAY.MASTER", {RecordFormat::FB, 8, 16}, {Ebcdic("ONE     "), Ebcdic("TWO     "), Ebcdic("THREE   ")});
        // Same name as the first data set, so it is reached as PAY.MASTER#2.
        plan.DataSet("PAY.MASTER", {RecordFormat::VB, 100, 40}, {Ebcdic("SECOND"), Ebcdic("COPY  ")});
        image = Build(plan);
        path = dir.Write("tape.het", image.bytes);
    }
    CProgramOutcome Run(const std::vector<std::string>& args)
    {
        // The program runs inside the temp folder, so relative output names such as raw.bin land
        // there, where the checks read them back.
        return RunProgram(ORDAVIS64_PATH, args, dir.Path(""), dir.Path(""));
    }
    // Joins, in layout order, the data of every block that the image layout assigns to the given
    // physical file.
    std::string Blocks(int physicalFile) const
    {
        std::string bytes;
        for (const BlockLayout& block : image.blocks)
            if (block.file == physicalFile)
                bytes.append(block.data.begin(), block.data.end());
        return bytes;
    }

    listingfix::TempDir dir;
    // The layout is kept so that tests can compute expected bytes and image offsets from it.
    Image image;
    std::string path;
};

TEST_F(ExtractProgramTest, EveryFormWritesWhatItNames)
{
    struct Case {
        std::vector<std::string> args;
        std::string file;  // "" for standard output
        std::string expected;
    };
    // The raw bytes of --extract 2 are the blocks of layout file 1, so on this labeled tape the
    // two numberings are one apart.
    const std::string raw2 = Blocks(1);
    // "-o -" and "-o-" write to standard output, and --output= gives the name after the equals
    // sign. "--" ends the options, so N and IMAGE may follow it. With --recfm F --lrecl 4, the 24
    // data bytes regroup into six 4-byte lines. With --recfm=U, each block is one record: the
    // first block holds two 8-byte records and the second holds the third.
    const Case cases[] = {
        {{"--extract", "2", path, "-o", "raw.bin"}, "raw.bin", raw2},
        {{"--extract", "2", path, "-o", "-"}, "", raw2},
        {{"--extract", "2", path, "--output=out.bin"}, "out.bin", raw2},
        {{"--extract", "-o-", "--", "2", path}, "", raw2},
        {{"--extract", "--records", "2", path, "-o", "-"}, "", AsText(Ebcdic("ONE     TWO     THREE   "))},
        // The labels are EBCDIC, so is the default text page.
        {{"--extract", "--text", "2", path, "-o", "-"}, "", "ONE     \nTWO     \nTHREE   \n"},
        {{"--extract", "--text=37", "--strip", "--dataset", "PAY.MASTER", path, "-o", "-"}, "", "ONE\nTWO\nTHREE\n"},
        {{"--extract", "--text", "--strip", "--dataset=PAY.MASTER#2", path, "-o", "-"}, "", "SECOND\nCOPY\n"},
        // A record format given overrides the label's FB 8.
        {{"--extract", "--text", "--recfm", "F", "--lrecl", "4", "2", path, "-o", "-"}, "",
         "ONE \n    \nTWO \n    \nTHRE\nE   \n"},
        {{"--extract", "--text=37", "--recfm=U", "2", path, "-o", "-"}, "", "ONE     TWO     \nTHREE   \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        const CProgramOutcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        // Cases with an empty file name are checked against standard output, the others against
        // the file they named.
        EXPECT_EQ(c.file.empty() ? outcome.out : ReadText(dir.Path(c.file)), c.expected);
    }
}

TEST_F(ExtractProgramTest, AllDataFilesGoIntoAFolderUnderSafeNames)
{
    // Names come from the labels: the second data set of the same name gets #2, and --text adds
    // .txt.
    const CProgramOutcome outcome = Run({"--extract", "--all", "sets", "--text", "--strip", path});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadText(dir.Path("sets/PAY.MASTER.txt")), "ONE\nTWO\nTHREE\n");
    EXPECT_EQ(ReadText(dir.Path("sets/PAY.MASTER#2.txt")), "SECOND\nCOPY\n");
    // Exactly two entries, so nothing else is left in the folder, temporary files included.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("sets")), {}), 2);

    TapePlan unlabeled(Format::Aws);
    unlabeled.Block(10).TapeMark().Block(20).TapeMark();
    const std::string plain = dir.Write("plain.aws", Build(unlabeled).bytes);
    // On a tape without labels, files are named by number with four digits, FILE0001 for the
    // first, and raw output adds no extension. The sizes 10 and 20 are the single blocks of each
    // file.
    EXPECT_EQ(Run({"--extract", "--all=raw", plain}).status, 0);
    EXPECT_EQ(ReadText(dir.Path("raw/FILE0001")).size(), 10u);
    EXPECT_EQ(ReadText(dir.Path("raw/FILE0002")).size(), 20u);
}

// A name with a letter beyond ASCII (É, byte 0xC9 in the label) is typed and
// written as the reports show it, in UTF-8.
TEST_F(ExtractProgramTest, NamesAreMatchedAndWrittenAsTheReportsShowThem)
{
    TapePlan plan(Format::Aws);
    plan.Ascii().Vol1("VOL001").DataSet("CAF\xC9.DATA", {RecordFormat::F, 4, 4}, {{'S', 'O', 'U', 'P'}});
    const std::string cafe = dir.Write("cafe.aws", Build(plan).bytes);

    // The summary shows the name in UTF-8, and that spelling is what --dataset and --all both
    // accept.
    EXPECT_NE(Run({"--summary", cafe}).out.find("CAF\u00C9.DATA"), std::string::npos);
    const CProgramOutcome one = Run({"--extract", "--dataset", "CAF\u00C9.DATA", cafe, "-o", "one"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(ReadText(dir.Path("one")), "SOUP");
    const CProgramOutcome all = Run({"--extract", "--all", "sets", cafe});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(ReadText(dir.Path("sets/CAF\u00C9.DATA")), "SOUP");

    // The label byte on its own is not valid UTF-8, so the name is refused with status 2. C, A and
    // F are bytes 1 to 3, so the position counts from 1 and names byte 4.
    const CProgramOutcome raw = Run({"--extract", "--dataset", "CAF\xC9.DATA", cafe, "-o", "two"});
    EXPECT_EQ(raw.status, 2);
    EXPECT_NE(raw.err.find("--dataset: NAME has a character no tape label holds, at byte 4"), std::string::npos)
        << raw.err;
}

TEST_F(ExtractProgramTest, BadCommandLinesAreRefused)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The conflict messages name the options in the order they were typed: "--all and --output"
    // against "--output and --all".
    const Case cases[] = {
        {{"--extract", "2", path}, "missing -o OUT"},
        {{"--extract", "0", path, "-o", "x"}, "N must be a file number from 1 up"},
        {{"--extract", "2", "-o", "x"}, "missing argument"},
        {{"--extract", "2", path, "extra", "-o", "x"}, "too many arguments"},
        {{"--extract", "--records", "--text", "2", path, "-o", "x"}, "exclude each other"},
        {{"--extract", "--text=850", "2", path, "-o", "x"}, "1252, 37, 500, 1047 or 924"},
        {{"--extract", "--strip", "2", path, "-o", "x"}, "--strip"},
        {{"--extract", "--records", "--recfm", "FX", "2", path, "-o", "x"}, "FMT must be"},
        {{"--extract", "--records", "--recfm", "FB", "2", path, "-o", "x"}, "need --lrecl N"},
        {{"--extract", "--records", "--lrecl", "80", "2", path, "-o", "x"}, "--recfm FMT"},
        {{"--extract", "--recfm", "U", "2", path, "-o", "x"}, "raw extraction"},
        {{"--extract", "--dataset", "X#0", path, "-o", "x"}, "K from 1 up"},
        {{"--extract", "--bogus", "2", path, "-o", "x"}, "unknown option \"--bogus\""},
        // Options that name two places to write, either way round.
        {{"--extract", "--all", "d", path, "-o", "x"}, "--extract: --all and --output exclude each other"},
        {{"--extract", "-o", "x", "--all", "d", path}, "--extract: --output and --all exclude each other"},
        {{"--extract", "--dataset", "PAY.MASTER", "--all", "d", path}, "--extract: --dataset and --all exclude each other"},
        {{"--extract", "--all", "d", "--dataset", "PAY.MASTER", path}, "--extract: --all and --dataset exclude each other"},
    };
    for (const Case& c : cases) {
        const CProgramOutcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        // One line names the problem; the usage is not repeated.
        EXPECT_TRUE(outcome.err.ends_with("\nTry 'Ordavis64 --help' for more information.\n")) << outcome.err;
        // Exactly two lines: the one naming the problem and the hint to --help.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 2) << outcome.err;
        // A refused command line creates neither the output file nor the --all folder.
        EXPECT_FALSE(std::filesystem::exists(dir.Path("x")));
        EXPECT_FALSE(std::filesystem::exists(dir.Path("d")));
    }
}

// Names from the user and the labels reach the terminal as text, control
// characters as visible stand-ins.
TEST_F(ExtractProgramTest, MessagesShowControlCharactersAsStandIns)
{
    // A data set not on the tape gives status 4. The name's control bytes come out in the caret
    // form the expected text shows, and #1 is added because no number was given.
    const CProgramOutcome outcome = Run({"--extract", "--dataset", "BAD\x1B]0;owned\x07", path, "-o", "x"});
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.err, "Ordavis64: --extract: the tape has no data set BAD^[]0;owned^G#1\n");
}

TEST_F(ExtractProgramTest, FailuresLeaveNothingBehind)
{
    // Without #K the first data set of that name is meant, which the message shows as #1.
    const CProgramOutcome absent = Run({"--extract", "--dataset", "NO.SUCH", path, "-o", "x"});
    EXPECT_EQ(absent.status, 4);
    EXPECT_EQ(absent.err, "Ordavis64: --extract: the tape has no data set NO.SUCH#1\n");

    Image damaged = image;
    damaged.CorruptCompressedData(4);  // the second block of file 2
    const std::string bad = dir.Write("bad.het", damaged.bytes);
    const CProgramOutcome failed = Run({"--extract", "2", bad, "-o", "x"});
    EXPECT_EQ(failed.status, 4);
    // The offset is that of the damaged block's first chunk, taken from the layout, where the
    // block is index 4. The message counts the same block as block 2 of file 2.
    EXPECT_EQ(failed.err, "Ordavis64: --extract: file 2 (PAY.MASTER): block 2 (image offset " +
                              std::to_string(damaged.chunks[damaged.blocks[4].firstChunk].offset) +
                              "), byte 0: the block cannot be decompressed\n");
    // The failed extraction leaves no x behind.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("x")));
    // With --keep-going the bad block becomes a warning and the run still exits 0.
    const CProgramOutcome kept = Run({"--extract", "--keep-going", "2", bad, "-o", "x"});
    EXPECT_EQ(kept.status, 0);
    EXPECT_NE(kept.err.find("Ordavis64: warning: file 2 (PAY.MASTER): block 2 "), std::string::npos);

    // A disk that fills up: a file size limit of 64 KiB makes the writes of
    // 400 KiB fail (the captured streams stay below it). The limit's signal
    // would end the program; it is a write error like any other instead.
    TapePlan big(Format::Aws);
    // 100 blocks of 4096 bytes make 409,600 bytes, the 400 KiB of the writes above.
    big.Blocks(100, 4096).TapeMark();
    const std::string bigPath = dir.Write("big.aws", Build(big).bytes);
    std::ofstream(dir.Path("full")) << "earlier";
    // Under sh -c, the arguments after the script become $0 and $1, here the program path and the
    // image.
    const CProgramOutcome full = RunProgram(
        "/bin/sh", {"-c", "ulimit -f 64; exec \"$0\" --extract --force 1 \"$1\" -o full", ORDAVIS64_PATH, bigPath},
        dir.Path(""), dir.Path(""));
    EXPECT_EQ(full.status, 4);
    EXPECT_NE(full.err.find("cannot write full: File too large"), std::string::npos) << full.err << full.out;
    // The file that --force would replace keeps its earlier content when the write fails.
    EXPECT_EQ(ReadText(dir.Path("full")), "earlier");
    // Entries starting with a dot are the temporary files an extraction writes through; none may
    // remain.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path("")))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

}  // namespace

TEST_F(ExtractProgramTest, NeverWritesOntoItsOwnImage)
{
    // Every name below resolves to the image's own file: as given, relative, via a detour through
    // sub, through a second hard link, or through a symbolic link.
    std::filesystem::create_directory(dir.Path("sub"));
    std::filesystem::create_hard_link(path, dir.Path("hard.het"));
    std::filesystem::create_symlink(path, dir.Path("soft.het"));
    // Every spelling of the image: as given, relative, through a folder and
    // back, a hard link and a symbolic link.
    for (const std::string& output : {path, std::string("tape.het"), std::string("./sub/../tape.het"),
                                      std::string("hard.het"), std::string("soft.het")}) {
        SCOPED_TRACE(output);
        const CProgramOutcome outcome = Run({"--extract", "2", path, "-o", output});
        // Each spelling is refused with status 4, and the message repeats the name as typed.
        EXPECT_EQ(outcome.status, 4);
        EXPECT_EQ(outcome.err, "Ordavis64: --extract: file 2 (PAY.MASTER): " + output +
                                   " is the tape image itself; extracting onto it would lose the tape\n");
        // The image must still hold exactly the bytes it was built with.
        EXPECT_EQ(ReadText(path), std::string(image.bytes.begin(), image.bytes.end()));
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path("")))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

// Stopped from outside while it writes: the signal ends the program as it
// would have, and the half-written temporary file goes with it.
TEST_F(ExtractProgramTest, ASignalLeavesNoHalfWrittenFile)
{
    TapePlan slow(Format::HetBzip2);
    // 1500 blocks of 65535 text bytes, so the extraction lasts long enough to be signalled
    // mid-write.
    slow.Blocks(1500, 65535, Fill::Text).TapeMark();
    const std::string slowPath = dir.Write("slow.het", Build(slow).bytes);
    for (const char* signal : {"TERM", "HUP"}) {
        SCOPED_TRACE(signal);
        // Started in the background; the signal comes once the temporary
        // file is there, within a generous deadline.
        const std::string script =
            "ORDAVIS_INFLATE_THREADS=1 \"$0\" --extract --text 1 \"$1\" -o out & p=$!; i=0; "
            "until ls -A | grep -q '^\\.out\\.'; do i=$((i+1)); [ $i -gt 1200 ] && break; sleep 0.05; done; "
            "kill -" + std::string(signal) + " $p; wait $p; echo \"status $?\"";
        // The script polls every 0.05 s, up to 1200 times (about a minute), for a file whose name
        // starts with ".out.", then signals the background run and prints its status.
        const CProgramOutcome run = RunProgram("/bin/sh", {"-c", script, ORDAVIS64_PATH, slowPath}, dir.Path(""),
                                               dir.Path(""));
        // A shell reports a child ended by a signal as 128 plus the signal number, such as 143 for
        // SIGTERM where it is 15. So the program must die of the signal rather than exit on its
        // own.
        const int number = std::string(signal) == "TERM" ? SIGTERM : SIGHUP;
        EXPECT_EQ(run.out, "status " + std::to_string(128 + number) + "\n") << run.err;
        // Neither the output nor any dot-named temporary file may be left.
        EXPECT_FALSE(std::filesystem::exists(dir.Path("out")));
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path("")))
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
}

// Ctrl+C during --all over many small files, each quicker than a progress
// poll: the run stops between files, says so and ends with status 130.
TEST_F(ExtractProgramTest, CtrlCStopsAllBetweenSmallFiles)
{
    TapePlan many(Format::Aws);
    // Each file is one 80-byte block, so no single file runs long enough for a progress poll.
    constexpr int kFiles = 20000;
    for (int i = 0; i < kFiles; ++i)
        many.Block(80).TapeMark();
    const std::string manyPath = dir.Write("many.aws", Build(many).bytes);
    const std::string script =
        "\"$0\" --extract --all out \"$1\" & p=$!; i=0; "
        "until [ -e out/FILE0010 ]; do i=$((i+1)); [ $i -gt 1200 ] && break; sleep 0.05; done; "
        "kill -INT $p; wait $p; echo \"status $?\"";
    // The script waits for the tenth file to appear, then sends SIGINT. The expected 130 is 128
    // plus SIGINT's number 2.
    const CProgramOutcome run =
        RunProgram("/bin/sh", {"-c", script, ORDAVIS64_PATH, manyPath}, dir.Path(""), dir.Path(""));
    EXPECT_EQ(run.out, "status 130\n") << run.err;
    EXPECT_TRUE(run.err.ends_with("Interrupted.\n")) << run.err;
    std::size_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path("out"))) {
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
        ++written;
    }
    // Fewer files than the tape holds show that the run stopped early. The dot check above shows
    // that no temporary file was left.
    EXPECT_LT(written, static_cast<std::size_t>(kFiles));
}
