// Ordavis64: the tape image browser. The report commands run without a
// display; the window is started for everything else.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "browser/HeadlessCommands.h"
#include "browser/OrdavisApp.h"
#include "browser/StoredSettings.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (IsHeadlessCommandLine(args)) {
        CHeadlessStreams streams;
        streams.progressLine = ::isatty(STDERR_FILENO) != 0;
        return RunHeadless(args, ReadStoredSettings(), streams);
    }
    // No option, or one image path: the window.
    if (args.size() <= 1)
        return RunBrowser(argc, argv);
    std::fputs(HeadlessUsageText().c_str(), stderr);
    return kExitBadCommandLine;
}
