// Ordavis64: the tape image browser. The report commands run without a
// display and without Qt beyond QtCore; the window, loaded from its module
// beside the program, is started for everything else.

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "browser/HeadlessCommands.h"
#include "browser/StoredSettings.h"
#include "browser/WindowModule.h"
#include "tape/ScanAhead.h"

namespace {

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
    std::fputs(HeadlessUsageText().c_str(), stderr);
    return kExitBadCommandLine;
}
