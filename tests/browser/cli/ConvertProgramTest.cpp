// Ordavis64 --convert as scripts run it: the list of the new image equals the
// old one's for every target and back, bad command lines and outputs are
// refused with their statuses, and an independent HET reader (the hercules
// package's hetmap and hetget) reads the HET images it writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/common/ProgramRun.h"
#include "tests/tape/report/ListingFixture.h"

using namespace tapebuild;

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

DataRecord Ebcdic(const std::string& text) { return EncodeText(text, Charset::Ebcdic); }

class ConvertProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TapePlan plan(Format::HetZlib);
        plan.MaxChunk(30000).Vol1("VOL001");
        plan.DataSet("PAY.MASTER", {RecordFormat::FB, 80, 800}, std::vector<DataRecord>(50, Ebcdic(std::string(80, 'P'))));
        plan.Hdr("BIG.BLOCKS").TapeMark().Block(65535, Fill::Random).Block(40000).Block(1).TapeMark();
        plan.Eof("BIG.BLOCKS").TapeMark().TapeMark();
        image = Build(plan);
        path = dir.Write("tape.het", image.bytes);
    }
    CProgramOutcome Run(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env = {})
    {
        return RunProgram(ORDAVIS64_PATH, args, dir.Path(""), dir.Path(""), env);
    }

    listingfix::TempDir dir;
    Image image;
    std::string path;
};

TEST_F(ConvertProgramTest, TheListStaysTheSameThroughEveryTargetAndBack)
{
    const CProgramOutcome list = Run({"--list", path});
    ASSERT_EQ(list.status, 0) << list.err;
    const std::vector<std::vector<std::string>> targets = {
        {"--to", "aws"},
        {"--to", "het"},
        {"--to=het", "--compress", "bzip2", "--level", "1"},
        {"--to", "het", "--compress=none", "--chunk", "1000"},
        {"--to", "het", "--level=9", "--chunk=65535"},
        {"--to", "faketape"},
    };
    for (const auto& target : targets) {
        SCOPED_TRACE(target[0] + " " + target[1] + (target.size() > 2 ? " " + target[2] + " " + target[3] : ""));
        std::filesystem::remove(dir.Path("there"));
        std::filesystem::remove(dir.Path("back.het"));
        std::vector<std::string> args = {"--convert", path, "-o", "there"};
        args.insert(args.end(), target.begin(), target.end());
        // One thread and all threads write the same image.
        const CProgramOutcome one = Run(args, {{"ORDAVIS_INFLATE_THREADS", "1"}});
        ASSERT_EQ(one.status, 0) << one.err;
        const std::string single = ReadText(dir.Path("there"));
        std::filesystem::remove(dir.Path("there"));
        const CProgramOutcome converted = Run(args, {{"ORDAVIS_INFLATE_THREADS", "4"}});
        ASSERT_EQ(converted.status, 0) << converted.err;
        EXPECT_EQ(converted.out + converted.err, "");
        EXPECT_EQ(ReadText(dir.Path("there")), single);
        EXPECT_EQ(Run({"--list", "there"}).out, list.out);

        const CProgramOutcome back = Run({"--convert", "there", "-o", "back.het", "--to", "het"});
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(Run({"--list", "back.het"}).out, list.out);
        EXPECT_EQ(Run({"--extract", "--all", "sets-" + target[1], "back.het"}).status, 0);
    }
}

TEST_F(ConvertProgramTest, BadCommandLinesAreRefused)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--convert", path, "-o", "x"}, "--convert: missing --to FORMAT (aws, het or faketape)"},
        {{"--convert", path, "--to", "het"}, "--convert: missing -o OUT"},
        {{"--convert", path, "-o", "x", "--to", "tap"}, "--convert: --to: FORMAT must be aws, het or faketape, not \"tap\""},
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
    };
    for (const Case& c : cases) {
        const CProgramOutcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_EQ(outcome.err, "Ordavis64: " + c.message + "\nTry 'Ordavis64 --help' for more information.\n");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path("x")));
}

