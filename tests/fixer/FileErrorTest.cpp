// Opening, reading and writing errors: the error line on standard error, the
// exit status, whether the walk goes on, and that no file is changed by a run
// that failed on it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/File.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/fixer/FixerProcess.h"
#include "tests/fixer/ScratchDir.h"

namespace fixertest {
namespace {

constexpr int kFailed = 255;  // exit status -1
const std::string kSharing = "The process cannot access the file because it is being used by another process.";
const std::string kIoError = "The request could not be performed because of an I/O device error.";
const std::string kNotFound = "The system cannot find the file specified.";

tapebuild::Image GoodTape()
{
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    plan.Blocks(2, 80).TapeMark();
    return tapebuild::Build(plan);
}

Bytes IntactTape() { return GoodTape().bytes; }
Bytes BrokenTape() { return GoodTape().AppendZeros(6).bytes; }

// A tape whose only block never ends: its repair writes a lone tapemark.
Bytes UnfinishedTape()
{
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    plan.Block(300, tapebuild::Fill::Pattern, {.maxChunk = 100});
    return tapebuild::Build(plan).BreakSplitBlock(0, 2).bytes;
}

std::string ErrorLine(const char* what, const std::string& path, const std::string& text)
{
    return "** ERROR " + std::string(what) + " file \"" + path + "\": " + text + "\n";
}

// Holds a file the way another Ordamend64 or the browser would.
class CHeldFile {
public:
    explicit CHeldFile(const std::string& path)
    {
        if (!m_file.OpenExclusive(path, platform::Access::Read))
            throw std::runtime_error("cannot hold " + path);
    }

private:
    platform::File m_file;
};

TEST(FixerOpenError, FileHeldByAnotherProcess)
{
    CScratchDir dir;
    dir.Write("held.aws", BrokenTape());
    CHeldFile hold(dir.Path("held.aws"));
    for (const char* options : {"/v", "/r", "/q"}) {
        const CFixerResult r = RunFixer({options, "held.aws"}, dir.Root());
        EXPECT_EQ(r.exitCode, kFailed) << options;
        EXPECT_EQ(r.err, ErrorLine("opening", dir.Path("held.aws"), kSharing)) << options;
        EXPECT_EQ(r.out, "") << options;
    }
    // /k: the error is shown, the exit status is left alone.
    const CFixerResult k = RunFixer({"/k", "held.aws"}, dir.Root());
    EXPECT_EQ(k.exitCode, 0);
    EXPECT_EQ(k.err, ErrorLine("opening", dir.Path("held.aws"), kSharing));
    EXPECT_EQ(dir.Read("held.aws"), BrokenTape());
}

TEST(FixerOpenError, ReadOnlyFileIsCheckedButNeverChanged)
{
    CScratchDir dir;
    const std::string broken = dir.Write("broken.aws", BrokenTape());
    const std::string intact = dir.Write("intact.aws", IntactTape());
    ASSERT_EQ(::chmod(broken.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(intact.c_str(), 0444), 0);
    const CFixerResult r = RunFixer({"/v", "*.aws"}, dir.Root());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "/r " + broken + "\nOK " + intact + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.Read("broken.aws"), BrokenTape());
}

TEST(FixerOpenError, ReadOnlyFileHeldByAnotherProcess)
{
    CScratchDir dir;
    const std::string path = dir.Write("held.aws", BrokenTape());
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    CHeldFile hold(path);
    const CFixerResult r = RunFixer({"held.aws"}, dir.Root());
    EXPECT_EQ(r.exitCode, kFailed);
    EXPECT_EQ(r.err, ErrorLine("opening", path, kSharing));
    EXPECT_EQ(r.out, "");
}

TEST(FixerOpenError, DanglingLinkCannotBeOpened)
{
    CScratchDir dir;
    ASSERT_EQ(::symlink("nowhere.aws", dir.Path("gone.aws").c_str()), 0);
    // Named as it is: a search would pass the link by.
    const CFixerResult r = RunFixer({"/v", "gone.aws"}, dir.Root());
    EXPECT_EQ(r.exitCode, kFailed);
    EXPECT_EQ(r.err, ErrorLine("opening", dir.Path("gone.aws"), kNotFound));
    EXPECT_EQ(r.out, "");
}

// a.aws broken, b.aws held, c.aws broken; the search returns them in that order.
struct CHeldInTheMiddle {
    CHeldInTheMiddle()
    {
        dir.Write("a.aws", BrokenTape());
        dir.Write("b.aws", BrokenTape());
        dir.Write("c.aws", BrokenTape());
    }
    CScratchDir dir;
};

TEST(FixerOpenError, WithoutKeepGoingTheRunStopsAtTheError)
{
    CHeldInTheMiddle files;
    CHeldFile hold(files.dir.Path("b.aws"));
    const CFixerResult r = RunFixer({"*.aws"}, files.dir.Root());
    EXPECT_EQ(r.exitCode, kFailed);
    EXPECT_EQ(r.out, "!! " + files.dir.Path("a.aws") + "\n");
    EXPECT_EQ(r.err, ErrorLine("opening", files.dir.Path("b.aws"), kSharing));
    EXPECT_EQ(files.dir.Read("a.aws"), IntactTape());
    EXPECT_EQ(files.dir.Read("c.aws"), BrokenTape());
}

TEST(FixerOpenError, WithKeepGoingTheRunCountsOnlyBrokenFiles)
{
    CHeldInTheMiddle files;
    CHeldFile hold(files.dir.Path("b.aws"));
    const CFixerResult r = RunFixer({"/k", "*.aws"}, files.dir.Root());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "!! " + files.dir.Path("a.aws") + "\n!! " + files.dir.Path("c.aws") + "\n");
    EXPECT_EQ(r.err, ErrorLine("opening", files.dir.Path("b.aws"), kSharing));
    EXPECT_EQ(files.dir.Read("c.aws"), IntactTape());
}

TEST(FixerOpenError, ErrorInASubdirectoryEndsTheWholeRun)
{
    CScratchDir dir;
    dir.Write("0.aws", BrokenTape());
    dir.Write("m/held.aws", BrokenTape());
    dir.Write("m/later.aws", BrokenTape());
    dir.Write("z.aws", BrokenTape());
    CHeldFile hold(dir.Path("m/held.aws"));

    const CFixerResult r = RunFixer({"/s", "*"}, dir.Root());
    // The broken file found before the error must not turn -1 into a count,
    // and nothing after the error is looked at.
    EXPECT_EQ(r.exitCode, kFailed);
    EXPECT_EQ(r.out, "!! " + dir.Path("0.aws") + "\n");
    EXPECT_EQ(r.err, ErrorLine("opening", dir.Path("m/held.aws"), kSharing));
    EXPECT_EQ(dir.Read("m/later.aws"), BrokenTape());
    EXPECT_EQ(dir.Read("z.aws"), BrokenTape());

    const CFixerResult k = RunFixer({"/s", "/k", "*"}, dir.Root());
    EXPECT_EQ(k.exitCode, 2);
    EXPECT_EQ(k.out, "!! " + dir.Path("m/later.aws") + "\n!! " + dir.Path("z.aws") + "\n");
    EXPECT_EQ(k.err, ErrorLine("opening", dir.Path("m/held.aws"), kSharing));
}

TEST(FixerOpenError, ErrorEndsTheRunAcrossFileArguments)
{
    CScratchDir dir;
    dir.Write("held.aws", BrokenTape());
    dir.Write("next.aws", BrokenTape());
    CHeldFile hold(dir.Path("held.aws"));
    const CFixerResult r = RunFixer({"held.aws", "next.aws"}, dir.Root());
    EXPECT_EQ(r.exitCode, kFailed);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.Read("next.aws"), BrokenTape());
}

