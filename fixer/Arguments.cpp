#include "fixer/Arguments.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "fixer/PrintMessage.h"
#include "utility/StringPrintf.h"
#include "utility/TerminalText.h"

namespace {

constexpr const char* kProductTitle = "Kelmend";
constexpr const char* kVersion = "1.0.0.5961";
constexpr const char* kNotice = "Copyright (C) 2025";
constexpr const char* kMaker = "Halvren";
constexpr const char* kProgramName = "Ordamend64";

constexpr const char* kUsageText =
    "\n"
    "    NAME\n"
    "\n"
    "        %s, Version: %s\n"
    "        %s, %s\n"
    "\n"
    "    SYNOPSIS\n"
    "\n"
    "        %s   [OPTIONS]   file\n"
    "\n"
    "    ARGUMENTS\n"
    "\n"
    "        file   The name of the file(s) to be processed.\n"
    "               May be specified as a wildcard pattern.\n"
    "\n"
    "    OPTIONS\n"
    "\n"
    "        /r     read-only   (don't fix any broken files)\n"
    "        /k     keepgoing   (do not abort if any errors)\n"
    "        /s     subdirs     (process subdirectories too)\n"
    "        /v     verbose     (list *ALL* files processed)\n"
    "        /q     quiet       (don't list files processed)\n"
    "        /p     progress    (/q progress indicator only)\n"
    "\n"
    "    WARNING!\n"
    "\n"
    "        If you use a wildcard pattern as your filename\n"
    "        and/or specify the /s subdirectory option make\n"
    "        VERY sure all of the files to be processed are\n"
    "        actually AWS, HET or FKT emulated tape files!\n"
    "\n"
    "        ALL files that start with a valid 6-byte header\n"
    "        will be processed and if the file is not a tape\n"
    "        file it will be 'fixed', resulting in a damaged\n"
    "        file if the file is not an actual emulated tape!\n"
    "\n"
    "        For example, if the file is an operating system\n"
    "        control file that by coincidence, begins with a\n"
    "        sequence of 6 binary bytes that looks identical\n"
    "        to an emulated tape file tapemark block then it\n"
    "        will be processed as a tape file and 'fixed'!!\n"
    "        (resulting in a damaged operating system file)\n"
    "\n"
    "        Be VERY CAREFUL when using wildcards and/or the\n"
    "        '/s' subdirectory option! YOU HAVE BEEN WARNED!\n"
    "\n"
    "    EXIT STATUS\n"
    "\n"
    "       -1      Unrecoverable error (syntax, I/O, etc).\n"
    "        n      Number of files fixed or needing fixed.\n"
    "\n";

// Absolute paths begin with '/', so a '/' argument is not an option by its
// first character alone. "/r" and "/?" are options. A longer one is a path
// only when it has a second '/' or names an existing entry: "/rv" typed for
// "/r /v" must never fall through as a pattern that matches nothing while the
// next argument is repaired. A lone "/" is an option word too, since as a
// path it would be the root of the whole file system.
bool IsOptionLike(const char* arg)
{
    if (arg[0] == '-')
        return true;
    if (arg[0] != '/')
        return false;
    if (arg[1] == '\0' || arg[2] == '\0')
        return true;
    if (std::strchr(arg + 1, '/') != nullptr)
        return false;
    struct stat st {};
    return ::lstat(arg, &st) != 0;
}

}  // namespace

bool IsVersionRequest(int argc, const char* const* argv)
{
    return argc == 2 && std::strcmp(argv[1], "--version") == 0;
}

void ShowVersion()
{
    PrintMessage(stdout, "%s: %s, Version: %s\n%s, %s\n", kProgramName, kProductTitle, kVersion, kNotice, kMaker);
}

int ShowUsage()
{
    PrintMessage(stderr, kUsageText, kProductTitle, kVersion, kNotice, kMaker, kProgramName);
    return -1;
}

int ShowUsage(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const std::string message = StringPrintfV(format, args);
    va_end(args);
    if (!message.empty())
        PrintMessage(stderr, "\nERROR: %s\n\n", message.c_str());
    return ShowUsage();
}

int ParseArguments(CFixerRun& run, int argc, const char* const* argv)
{
    int next = 1;
    for (; next < argc && IsOptionLike(argv[next]); ++next) {
        const char* arg = argv[next];
        const char* rest = arg + 1;
        // One letter per argument: "/rk" is not /r and /k.
        const int letter = std::strlen(rest) == 1 ? std::tolower(static_cast<unsigned char>(rest[0])) : 0;
        switch (letter) {
        case 'r': run.readOnly = true; break;
        case 'k': run.keepGoing = true; break;
        case 's': run.subdirs = true; break;
        case 'v':
            run.verbose = true;
            run.quiet = false;
            run.progress = false;
            break;
        case 'q':
            run.quiet = true;
            run.verbose = false;
            run.progress = false;
            break;
        case 'p':
            run.progress = true;
            run.quiet = true;
            run.verbose = false;
            break;
        case '?': return ShowUsage();
        default: return ShowUsage("Unknown option: %s", LocalForTerminal(arg).c_str());
        }
    }
    if (next >= argc)
        return ShowUsage("Missing 'file' argument");

    run.fileArguments.clear();
    for (int i = next; i < argc; ++i) {
        // Options are taken only before the first file argument.
        if (i > next && IsOptionLike(argv[i]))
            return ShowUsage("Unknown argument: %s", LocalForTerminal(argv[i]).c_str());
        run.fileArguments.emplace_back(argv[i]);
    }
    run.fileArgument = run.fileArguments.front();
    return 0;
}
