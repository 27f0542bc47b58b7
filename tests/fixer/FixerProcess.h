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
    EveryRead,           // every pread (the fixer reads images only that way)
    ReadBeyondFirstByte  // every pread at an offset other than 0
};

struct CFixerResult {
    int exitCode = -1;  // the child's exit code, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs the program with the arguments in the directory `cwd`.
[[nodiscard]] CFixerResult RunFixer(const std::vector<std::string>& args, const std::string& cwd,
                                    EInjectedFault fault = EInjectedFault::None);

// The program's path as CMake built it.
[[nodiscard]] const char* FixerPath();

}  // namespace fixertest
