/*
 * Forks and execs a command with its standard streams sent to /dev/null, waits for it, and takes
 * its wall time, CPU time, peak RSS and exit status from wait4's rusage. RunMeasuredBest repeats
 * this and keeps the fastest wall time and the highest peak memory.
 */
#include "bench/common/ChildRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

CChildMeasure RunMeasured(const std::vector<std::string>& argv)
{
    // execvp needs mutable char pointers, so the arguments are copied into strings that stay alive
    // until the exec.
    std::vector<std::string> text = argv;
    std::vector<char*> args;
    for (std::string& a : text)
        args.push_back(a.data());
    args.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(devNull, 1) < 0 || ::dup2(devNull, 2) < 0)
            ::_exit(121);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    if (pid < 0)
        throw std::runtime_error("fork failed");
    int status = 0;
    rusage usage {};
    // The wait is retried whenever a signal interrupts it, so the child is always reaped before
    // its usage is read.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const auto end = std::chrono::steady_clock::now();

    CChildMeasure m;
    m.seconds = std::chrono::duration<double>(end - start).count();
    m.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    m.maxRssKiB = usage.ru_maxrss;
    m.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // 127 is the child's own exit after a failed execvp.
    if (m.exitCode == 127)
        throw std::runtime_error("cannot run " + argv.front());
    return m;
}

CChildMeasure RunMeasuredBest(const std::vector<std::string>& argv, int runs)
{
    CChildMeasure best;
    for (int i = 0; i < runs; ++i) {
        const CChildMeasure m = RunMeasured(argv);
        if (m.exitCode != 0)
            throw std::runtime_error(argv.front() + " on " + argv.back() + " exited with " +
                                     std::to_string(m.exitCode));
        // Only the wall time, the peak memory and the exit code are carried into the result.
        if (i == 0 || m.seconds < best.seconds)
            best.seconds = m.seconds;
        best.maxRssKiB = std::max(best.maxRssKiB, m.maxRssKiB);
        best.exitCode = 0;
    }
    return best;
}
