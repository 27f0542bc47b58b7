/*
 * Runs a program in a forked child whose standard output and error go to files under the scratch
 * directory, then waits for it and reads both files back into a CProgramOutcome. The child changes
 * to cwd, forces the C locale, points XDG_CONFIG_HOME at scratch/config, drops the display and Qt
 * platform variables, and applies the caller's variables last before calling execv. The files are
 * read only after waitpid returns, so they hold everything the child wrote.
 */
#include "tests/common/ProgramRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

CProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                           const std::string& scratch, const std::string& cwd,
                           const std::vector<std::pair<std::string, std::string>>& env)
{
    const std::string outPath = scratch + "/stdout";
    const std::string errPath = scratch + "/stderr";
    const std::string config = scratch + "/config";
    const pid_t pid = ::fork();
    // Child side: a failed chdir exits with 126 and a failed execv with 127, so these show up in
    // outcome.status like ordinary exit codes.
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        ::setenv("LC_ALL", "C", 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        // Caller variables come after the defaults, so they can override LC_ALL or
        // XDG_CONFIG_HOME.
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        // argv[0] is the program path itself; the pointers stay valid because program and args
        // outlive the execv call.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    CProgramOutcome outcome;
    int status = 0;
    // Retries when a signal interrupts the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = ReadFile(outPath);
    outcome.err = ReadFile(errPath);
    return outcome;
}

std::string SqueezeBlanks(const std::string& text)
{
    std::string out;
    // A blank is kept only when the previous kept character is not a blank, so "a   b" becomes "a
    // b"; only spaces are squeezed, not tabs.
    for (const char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ')
            out += c;
    return out;
}