TEST(FixerReadError, FailingRecognitionReadIsAReadingError)
{
    if (!FaultInjectionAvailable())
        GTEST_SKIP() << "this system does not let a child filter its system calls";
    CScratchDir dir;
    dir.Write("a.aws", BrokenTape());
    dir.Write("b.aws", BrokenTape());
    const CFixerResult r = RunFixer({"/v", "*.aws"}, dir.Root(), EInjectedFault::RecognitionRead);
    EXPECT_EQ(r.exitCode, kFailed);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, ErrorLine("reading", dir.Path("a.aws"), kIoError));
    EXPECT_EQ(dir.Read("a.aws"), BrokenTape());
    EXPECT_EQ(dir.Read("b.aws"), BrokenTape());
}

TEST(FixerReadError, FailingReadDuringTheWalkIsAReadingError)
{
    if (!FaultInjectionAvailable())
        GTEST_SKIP() << "this system does not let a child filter its system calls";
    // The fault hits the walk's reads of AWSTAPE headers but not FakeTape's
    // 12-byte ones, so the FakeTape image can be walked and repaired.
    tapebuild::TapePlan fkt(tapebuild::Format::Fkt);
    fkt.Blocks(2, 80).TapeMark();
    const tapebuild::Image fktTape = tapebuild::Build(fkt);
    const Bytes fktBroken = tapebuild::Image(fktTape).AppendZeros(12).bytes;
    CScratchDir dir;
    dir.Write("a.aws", BrokenTape());
    dir.Write("b.fkt", fktBroken);

    const CFixerResult r = RunFixer({"/v", "*"}, dir.Root(), EInjectedFault::AwsWalkRead);
    EXPECT_EQ(r.exitCode, kFailed);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, ErrorLine("reading", dir.Path("a.aws"), kIoError));
    EXPECT_EQ(dir.Read("a.aws"), BrokenTape());
    EXPECT_EQ(dir.Read("b.fkt"), fktBroken);

    // /k: the file that failed is neither changed nor counted; the next one
    // is repaired.
    const CFixerResult k = RunFixer({"/k", "*"}, dir.Root(), EInjectedFault::AwsWalkRead);
    EXPECT_EQ(k.exitCode, 1);
    EXPECT_EQ(k.out, "!! " + dir.Path("b.fkt") + "\n");
    EXPECT_EQ(k.err, ErrorLine("reading", dir.Path("a.aws"), kIoError));
    EXPECT_EQ(dir.Read("a.aws"), BrokenTape());
    EXPECT_EQ(dir.Read("b.fkt"), fktTape.bytes);
}

