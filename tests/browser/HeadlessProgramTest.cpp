// Ordavis64 run as a program: exit status and both streams, with settings
// read from a private settings store and no display.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/browser/ListingFixture.h"

using namespace tapebuild;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProgramTest : public ::testing::Test {
protected:
    // Runs Ordavis64 with the arguments, the C locale, no display and the
    // settings store in the test's directory.
    Outcome Run(const std::vector<std::string>& args)
    {
        const std::string outPath = dir.Path("stdout");
        const std::string errPath = dir.Path("stderr");
        const std::string config = dir.Path("config");
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::setenv("LC_ALL", "C", 1);
            ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("QT_QPA_PLATFORM");
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(ORDAVIS64_PATH));
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(ORDAVIS64_PATH, argv.data());
            ::_exit(127);
        }
        Outcome outcome;
        int status = 0;
        ::waitpid(pid, &status, 0);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.out = ReadFile(outPath);
        outcome.err = ReadFile(errPath);
        return outcome;
    }

    void WriteSettings(const std::string& text)
    {
        std::filesystem::create_directories(dir.Path("config/Halvren"));
        std::ofstream(dir.Path("config/Halvren/Ordavis64.conf")) << text;
    }

    listingfix::TempDir dir;
};

}  // namespace

TEST_F(ProgramTest, HelpListsTheCommandsOnStandardOutput)
{
    const Outcome outcome = Run({"--help"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("Ordavis64 --summary IMAGE\n"), std::string::npos);
    EXPECT_NE(outcome.out.find("Ordavis64 --list IMAGE\n"), std::string::npos);
    EXPECT_NE(outcome.out.find("Ordavis64 --details ROW IMAGE\n"), std::string::npos);
    EXPECT_EQ(outcome.err, "");
}

TEST_F(ProgramTest, ReportCommandsRunWithoutADisplay)
{
    TapePlan plan(Format::Aws);
    plan.Block(1234).TapeMark();
    const std::string path = dir.Write("tape.aws", Build(plan).bytes);

    const Outcome list = Run({"--list", path});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "File: 1\tBlock: 1\t1234 bytes\n*******\t(tapemark)\t*******\n");  // C locale: no grouping
    EXPECT_EQ(list.err, "");

    const Outcome summary = Run({"--summary", path});
    EXPECT_EQ(summary.status, 0);
    EXPECT_EQ(summary.out.rfind("Tape Summary for uncompressed file: \"" + path + "\"...\n\n  ---", 0), 0u);
    EXPECT_EQ(summary.out.find('\r'), std::string::npos);

    const Outcome details = Run({"--details", "1", path});
    EXPECT_EQ(details.status, 0);
    EXPECT_EQ(details.out.substr(path.size()), "\n\n    *** TAPEMARK ***\n\n\nDisplacement: 1240 dec, "
                                               "00000000:000004D8 hex\n\n -- AWS Control Bytes --\n\n"
                                               "    0000  D204  4000\n\n  Current:  0 bytes\n"
                                               "  Previous: 1234 bytes\n  Flags:    TapeMark \n\n");

    const Outcome missing = Run({"--summary", dir.Path("none.aws")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err.rfind("  ERROR\nAn error occurred opening or accessing the file:", 0), 0u);
}

TEST_F(ProgramTest, LabelsAreReadInTheStoredCodePage)
{
    // An EBCDIC HDR1 record whose name holds 0x9F: the euro sign in code page
    // 924 (the default 20924), the currency sign in 1047; in the ANSI page
    // they are 0x80 and 0xA4.
    std::vector<std::uint8_t> record(80, 0x40);
    const std::uint8_t id[] = {0xC8, 0xC4, 0xD9, 0xF1, 0xC1, 0x9F};
    std::copy(std::begin(id), std::end(id), record.begin());
    TapePlan plan(Format::Aws);
    plan.BytesBlock(record).TapeMark();
    const std::string path = dir.Write("label.aws", Build(plan).bytes);

    const Outcome byDefault = Run({"--summary", path});
    EXPECT_NE(byDefault.out.find("\n    HDR1A\x80\n"), std::string::npos) << byDefault.out;

    WriteSettings("[Settings]\nDefTextCP=1047\n");
    const Outcome with1047 = Run({"--summary", path});
    EXPECT_NE(with1047.out.find("\n    HDR1A\xA4\n"), std::string::npos) << with1047.out;
}

TEST_F(ProgramTest, StoredMaximumBlockSizeLimitsTheBlocks)
{
    TapePlan plan(Format::Aws);
    plan.Block(100).Block(1000, Fill::Pattern, {Compression::Default, 500});
    const std::string path = dir.Write("limit.aws", Build(plan).bytes);
    WriteSettings("[Limits]\ndwMaxBlockSize=600\n");

    const Outcome list = Run({"--list", path});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "File: 1\tBlock: 1\t100 bytes\nFile: 1\tBlock: 2\t(error)\n");
    EXPECT_EQ(list.err, "Ordavis64\nWarning: Decompression error encountered on one or more blocks.\n");
}
