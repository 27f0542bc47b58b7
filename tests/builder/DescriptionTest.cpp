// The tapebuild description language and the command itself.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/builder/DescriptionParser.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/common/TempDir.h"

using namespace tapebuild;

namespace {

// Builds one tape through the description language and again through TapePlan calls and requires
// identical bytes, so each statement is checked against the API call it stands for, with label
// storing options mapped to LabelCompression calls around the label.
TEST(DescriptionTest, StatementsBuildTheSameImageAsTheApi)
{
    const TapePlan parsed = ParseDescription(
        "vol1 VOL001 HALVREN stored\n"
        "hdr PAYROLL.MASTER job PAYJOB step STEP2 blksize 8000   # labels\n"
        "tm; blocks 10x800 text; block 140000 random chunk 30000; text \"A;B C\" stored\n"
        "hex C8C4D9F3 bt-hw; block 1k zeros spare; tm 2\n"
        "eof PAYROLL.MASTER count 7; eov PAYROLL.MASTER bzip2; label \"UHL1 X\"; tm",
        {.format = Format::HetZlib});

    TapePlan api(Format::HetZlib);
    // Mirrors what RunStatement does for "vol1 ... stored": label compression is set before the
    // label and returned to Default after it.
    api.LabelCompression(Compression::None).Vol1("VOL001", "HALVREN").LabelCompression(Compression::Default);
    api.Hdr("PAYROLL.MASTER", {.jobName = "PAYJOB", .stepName = "STEP2", .blockLength = 8000});
    api.TapeMark().Blocks(10, 800, Fill::Text).Block(140000, Fill::Random, {.maxChunk = 30000});
    api.TextBlock("A;B C", {.compression = Compression::None});
    api.BytesBlock({0xC8, 0xC4, 0xD9, 0xF3}, {.compression = Compression::BtHw});
    api.Block(1024, Fill::Zeros, {.spareFlag = true}).TapeMark(2);
    // The eov statement's bzip2 becomes a LabelCompression switch before Eov; the Label call then
    // resets it, as the label statement does.
    api.Eof("PAYROLL.MASTER", 7).LabelCompression(Compression::HetBzip2).Eov("PAYROLL.MASTER");
    api.LabelCompression(Compression::Default).Label("UHL1 X").TapeMark();

    const Image fromText = Build(parsed);
    const Image fromApi = Build(api);
    EXPECT_EQ(fromText.bytes, fromApi.bytes);
    // 22 counts data and label blocks but no tapemarks: VOL1, two HDR records, ten text blocks,
    // the random block, text, hex, the zero block, two EOF, two EOV and the label.
    EXPECT_EQ(fromText.blocks.size(), 22u);
    EXPECT_EQ(fromText.chunks[0].flags1, 0xA0);  // vol1 stored
    EXPECT_EQ(fromText.chunks[1].flags1, 0xA1);  // hdr1 compressed
}

struct BadDescription {
    const char* text;
    const char* message;
};

// Lets gtest print the description text when a case fails.
void PrintTo(const BadDescription& c, std::ostream* os) { *os << c.text; }

class BadDescriptionTest : public ::testing::TestWithParam<BadDescription> {};

TEST_P(BadDescriptionTest, IsRefusedWithTheStatementNamed)
{
    // Default settings suffice because each case fails while parsing; the message is matched as a
    // substring, so a case may name only the distinctive part.
    try {
        (void)ParseDescription(GetParam().text, {});
        FAIL() << "accepted: " << GetParam().text;
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// The first case also checks the statement number and verb that ParseDescription adds; "blocks 80
// text" fails for lack of the 'x', and "block 12q text" for a suffix that is not k, M or G.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDescriptionTest,
    ::testing::Values(BadDescription{"tm; blok 80 text", "statement 2 (blok): unknown statement"},
                      BadDescription{"block 80 stripes", "unknown fill 'stripes'"},
                      BadDescription{"blocks 80 text", "usage: blocks COUNTxSIZE"},
                      BadDescription{"block 0 text", "at least one byte"},
                      BadDescription{"block 80 text chunk 70000", "chunk size must be 1..65535"},
                      BadDescription{"block 80 text fast", "unknown option 'fast'"},
                      BadDescription{"hex C8C", "odd number of hex digits"},
                      BadDescription{"text \"open", "no closing quote"},
                      BadDescription{"hdr X count 3", "hdr labels have no block count"},
                      BadDescription{"block 12q text", "not a number"}));

TEST(DescriptionTest, SizesAndHexParse)
{
    EXPECT_EQ(ParseSize("140000"), 140000u);
    EXPECT_EQ(ParseSize("64k"), 65536u);
    EXPECT_EQ(ParseSize("4G"), 4ull << 30);
    // "-1" fails because an unsigned parse takes no sign, and twenty nines exceed 64 bits.
    EXPECT_THROW((void)ParseSize("-1"), std::invalid_argument);
    EXPECT_THROW((void)ParseSize("99999999999999999999"), std::invalid_argument);
    EXPECT_EQ(ParseHexBytes("00 0a FF"), (std::vector<std::uint8_t>{0x00, 0x0A, 0xFF}));
    EXPECT_THROW((void)ParseHexBytes("0g"), std::invalid_argument);
}

// ---- the command

class TapebuildCommandTest : public ::testing::Test {
protected:
    int Run(const std::string& arguments)
    {
        // Runs the binary through the shell with stdout and stderr sent to out and err in the temp
        // directory; descriptions are wrapped in single quotes so the shell passes each as one
        // argument.
        const std::string command = std::string(TAPEBUILD_BINARY) + " " + arguments + " >" + m_dir + "/out 2>" +
                                    m_dir + "/err";
        const int status = std::system(command.c_str());
        // Yields the exit code, or -1 when the process did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Slurp(const std::string& name) const
    {
        std::ifstream in(m_dir + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    TempDir m_tempDir;
    // Declared after m_tempDir, so it is initialized once the directory object exists; swapping
    // the two members would call Path() on an unconstructed object.
    const std::string m_dir = m_tempDir.Path();
};

TEST_F(TapebuildCommandTest, WritesTheDescribedImageWithDamageApplied)
{
    // The expected image is built in memory from the same plan plus the damage calls, so the
    // command's file must match it byte for byte.
    ASSERT_EQ(Run("--format fkt --ascii " + m_dir + "/t.fkt 'vol1 V1; tm; blocks 3x100 pattern; tm' "
                  "--bad-check -2 --append-bytes 0102"),
              0)
        << Slurp("err");
    TapePlan plan(Format::Fkt);
    plan.Ascii().Vol1("V1").TapeMark().Blocks(3, 100, Fill::Pattern).TapeMark();
    Image expected = Build(plan);
    expected.BadCheckField(4).AppendBytes({1, 2});
    const std::string bytes = Slurp("t.fkt");
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected.bytes);
}

TEST_F(TapebuildCommandTest, StreamModeWritesTheSameBytes)
{
    // The hole block takes the streaming writer's sparse path; the streamed file must equal the
    // in-memory one plus the six appended zero bytes.
    const std::string description = "'hdr A; tm; blocks 50x80 text; block 100000 hole; tm; tm'";
    ASSERT_EQ(Run("--format aws " + m_dir + "/mem.aws " + description), 0) << Slurp("err");
    ASSERT_EQ(Run("--stream --format aws " + m_dir + "/str.aws " + description + " --append-zeros 6"), 0)
        << Slurp("err");
    EXPECT_EQ(Slurp("str.aws"), Slurp("mem.aws") + std::string(6, '\0'));
    // Requesting --invalidate in stream mode is refused with exit code 2.
    EXPECT_EQ(Run("--stream --format aws " + m_dir + "/x.aws 'tm' --invalidate 0"), 2);
}

TEST_F(TapebuildCommandTest, BadInputGivesAClearErrorAndNoFile)
{
    // Exit 1 covers a bad description or a damage option that cannot apply, exit 2 a bad command
    // line; after each exit-1 run no output file may remain.
    EXPECT_EQ(Run("--format aws " + m_dir + "/bad.aws 'block 80 nonsense'"), 1);
    EXPECT_NE(Slurp("err").find("unknown fill 'nonsense'"), std::string::npos) << Slurp("err");
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/bad.aws"));
    EXPECT_EQ(Run("--format tar " + m_dir + "/bad.aws 'tm'"), 2);
    EXPECT_NE(Slurp("err").find("unknown format tar"), std::string::npos);
    EXPECT_EQ(Run("--format aws " + m_dir + "/bad.aws 'tm' --cut-in-header 5"), 1);
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/bad.aws"));
}

TEST_F(TapebuildCommandTest, HelpDocumentsTheLanguage)
{
    ASSERT_EQ(Run("--help"), 0);
    const std::string help = Slurp("out");
    for (const char* word : {"vol1 SERIAL", "blocks COUNTxSIZE", "--format aws|het-zlib|het-bzip2|bt-zlib|bt-hw|fkt",
                             "--break-split-block", "--corrupt-block"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
