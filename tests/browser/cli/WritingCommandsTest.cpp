// The rule every command that writes follows: never onto the tape image,
// however the output names it; never over a file already there unless asked
// (--force); a pipe or a device is written to, not replaced by a file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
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

bool IsOfType(const std::string& path, mode_t type)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

class WritingCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TapePlan plan(Format::HetZlib);
        plan.Vol1("VOL001");
        plan.DataSet("PAY.MASTER", {RecordFormat::FB, 80, 800},
                     std::vector<DataRecord>(20, EncodeText(std::string(80, 'A'), Charset::Ebcdic)));
        plan.DataSet("PAY.MASTER", {RecordFormat::FB, 80, 800},
                     std::vector<DataRecord>(10, EncodeText(std::string(80, 'B'), Charset::Ebcdic)));
        image = Build(plan);
        path = dir.Write("tape.het", image.bytes);
    }
    CProgramOutcome Run(const std::vector<std::string>& args)
    {
        return RunProgram(ORDAVIS64_PATH, args, dir.Path(""), dir.Path(""));
    }
    // The program writing into a pipe that cat reads into `got`.
    CProgramOutcome RunIntoPipe(std::vector<std::string> args, const std::string& fifo, const std::string& got)
    {
        std::string command = "timeout 30 cat \"$1\" > \"$2\" & \"$0\"";
        for (std::size_t i = 0; i < args.size(); ++i)
            command += " \"${" + std::to_string(i + 3) + "}\"";
        command += "; s=$?; wait; exit $s";
        args.insert(args.begin(), {"-c", command, ORDAVIS64_PATH, fifo, got});
        return RunProgram("/bin/sh", args, dir.Path(""), dir.Path(""));
    }
    bool ImageIntact() const { return ReadText(path) == std::string(image.bytes.begin(), image.bytes.end()); }

    listingfix::TempDir dir;
    Image image;
    std::string path;
};

struct WritingCommand {
    const char* name;
    std::function<std::vector<std::string>(const std::string& image, const std::string& out)> args;
    int refused;  // the exit status of a refused output
};

const WritingCommand kCommands[] = {
    {"--extract", [](const std::string& image, const std::string& out) {
         return std::vector<std::string>{"--extract", "2", image, "-o", out};
     }, 4},
    {"--print", [](const std::string& image, const std::string& out) {
         return std::vector<std::string>{"--print", "4", image, "--pdf", out};
     }, 4},
};

}  // namespace

TEST_F(WritingCommandsTest, EveryWritingCommandKeepsToTheRule)
{
    std::filesystem::create_symlink(path, dir.Path("link.het"));
    ::mkfifo(dir.Path("pipe").c_str(), 0600);
    for (const WritingCommand& c : kCommands) {
        SCOPED_TRACE(c.name);
        auto args = [&](const std::string& out, bool force = false) {
            std::vector<std::string> a = c.args(path, out);
            if (force)
                a.insert(a.begin() + 1, "--force");
            return a;
        };

        // The image, through a link: refused, the tape as it was.
        const CProgramOutcome onImage = Run(args("link.het"));
        EXPECT_EQ(onImage.status, c.refused);
        EXPECT_NE(onImage.err.find("link.het is the tape image itself"), std::string::npos) << onImage.err;
        EXPECT_TRUE(ImageIntact());
        EXPECT_TRUE(IsOfType(dir.Path("link.het"), S_IFLNK));

        // A file already there: left alone, and named.
        std::ofstream(dir.Path("old")) << "old";
        const CProgramOutcome onFile = Run(args("old"));
        EXPECT_EQ(onFile.status, c.refused);
        EXPECT_NE(onFile.err.find("old already exists (--force replaces it)"), std::string::npos) << onFile.err;
        EXPECT_EQ(ReadText(dir.Path("old")), "old");
        const CProgramOutcome forced = Run(args("old", true));
        EXPECT_EQ(forced.status, 0) << forced.err;
        EXPECT_GT(ReadText(dir.Path("old")).size(), 3u);

        // A pipe: written to, and still a pipe.
        const CProgramOutcome intoPipe = RunIntoPipe(args("pipe"), dir.Path("pipe"), dir.Path("got"));
        EXPECT_EQ(intoPipe.status, 0) << intoPipe.err;
        EXPECT_TRUE(IsOfType(dir.Path("pipe"), S_IFIFO));
        EXPECT_FALSE(ReadText(dir.Path("got")).empty());

        // A device: the same.
        const CProgramOutcome intoNull = Run(args("/dev/null"));
        EXPECT_EQ(intoNull.status, 0) << intoNull.err;
        EXPECT_TRUE(IsOfType("/dev/null", S_IFCHR));

        // Nothing half written was left on the way.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path("")))
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
    const CProgramOutcome pdfOut = Run({"--print", "4", path, "--pdf", "-"});
    EXPECT_EQ(pdfOut.status, 0) << pdfOut.err;
    EXPECT_EQ(pdfOut.out.rfind("%PDF-", 0), 0u);
}

TEST_F(WritingCommandsTest, AllSkipsAndNamesEveryFileItMayNotWrite)
{
    // The tape in the folder under the name of its first data set, and a
    // file under the second's.
    std::filesystem::create_directory(dir.Path("out"));
    const std::string inside = dir.Write("out/PAY.MASTER", image.bytes);
    std::ofstream(dir.Path("out/PAY.MASTER#2")) << "old";

    const CProgramOutcome run = Run({"--extract", "--all", "out", inside});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err,
              "Ordavis64: --all: file 2 (PAY.MASTER): skipped, out/PAY.MASTER is the tape image itself; extracting "
              "onto it would lose the tape\n"
              "Ordavis64: --all: file 5 (PAY.MASTER): skipped, out/PAY.MASTER#2 already exists (--force replaces "
              "it)\n");
    EXPECT_EQ(ReadText(inside), std::string(image.bytes.begin(), image.bytes.end()));
    EXPECT_EQ(ReadText(dir.Path("out/PAY.MASTER#2")), "old");

    const CProgramOutcome forced = Run({"--extract", "--all", "out", "--force", inside});
    EXPECT_EQ(forced.status, 4);  // the tape is never written over
    EXPECT_EQ(ReadText(inside), std::string(image.bytes.begin(), image.bytes.end()));
    EXPECT_EQ(ReadText(dir.Path("out/PAY.MASTER#2")), std::string(800, '\xC2'));  // EBCDIC "B"s
}
