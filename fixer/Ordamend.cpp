// Ordamend64: checks the chain of chunk headers of emulated tape images and
// cuts broken ones back to their last complete block.

#include "fixer/Arguments.h"
#include "fixer/FixerRun.h"
#include "fixer/ProcessTapeFile.h"
#include "fixer/WalkFiles.h"

int main(int argc, char** argv)
{
    if (IsVersionRequest(argc, argv)) {
        ShowVersion();
        return 0;
    }
    CFixerRun run;
    const int parsed = ParseArguments(run, argc, argv);
    if (parsed != 0)
        return parsed;

    for (const std::string& argument : run.fileArguments) {
        run.fileArgument = argument;
        if (!WalkFiles(run, argument))
            break;
    }
    CloseTapeFile(run);
    // -1 leaves the process as exit code 255.
    return run.exitStatus;
}
