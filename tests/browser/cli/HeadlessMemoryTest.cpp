// The report commands when the system runs out of memory: each one, under a
// sweep of address-space limits in a child process, either gives the very
// report it gives without a limit or ends with the system's memory text and
// the failure status; it never aborts.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "browser/cli/HeadlessCommands.h"
#include "platform/ErrorCodes.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/tape/doc/DocFixture.h"
#include "utility/ErrorText.h"

using namespace tapebuild;

namespace {

struct Outcome {
    bool exited = false;  // false: ended by a signal (an abort)
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The address space the process holds now, in bytes.
std::size_t AddressSpace()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmSize:") {
            std::size_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

// Runs the command in a child whose address space may grow by headroom
// bytes beyond what it holds when the command starts; headroom 0 sets no
// limit.
Outcome RunLimited(const std::vector<std::string>& args, std::size_t headroom, const docfix::TempDir& dir)
{
    const std::string outPath = dir.Path("out.txt");
    const std::string errPath = dir.Path("err.txt");
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::FILE* out = std::fopen(outPath.c_str(), "w");
        std::FILE* err = std::fopen(errPath.c_str(), "w");
        // Buffers of their own, so that writing needs no memory.
        static char outBuffer[1 << 16];
        static char errBuffer[1 << 12];
        if (out == nullptr || err == nullptr || std::setvbuf(out, outBuffer, _IOFBF, sizeof outBuffer) != 0 ||
            std::setvbuf(err, errBuffer, _IOFBF, sizeof errBuffer) != 0)
            ::_exit(90);
        if (headroom != 0) {
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = AddressSpace() + headroom;
            if (::setrlimit(RLIMIT_AS, &limit) != 0)
                ::_exit(91);
        }
        CHeadlessStreams streams;
        streams.out = out;
        streams.err = err;
        const int status = RunHeadless(args, COrdavisSettings{}, streams);
        std::fflush(out);
        std::fflush(err);
        ::_exit(status);
    }
    Outcome outcome;
    int wstatus = 0;
    if (pid < 0 || ::waitpid(pid, &wstatus, 0) != pid)
        return outcome;
    outcome.exited = WIFEXITED(wstatus);
    outcome.status = outcome.exited ? WEXITSTATUS(wstatus) : -WTERMSIG(wstatus);
    outcome.out = ReadText(outPath);
    outcome.err = ReadText(errPath);
    return outcome;
}

}  // namespace

TEST(HeadlessMemoryTest, EveryCommandGivesItsReportOrTheMemoryText)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limits leave";
#endif
    docfix::TempDir dir;
    // Few bytes, many files: four hundred thousand tapemarks after a block.
    TapePlan plan(Format::Aws);
    plan.Block(100).Block(200).TapeMark(400000);
    const std::string path = dir.Write("marks.aws", Build(plan).bytes);
    const std::string memoryText = "Ordavis64: " + FormatLastError(platform::kErrorNotEnoughMemory) + "\n";

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--summary", path}, {"--list", path}, {"--details", "1", path}}) {
        SCOPED_TRACE(args.front());
        const Outcome free = RunLimited(args, 0, dir);
        ASSERT_TRUE(free.exited);
        ASSERT_EQ(free.status, kExitOk);
        ASSERT_FALSE(free.out.empty());
        int failed = 0;
        int succeeded = 0;
        for (const std::size_t mib : {1, 3, 6, 10, 16, 24, 40, 64, 256}) {
            SCOPED_TRACE(std::to_string(mib) + " MiB more address space");
            const Outcome limited = RunLimited(args, std::size_t{mib} << 20, dir);
            ASSERT_TRUE(limited.exited) << "ended by signal " << -limited.status << "; " << limited.err;
            if (limited.status == kExitOk) {
                ++succeeded;
                EXPECT_EQ(limited.out, free.out);
                EXPECT_EQ(limited.err, free.err);
            } else {
                ++failed;
                EXPECT_EQ(limited.status, kExitCannotOpen);
                EXPECT_EQ(limited.out, "");
                // The open's own report names the image; a later failure
                // is the one line.
                const bool inOpen = limited.err.find("Message:\n\n   " + FormatLastError(platform::kErrorNotEnoughMemory)) !=
                                    std::string::npos;
                const bool later = limited.err.size() >= memoryText.size() &&
                                   limited.err.compare(limited.err.size() - memoryText.size(), memoryText.size(),
                                                       memoryText) == 0;
                EXPECT_TRUE(inOpen || later) << limited.err;
            }
        }
        // The sweep crosses what the command needs.
        EXPECT_GT(failed, 0);
        EXPECT_GT(succeeded, 0);
    }
}