TEST_F(ConvertProgramTest, OutputsAreRefusedWithStatusFour)
{
    dir.Write("taken.aws", std::string("earlier"));
    const std::string original = ReadText(path);

    const CProgramOutcome taken = Run({"--convert", path, "-o", "taken.aws", "--to", "aws"});
    EXPECT_EQ(taken.status, 4);
    EXPECT_EQ(taken.err, "Ordavis64: --convert: taken.aws already exists (--force replaces it)\n");
    EXPECT_EQ(ReadText(dir.Path("taken.aws")), "earlier");
    const CProgramOutcome forced = Run({"--convert", path, "-o", "taken.aws", "--to", "aws", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(Run({"--list", "taken.aws"}).out, Run({"--list", path}).out);

    const CProgramOutcome itself = Run({"--convert", path, "-o", "./tape.het", "--to", "het", "--force"});
    EXPECT_EQ(itself.status, 4);
    EXPECT_EQ(itself.err,
              "Ordavis64: --convert: ./tape.het is the tape image itself; converting onto it would lose the tape\n");
    const CProgramOutcome piped = Run({"--convert", path, "-o", "-", "--to", "aws"});
    EXPECT_EQ(piped.status, 4);
    EXPECT_EQ(piped.out, "");
    EXPECT_EQ(piped.err,
              "Ordavis64: --convert: standard output is not a file; a converted image is written to a file only\n");
    EXPECT_EQ(ReadText(path), original);

    Image broken = image;
    broken.CorruptCompressedData(6);
    const std::string bad = dir.Write("bad.het", broken.bytes);
    const std::int64_t offset = broken.chunks[static_cast<std::size_t>(broken.blocks[6].firstChunk)].offset;
    const CProgramOutcome undecodable = Run({"--convert", bad, "-o", "new.aws", "--to", "aws"});
    EXPECT_EQ(undecodable.status, 4);
    EXPECT_NE(undecodable.err.find("Ordavis64: --convert: file 2, block 3 (image offset " + std::to_string(offset) +
                                   "): the block cannot be decompressed\n"),
              std::string::npos)
        << undecodable.err;
    EXPECT_EQ(std::filesystem::directory_iterator(dir.Path("")) == std::filesystem::directory_iterator(), false);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path("")))
        EXPECT_EQ(entry.path().filename().string().rfind(".new.aws", 0), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("new.aws")));
}

// hetmap counts the blocks and bytes of each file and hetget takes a file's
// bytes off the tape with the hercules library's own reader.
TEST_F(ConvertProgramTest, AnIndependentReaderReadsTheHetImages)
{
    ASSERT_EQ(std::system("command -v hetmap >/dev/null && command -v hetget >/dev/null"), 0)
        << "hetmap and hetget come with the hercules package (scripts/install-deps.sh)";
    TapePlan plan(Format::Aws);
    plan.Blocks(30, 4000, Fill::Text).Block(65535, Fill::Random).Block(200000).TapeMark().Blocks(3, 80).TapeMark();
    const Image tape = Build(plan);
    const std::string aws = dir.Write("plain.aws", tape.bytes);
    std::string file1;
    for (const BlockLayout& block : tape.blocks)
        if (block.file == 0)
            file1.append(block.data.begin(), block.data.end());

    for (const char* compression : {"zlib", "bzip2"}) {
        SCOPED_TRACE(compression);
        const std::string het = std::string(compression) + ".het";
        ASSERT_EQ(Run({"--convert", aws, "-o", het, "--to", "het", "--compress", compression}).status, 0);
        const CProgramOutcome map = RunProgram("hetmap", {"-f", het}, dir.Path(""), dir.Path(""));
        ASSERT_EQ(map.status, 0) << map.err;
        EXPECT_NE(map.out.find("File #              : 1\nBlocks              : 32\n"), std::string::npos) << map.out;
        EXPECT_NE(map.out.find("Uncompressed bytes  : " + std::to_string(file1.size())), std::string::npos) << map.out;
        EXPECT_NE(map.out.find("File #              : 2\nBlocks              : 3\n"), std::string::npos) << map.out;

        const std::string got = std::string(compression) + ".bin";
        const CProgramOutcome get = RunProgram("hetget", {"-n", het, got, "1"}, dir.Path(""), dir.Path(""));
        ASSERT_EQ(get.status, 0) << get.err;
        EXPECT_EQ(ReadText(dir.Path(got)), file1);
    }
}

}  // namespace
