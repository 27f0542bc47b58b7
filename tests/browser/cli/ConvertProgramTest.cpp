// Ordavis64 --convert as scripts run it: the list of the new image equals the
// old one's for every target and back, bad command lines and outputs are
// refused with their statuses, and an independent HET reader and writer (the
// hercules package's utilities) agree with the images it writes and reads.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/common/ProgramRun.h"
#include "tests/tape/report/ListingFixture.h"

using namespace tapebuild;

namespace {

// The program of that name on the PATH, or "".
std::string OnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    // When PATH is unset, only /usr/bin and /bin are searched.
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    // start may equal dirs.size(), so a trailing ':' still produces a final, empty entry.
    for (std::size_t start = 0; start <= dirs.size();) {
        // find returns npos for the last entry, and min clamps that to the string's end. For
        // "/a::/b" the entries are "/a", "" and "/b".
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
        // Empty entries are skipped, so the current directory is never searched. The first entry
        // where the name is executable wins.
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes. A missing file gives an empty string, because the stream
    // fails at once.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

DataRecord Ebcdic(const std::string& text) { return EncodeText(text, Charset::Ebcdic); }

class ConvertProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TapePlan plan(Format::HetZlib);
        // A HET image with zlib blocks, a chunk size of 30000 and a VOL1 label, followed by a
        // labelled data set of 50 EBCDIC records of 80 'P' characters.
        plan.MaxChunk(30000).Vol1("VOL001");
        plan.DataSet("PAY.MASTER", {RecordFormat::FB, 80, 800}, std::vector<DataRecord>(50, Ebcdic(std::string(80, 'P'))));
        // The 40,000-byte block is larger than the 30000 chunk size and spans two chunks; the
        // salvage test damages the first of them.
        plan.Hdr("BIG.BLOCKS").TapeMark().Block(65535, Fill::Random).Block(40000).Block(1).TapeMark();
        plan.Eof("BIG.BLOCKS").TapeMark().TapeMark();
        image = Build(plan);
        path = dir.Write("tape.het", image.bytes);
    }
    CProgramOutcome Run(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env = {})
    {
        // Relative names such as "there" and "back.het" refer to files in the test directory, and
        // the test reads them back through dir.Path.
        return RunProgram(ORDAVIS64_PATH, args, dir.Path(""), dir.Path(""), env);
    }

    listingfix::TempDir dir;
    Image image;
    std::string path;
};

TEST_F(ConvertProgramTest, TheListStaysTheSameThroughEveryTargetAndBack)
{
    // The original's list is the reference that every converted and reconverted image must
    // reproduce.
    const CProgramOutcome list = Run({"--list", path});
    ASSERT_EQ(list.status, 0) << list.err;
    const std::vector<std::vector<std::string>> targets = {
        {"--to", "aws"},
        {"--to", "het"},
        {"--to=het", "--compress", "bzip2", "--level", "1"},
        {"--to", "het", "--compress=none", "--chunk", "1000"},
        {"--to", "het", "--level=9", "--chunk=65535"},
        {"--to", "faketape"},
        {"--to", "simh"},
    };
    // Gives each round its own extract directory, sets1 to sets7.
    int round = 0;
    for (const auto& target : targets) {
        ++round;
        SCOPED_TRACE(target[0] + " " + target[1] + (target.size() > 2 ? " " + target[2] + " " + target[3] : ""));
        // Outputs from the previous round are removed, because an existing output is refused with
        // status 4 unless --force is given. remove does nothing for a missing file.
        std::filesystem::remove(dir.Path("there"));
        std::filesystem::remove(dir.Path("back.het"));
        std::vector<std::string> args = {"--convert", path, "-o", "there"};
        args.insert(args.end(), target.begin(), target.end());
        // One thread and all threads write the same image.
        const CProgramOutcome one = Run(args, {{"ORDAVIS_INFLATE_THREADS", "1"}});
        ASSERT_EQ(one.status, 0) << one.err;
        const std::string single = ReadText(dir.Path("there"));
        std::filesystem::remove(dir.Path("there"));
        // The same conversion with four threads must produce the byte-identical image and print
        // nothing on either stream.
        const CProgramOutcome converted = Run(args, {{"ORDAVIS_INFLATE_THREADS", "4"}});
        ASSERT_EQ(converted.status, 0) << converted.err;
        EXPECT_EQ(converted.out + converted.err, "");
        EXPECT_EQ(ReadText(dir.Path("there")), single);
        // The target image must list exactly as the original does.
        EXPECT_EQ(Run({"--list", "there"}).out, list.out);

        // Converting the target back to HET must also keep the list, and extracting every data set
        // from the result must succeed.
        const CProgramOutcome back = Run({"--convert", "there", "-o", "back.het", "--to", "het"});
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(Run({"--list", "back.het"}).out, list.out);
        EXPECT_EQ(Run({"--extract", "--all", "sets" + std::to_string(round), "back.het"}).status, 0);
    }
}

