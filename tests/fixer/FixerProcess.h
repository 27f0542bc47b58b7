#pragma once
// Runs the built Ordamend64 as a child process and collects what it leaves:
// exit code, standard output and standard error.

#include <string>
#include <vector>

namespace fixertest {

// A failure the kernel injects into the child's system calls, so that the
// error paths of a real run can be reached: the call fails with EIO.
enum class EInjectedFault {
    None,
    Truncate,            // every ftruncate
    WriteToFile,         // every write to a descriptor other than 0, 1, 2
    // The fixer reads images with pread: 12 bytes to recognise a format,
    // then headers out of 1 MiB buffers or one header at a time (runs of
    // large chunks of one length are read ahead through an I/O ring, which
    // these faults do not reach, so the fault tests use small blocks). The
    // read faults match those sizes, so that the dynamic loader's own reads
    // before main() go through.
    RecognitionRead,  // every pread of 12 bytes
    AwsWalkRead       // every pread of a buffer or of a 6-byte header
};

struct CFixerResult {
    int exitCode = -1;  // the child's exit code, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs the program with the arguments in the directory `cwd`. The child gets
// this process's environment without ORDAVIS_TRACE, plus `env` ("NAME=value").
[[nodiscard]] CFixerResult RunFixer(const std::vector<std::string>& args, const std::string& cwd,
                                    EInjectedFault fault = EInjectedFault::None,
                                    const std::vector<std::string>& env = {});

// True when this system lets a child install the filters of EInjectedFault
// (seccomp); tests that need them skip themselves otherwise.
[[nodiscard]] bool FaultInjectionAvailable();

// The program's path as CMake built it.
[[nodiscard]] const char* FixerPath();

}  // namespace fixertest
