// Ordavis64: the tape image browser. The report commands run without a
// display and without Qt beyond QtCore; the window, loaded from its module
// beside the program, is started for everything else.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "browser/cli/HeadlessCommands.h"
#include "browser/program/WindowModule.h"
#include "browser/settings/StoredSettings.h"
#include "platform/TemporaryFiles.h"
#include "tape/doc/ScanAhead.h"

namespace {

bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Qt ends the process with an abort, and advice to reinstall, when it finds
// no display; a window asked for over a plain terminal session earns a
// plain answer instead. A platform named for Qt is left to Qt.
bool NoDisplayForTheWindow()
{
    return !IsSet("QT_QPA_PLATFORM") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY");
}

int RunWindow(int argc, char** argv, const std::vector<std::string>& args)
{
    // Reading the image need not wait for the window: loading the window's
    // libraries and starting Qt take about as long as scanning a big image,
    // and the machine has cores to spare.
    std::optional<CScanAhead> ahead;
    if (args.size() == 1 && !args.front().empty() && args.front().front() != '-')
        ahead.emplace(args.front());
    std::string error;
    const std::string directory = RunningExecutableDirectory(error);
    if (directory.empty()) {
        std::fprintf(stderr, "Ordavis64: cannot find the window module: %s\n", error.c_str());
        return kExitNoWindowModule;
    }
    const CWindowModule module = LoadProgramWindowModule(directory);
    if (module.entry == nullptr) {
        std::fprintf(stderr, "Ordavis64: cannot load the window module %s: %s\n", module.path.c_str(),
                     module.error.c_str());
        return kExitNoWindowModule;
    }
    if (NoDisplayForTheWindow()) {
        std::fputs("Ordavis64: there is no display to open the window on (DISPLAY is not set); the report "
                   "commands need none: Ordavis64 --help lists them\n",
                   stderr);
        return kExitNoWindowModule;
    }
    return module.entry(argc, argv, ahead ? &*ahead : nullptr);
}

// --print paints with the window module's printing classes.
int PrintWithWindowModule(int argc, char** argv, const CBlockPrintJob& job, const std::string& pdf,
                          std::string& error)
{
    const std::string directory = RunningExecutableDirectory(error);
    if (directory.empty())
        return kExitNoWindowModule;
    const CWindowModule module = LoadWindowModule(directory, kPrintEntryName);
    if (module.symbol == nullptr) {
        error = "cannot load the window module " + module.path + ": " + module.error;
        return kExitNoWindowModule;
    }
    return reinterpret_cast<OrdavisPrintPdfFn>(module.symbol)(argc, argv, &job, pdf.c_str(), &error);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (IsHeadlessCommandLine(args)) {
        platform::RemoveTemporaryFilesOnSignals();
        CHeadlessStreams streams;
        streams.progressLine = ::isatty(STDERR_FILENO) != 0;
        streams.printPdf = [argc, argv](const CBlockPrintJob& job, const std::string& pdf, std::string& error) {
            return PrintWithWindowModule(argc, argv, job, pdf, error);
        };
        return RunHeadless(args, ReadStoredSettings(), streams);
    }
    // No option, or one image path: the window.
    if (args.size() <= 1)
        return RunWindow(argc, argv, args);
    std::fputs(BadCommandLineText("the window shows one image; commands begin with --").c_str(), stderr);
    return kExitBadCommandLine;
}