TEST_F(ConvertProgramTest, BadCommandLinesAreRefused)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each case is refused with status 2. The message, prefixed with the program name and followed
    // by the --help hint, is the whole of standard error.
    const Case cases[] = {
        {{"--convert", path, "-o", "x"}, "--convert: missing --to FORMAT (aws, het, faketape or simh)"},
        {{"--convert", path, "--to", "het"}, "--convert: missing -o OUT"},
        {{"--convert", path, "-o", "x", "--to", "tap"}, "--convert: --to: FORMAT must be aws, het, faketape or simh, not \"tap\""},
        {{"--convert", path, "-o", "x", "--to", "aws", "--compress", "zlib"},
         "--convert: --compress: aws stores blocks as they are; it takes no --compress"},
        {{"--convert", path, "-o", "x", "--to", "het", "--compress", "lzma"},
         "--convert: --compress: METHOD must be zlib, bzip2 or none for het, not \"lzma\""},
        {{"--convert", path, "-o", "x", "--to", "het", "--level", "0"},
         "--convert: --level: N must be a number from 1 to 9, not \"0\""},
        {{"--convert", path, "-o", "x", "--to", "het", "--compress", "none", "--level", "5"},
         "--convert: blocks stored uncompressed have no level"},
        {{"--convert", path, "-o", "x", "--to", "het", "--chunk", "65536"},
         "--convert: --chunk: N must be a number from 1 to 65535, not \"65536\""},
        {{"--convert", path, "-o", "x", "--to", "faketape", "--chunk", "100"},
         "--convert: faketape stores every block in one chunk: it takes no chunk size"},
        {{"--convert", "-o", "x", "--to", "het"}, "--convert: missing argument"},
        {{"--convert", path, "-o", "x", "--to", "aws", "--keep-undecodable"},
         "--convert: --keep-undecodable goes with --salvage"},
    };
    for (const Case& c : cases) {
        const CProgramOutcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_EQ(outcome.err, "Ordavis64: " + c.message + "\nTry 'Ordavis64 --help' for more information.\n");
    }
    // None of the refused command lines may create the output file x.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("x")));
}