// A repair whose truncation or write fails is an error, not a repair: the
// file is listed as needing repair and the usual exit-status rule applies.
struct WriteFault {
    std::string name;
    EInjectedFault fault;
    Bytes image;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const WriteFault& c, std::ostream* os) { *os << c.name; }

class FixerWriteError : public ::testing::TestWithParam<WriteFault> {};

TEST_P(FixerWriteError, IsReportedAndNotListedAsRepaired)
{
    if (!FaultInjectionAvailable())
        GTEST_SKIP() << "this system does not let a child filter its system calls";
    const WriteFault& c = GetParam();
    CScratchDir dir;
    dir.Write("a.aws", c.image);
    dir.Write("b.aws", c.image);

    const CFixerResult r = RunFixer({"*.aws"}, dir.Root(), c.fault);
    EXPECT_EQ(r.exitCode, kFailed);
    EXPECT_EQ(r.out, "/r " + dir.Path("a.aws") + "\n");
    EXPECT_EQ(r.err, ErrorLine("writing", dir.Path("a.aws"), kIoError));
    EXPECT_EQ(dir.Read("a.aws"), c.image);
    EXPECT_EQ(dir.Read("b.aws"), c.image);

    const CFixerResult k = RunFixer({"/k", "*.aws"}, dir.Root(), c.fault);
    EXPECT_EQ(k.exitCode, 2);
    EXPECT_EQ(k.out, "/r " + dir.Path("a.aws") + "\n/r " + dir.Path("b.aws") + "\n");
    EXPECT_EQ(k.err, ErrorLine("writing", dir.Path("a.aws"), kIoError) +
                         ErrorLine("writing", dir.Path("b.aws"), kIoError));
    EXPECT_EQ(dir.Read("a.aws"), c.image);
    EXPECT_EQ(dir.Read("b.aws"), c.image);
}

INSTANTIATE_TEST_SUITE_P(Faults, FixerWriteError,
                         ::testing::Values(WriteFault{"TruncationFails", EInjectedFault::Truncate, BrokenTape()},
                                           WriteFault{"TapeMarkWriteFails", EInjectedFault::WriteToFile,
                                                      UnfinishedTape()}),
                         [](const ::testing::TestParamInfo<WriteFault>& info) { return info.param.name; });

TEST(FixerWriteError, InjectedFaultsLeaveOtherRunsAlone)
{
    if (!FaultInjectionAvailable())
        GTEST_SKIP() << "this system does not let a child filter its system calls";
    // The same faults do not touch a run that writes nothing.
    CScratchDir dir;
    dir.Write("a.aws", IntactTape());
    for (EInjectedFault fault : {EInjectedFault::Truncate, EInjectedFault::WriteToFile}) {
        const CFixerResult r = RunFixer({"/v", "a.aws"}, dir.Root(), fault);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, "OK " + dir.Path("a.aws") + "\n");
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
}  // namespace fixertest
