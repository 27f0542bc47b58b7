/*
 * Starts the fixer as a child process with its standard output and error sent to temporary files,
 * and can confine the child with a seccomp filter that makes chosen system calls fail with EIO.
 * FilterFor turns an EInjectedFault into a classic BPF program. RunFixer builds that program, argv
 * and the environment before fork, and the child installs the filter just before execve.
 * FaultInjectionAvailable runs the Truncate filter once in a throwaway child to learn whether the
 * kernel accepts such filters at all.
 */
#include "tests/fixer/FixerProcess.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stdexcept>
#include <string_view>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tape/format/ChunkWalker.h"

namespace fixertest {

namespace {

#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
#error "seccomp fault injection needs the audit architecture of this machine"
#endif

// SECCOMP_RET_ERRNO makes the filtered call return -1 with errno set to the data field, here EIO.
constexpr unsigned kFailWithEio = SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA);

// Offset of argument n in seccomp_data, for example n = 2 gives offsetof(args) + 16; a 32-bit load
// there reads the argument's low half on these little-endian targets.
constexpr std::uint32_t ArgLow(int n)
{
    return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + sizeof(std::uint64_t) * n);
}

std::vector<sock_filter> FilterFor(EInjectedFault fault)
{
    // Calls made under another architecture's convention jump to the first ALLOW; the others go on
    // with the call number loaded for the fault checks below.
    std::vector<sock_filter> prog = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    switch (fault) {
    case EInjectedFault::None: break;
    case EInjectedFault::Truncate:
        prog.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ftruncate, 0, 1));
        prog.push_back(BPF_STMT(BPF_RET | BPF_K, kFailWithEio));
        break;
    case EInjectedFault::WriteToFile:
        // A call other than write jumps 3 to the final ALLOW; for write, descriptor 3 or higher
        // fails with EIO, and 0, 1 and 2 skip one to ALLOW.
        prog.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 0, 3));
        prog.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ArgLow(0)));
        prog.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 3, 0, 1));
        prog.push_back(BPF_STMT(BPF_RET | BPF_K, kFailWithEio));
        break;
    case EInjectedFault::RecognitionRead:
        prog.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pread64, 0, 3));
        prog.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ArgLow(2)));
        prog.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 12, 0, 1));
        prog.push_back(BPF_STMT(BPF_RET | BPF_K, kFailWithEio));
        break;
    case EInjectedFault::AwsWalkRead:
        prog.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pread64, 0, 4));
        prog.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ArgLow(2)));
        // A 6-byte read jumps over the buffer-size test straight to the EIO return; any other size
        // that is not kBufferSize skips the return to ALLOW.
        prog.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 6, 1, 0));
        prog.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(CChunkWalker::kBufferSize), 0, 1));
        prog.push_back(BPF_STMT(BPF_RET | BPF_K, kFailWithEio));
        break;
    }
    prog.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return prog;
}

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

const char* FixerPath() { return ORDAMEND64_PATH; }

bool FaultInjectionAvailable()
{
    static const bool available = [] {
        const std::vector<sock_filter> filter = FilterFor(EInjectedFault::Truncate);
        // Flushing before fork keeps buffered output from being written once by each process.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            sock_fprog prog{static_cast<unsigned short>(filter.size()), const_cast<sock_filter*>(filter.data())};
            // Without a filter, ftruncate(-1, 0) fails with EBADF, so EIO proves the filter is in
            // force; no_new_privs lets an unprivileged process install the filter.
            const bool ok = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0 &&
                            ::ftruncate(-1, 0) != 0 && errno == EIO;
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        // The static initialiser computes this once per process; a failed fork, a nonzero exit or
        // a death by signal means unavailable.
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return available;
}

CFixerResult RunFixer(const std::vector<std::string>& args, const std::string& cwd, EInjectedFault fault,
                      const std::vector<std::string>& env)
{
    char outName[] = "/tmp/fixer-out-XXXXXX";
    char errName[] = "/tmp/fixer-err-XXXXXX";
    const int outFd = ::mkstemp(outName);
    const int errFd = ::mkstemp(errName);
    if (outFd < 0 || errFd < 0)
        throw std::runtime_error("cannot create capture files");

    std::vector<std::string> argvText;
    argvText.push_back(FixerPath());
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // argv, the environment and the filter are all built here, before fork, so the child only
    // reads them.
    const std::vector<sock_filter> filter = FilterFor(fault);

    // Tracing copies every message to standard error; a test asks for it.
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string_view(*e).substr(0, 14) != "ORDAVIS_TRACE=")
            envText.emplace_back(*e);
    envText.insert(envText.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        const int devNull = ::open("/dev/null", O_RDONLY);
        // Exit codes 121, 122 and 123 tell apart failures in the child's setup, its filter and its
        // execve.
        if (devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0 ||
            ::chdir(cwd.c_str()) != 0)
            ::_exit(121);
        // Leaves the child only descriptors 0 to 2, which also closes its own copies of outFd and
        // errFd.
        for (int fd = 3; fd < 1024; ++fd)
            ::close(fd);
        if (fault != EInjectedFault::None) {
            sock_fprog prog{static_cast<unsigned short>(filter.size()), const_cast<sock_filter*>(filter.data())};
            if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0)
                ::_exit(122);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(123);
    }
    ::close(outFd);
    ::close(errFd);
    if (pid < 0)
        throw std::runtime_error("fork failed");
    int status = 0;
    // Retries only when interrupted; waiting for the child's exit means the capture files are
    // complete before they are read.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    CFixerResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = Slurp(outName);
    result.err = Slurp(errName);
    ::unlink(outName);
    ::unlink(errName);
    return result;
}

}  // namespace fixertest