// A copy whose second file lost a header byte: the salvage writes every
// block it can prove, names the gap and sums up on standard error, and leaves
// the image as it was; an intact image salvages to the plain conversion.
TEST_F(ConvertProgramTest, SalvageWritesWhatItCanProveAndNamesTheGap)
{
    const CProgramOutcome plain = Run({"--convert", path, "-o", "plain.aws", "--to", "aws"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const CProgramOutcome intact = Run({"--convert", path, "-o", "intact.aws", "--to", "aws", "--salvage"});
    ASSERT_EQ(intact.status, 0) << intact.err;
    // On an undamaged image, --salvage writes the same bytes as a plain conversion.
    EXPECT_EQ(ReadText(dir.Path("intact.aws")), ReadText(dir.Path("plain.aws")));
    // Counts the tapemark chunks in the built image, which the salvage summary must report in
    // full.
    const auto tapeMarks = std::to_string(
        std::count_if(image.chunks.begin(), image.chunks.end(), [](const ChunkLayout& c) { return c.kind == ckTapeMark; }));
    // The intact summary reports every block, every tapemark and zeros for gaps, skipped bytes and
    // losses.
    EXPECT_EQ(intact.err, "Ordavis64: --convert --salvage: salvaged " + std::to_string(image.blocks.size()) +
                              " blocks and " + tapeMarks +
                              " tapemarks; 0 gaps, 0 bytes skipped, at least 0 blocks and 0 tapemarks lost\n");

    // The first header of the 40,000-byte block (two chunks) loses its first
    // byte: that block and the one before it, which nothing proves now, are
    // lost.
    std::string damaged = ReadText(path);
    // The fourth block from the end is the 40,000-byte block, as the assertion below confirms.
    const tapebuild::BlockLayout& block = image.blocks[image.blocks.size() - 4];
    ASSERT_EQ(block.data.size(), 40000u);
    const std::uint64_t at = image.chunks[static_cast<std::size_t>(block.firstChunk)].offset;
    // Deleting one byte at the header of its first chunk shifts everything after it, so that
    // header and the following bytes no longer line up.
    damaged.erase(at, 1);
    const std::string damagedPath = dir.Write("damaged.het", damaged);
    const CProgramOutcome salvaged = Run({"--convert", damagedPath, "-o", "salvaged.aws", "--to", "aws", "--salvage"});
    ASSERT_EQ(salvaged.status, 0) << salvaged.err;
    EXPECT_NE(salvaged.err.find("--convert --salvage: gap at image offset"), std::string::npos) << salvaged.err;
    // Two fewer blocks than the image holds, while every tapemark survives, and exactly one gap is
    // reported.
    EXPECT_NE(salvaged.err.find("--convert --salvage: salvaged " + std::to_string(image.blocks.size() - 2) +
                                " blocks and " + tapeMarks + " tapemarks; 1 gap, "),
              std::string::npos)
        << salvaged.err;
    // Salvage reads the damaged image and leaves it untouched.
    EXPECT_EQ(ReadText(damagedPath), damaged);
    const CProgramOutcome list = Run({"--list", "salvaged.aws"});
    ASSERT_EQ(list.status, 0) << list.err;
    // Every block written to the salvaged image must decode again.
    EXPECT_EQ(list.out.find("(error)"), std::string::npos) << list.out;

    // A damaged first header: no other command opens the image, the salvage
    // finds the format by its first run of agreeing headers.
    std::string headless = ReadText(path);
    // Overwrites byte 4 inside the first header, so that header no longer parses.
    headless[4] = '\xFF';
    const std::string headlessPath = dir.Write("headless.het", headless);
    // --list refuses an image whose format it cannot find, with status 3.
    EXPECT_EQ(Run({"--list", headlessPath}).status, 3);
    const CProgramOutcome start = Run({"--convert", headlessPath, "-o", "start.aws", "--to", "aws", "--salvage"});
    ASSERT_EQ(start.status, 0) << start.err;
    // The gap starts at image offset 0 in file 1, and only one block is lost.
    EXPECT_EQ(start.err.rfind("Ordavis64: --convert --salvage: gap at image offset 0 in file 1, at its start: ", 0), 0u)
        << start.err;
    EXPECT_NE(start.err.find("salvaged " + std::to_string(image.blocks.size() - 1) + " blocks"), std::string::npos)
        << start.err;

    // Nothing that reads as headers of any format.
    const std::string text = dir.Write("notes.txt", std::string(5000, 'x'));
    const CProgramOutcome none = Run({"--convert", text, "-o", "none.aws", "--to", "aws", "--salvage"});
    // Status 3, a one-line reason on standard error, and no output file.
    EXPECT_EQ(none.status, 3);
    EXPECT_EQ(none.err, "Ordavis64: --convert --salvage: " + text +
                            ": no headers of any tape image format agree anywhere in it; nothing to salvage\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("none.aws")));
}

TEST_F(ConvertProgramTest, OutputsAreRefusedWithStatusFour)
{
    // An existing file takes the output name, to check that it is neither replaced nor truncated.
    dir.Write("taken.aws", std::string("earlier"));
    const std::string original = ReadText(path);

    const CProgramOutcome taken = Run({"--convert", path, "-o", "taken.aws", "--to", "aws"});
    EXPECT_EQ(taken.status, 4);
    // Without --force, the output is refused with status 4 and the earlier contents stay.
    EXPECT_EQ(taken.err, "Ordavis64: --convert: taken.aws already exists (--force replaces it)\n");
    EXPECT_EQ(ReadText(dir.Path("taken.aws")), "earlier");
    const CProgramOutcome forced = Run({"--convert", path, "-o", "taken.aws", "--to", "aws", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    // With --force the file is replaced, and the new image lists like the source.
    EXPECT_EQ(Run({"--list", "taken.aws"}).out, Run({"--list", path}).out);

    // "./tape.het" is another spelling of the source image, and it is refused even with --force.
    const CProgramOutcome itself = Run({"--convert", path, "-o", "./tape.het", "--to", "het", "--force"});
    EXPECT_EQ(itself.status, 4);
    EXPECT_EQ(itself.err,
              "Ordavis64: --convert: ./tape.het is the tape image itself; converting onto it would lose the tape\n");
    // "-" for standard output is refused, and nothing is written to standard output.
    const CProgramOutcome piped = Run({"--convert", path, "-o", "-", "--to", "aws"});
    EXPECT_EQ(piped.status, 4);
    EXPECT_EQ(piped.out, "");
    EXPECT_EQ(piped.err,
              "Ordavis64: --convert: standard output is not a file; a converted image is written to a file only\n");
    // None of the refused runs changed the source image.
    EXPECT_EQ(ReadText(path), original);

    Image broken = image;
    broken.CorruptCompressedData(6);
    const std::string bad = dir.Write("bad.het", broken.bytes);
    // The image offset of block 6's first chunk, which the error message must name.
    const std::int64_t offset = broken.chunks[static_cast<std::size_t>(broken.blocks[6].firstChunk)].offset;
    // Block 6 is reported as file 2, block 4, and the conversion stops with status 4.
    const CProgramOutcome undecodable = Run({"--convert", bad, "-o", "new.aws", "--to", "aws"});
    EXPECT_EQ(undecodable.status, 4);
    EXPECT_NE(undecodable.err.find("Ordavis64: --convert: file 2, block 4 (image offset " + std::to_string(offset) +
                                   "): the block cannot be decompressed\n"),
              std::string::npos)
        << undecodable.err;
    EXPECT_EQ(std::filesystem::directory_iterator(dir.Path("")) == std::filesystem::directory_iterator(), false);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path("")))
        EXPECT_EQ(entry.path().filename().string().rfind(".new.aws", 0), std::string::npos);
    // The failed conversion leaves no new.aws.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("new.aws")));

    // A disk that fills up: a file size limit of 64 KiB makes the writes of
    // 400 KiB fail, and the earlier file stays.
    TapePlan big(Format::Aws);
    // 100 blocks of 4,096 bytes come to 409,600 bytes of data.
    big.Blocks(100, 4096).TapeMark();
    const std::string bigPath = dir.Write("big.aws", Build(big).bytes);
    std::ofstream(dir.Path("full.het")) << "earlier";
    // The shell sets the limit and then execs the program with $0 and $1 taken from the two
    // trailing arguments, so the status seen is the program's own.
    const CProgramOutcome full = RunProgram(
        "/bin/sh",
        {"-c", "ulimit -f 64; exec \"$0\" --convert --force \"$1\" -o full.het --to het --compress none",
         ORDAVIS64_PATH, bigPath},
        dir.Path(""), dir.Path(""));
    EXPECT_EQ(full.status, 4);
    EXPECT_EQ(full.err, "Ordavis64: --convert: cannot write full.het: File too large\n");
    // The earlier full.het survives the failed write.
    EXPECT_EQ(ReadText(dir.Path("full.het")), "earlier");
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path("")))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

// The hercules package's utilities read and write HET with a library of
// their own: hetmap counts the blocks and bytes of each file, hetget takes a
// file's bytes off the tape, and hetupd writes HET images for us to read.
// Their reader takes blocks of at most 65,535 bytes.
TEST_F(ConvertProgramTest, AnIndependentReaderAndWriterAgree)
{
    const std::string hetmap = OnPath("hetmap");
    const std::string hetget = OnPath("hetget");
    const std::string hetupd = OnPath("hetupd");
    // The test fails, with an install hint, when any of the three tools is missing from PATH.
    ASSERT_FALSE(hetmap.empty() || hetget.empty() || hetupd.empty())
        << "hetmap, hetget and hetupd come with the hercules package (scripts/install-deps.sh)";
    TapePlan plan(Format::Aws);
    // File 1 holds 30 text blocks, one 65,535-byte random block and one 60,000-byte block, 32
    // blocks in all, matching hetmap's count; file 2 holds three 80-byte blocks.
    plan.Blocks(30, 4000, Fill::Text).Block(65535, Fill::Random).Block(60000).TapeMark().Blocks(3, 80).TapeMark();
    const Image tape = Build(plan);
    const std::string aws = dir.Write("plain.aws", tape.bytes);
    std::string file1;
    for (const BlockLayout& block : tape.blocks)
        if (block.file == 0)
            file1.append(block.data.begin(), block.data.end());

    const std::vector<std::vector<std::string>> choices = {
        {"--compress", "zlib"}, {"--compress", "bzip2"}, {"--compress", "none"}, {"--chunk", "4096"}};
    int round = 0;
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice[0] + " " + choice[1]);
        // round keeps a separate image name for each choice, and it keeps counting into the second
        // loop.
        const std::string het = "ours" + std::to_string(++round) + ".het";
        ASSERT_EQ(Run({"--convert", aws, "-o", het, "--to", "het", choice[0], choice[1]}).status, 0);
        const CProgramOutcome map = RunProgram(hetmap, {"-f", het}, dir.Path(""), dir.Path(""));
        ASSERT_EQ(map.status, 0) << map.err;
        EXPECT_NE(map.out.find("File #              : 1\nBlocks              : 32\n"), std::string::npos) << map.out;
        // The uncompressed byte count of file 1 must equal the sum of its block sizes.
        EXPECT_NE(map.out.find("Uncompressed bytes  : " + std::to_string(file1.size())), std::string::npos) << map.out;
        EXPECT_NE(map.out.find("File #              : 2\nBlocks              : 3\n"), std::string::npos) << map.out;

        const std::string got = het + ".bin";
        const CProgramOutcome get = RunProgram(hetget, {"-n", het, got, "1", "U", "0", "65535"}, dir.Path(""), dir.Path(""));
        ASSERT_EQ(get.status, 0) << get.out << get.err;
        // hetget's copy of file 1 must match our block data byte for byte.
        EXPECT_EQ(ReadText(dir.Path(got)), file1);
    }

    // The peer's HET, compressed either way or cut into small chunks, comes
    // back to the very AWSTAPE image it was made from. (Its bzip2 writer
    // fails on a block that does not compress, so the noise stays out.)
    TapePlan compressible(Format::Aws);
    compressible.Blocks(30, 4000, Fill::Text).Block(60000).TapeMark().Blocks(3, 80).TapeMark();
    const std::string source = dir.Write("compressible.aws", Build(compressible).bytes);
    const std::vector<std::vector<std::string>> peerOptions = {{"-z"}, {"-b"}, {"-r", "-c", "4096"}};
    for (const auto& options : peerOptions) {
        SCOPED_TRACE(options[0]);
        const std::string peer = "peer" + std::to_string(++round) + ".het";
        std::vector<std::string> args = options;
        // hetupd is given the options, then the source image, then the new image.
        args.insert(args.end(), {source, peer});
        const CProgramOutcome update = RunProgram(hetupd, args, dir.Path(""), dir.Path(""));
        ASSERT_EQ(update.status, 0) << update.out << update.err;
        const std::string back = peer + ".aws";
        const CProgramOutcome converted = Run({"--convert", peer, "-o", back, "--to", "aws"});
        ASSERT_EQ(converted.status, 0) << converted.err;
        // Converting the peer's HET back to AWS must give the source image byte for byte.
        EXPECT_EQ(ReadText(dir.Path(back)), ReadText(source));
    }
}

}  // namespace
