#include "fixer/WalkFiles.h"

#include <vector>

#include "fixer/ProcessTapeFile.h"
#include "platform/DirSearch.h"

namespace {

// One directory being searched: its matching entries and the next to look at.
struct CSearchLevel {
    std::vector<platform::DirEntry> entries;
    std::size_t next = 0;
};

}  // namespace

bool WalkFiles(CFixerRun& run, const std::string& pattern)
{
    // Below the first level the search uses only the name part, so that a
    // pattern with a directory part still finds files at every level.
    std::string directory, namePattern;
    platform::SplitPattern(pattern, &directory, &namePattern);

    // The nested searches are kept on a stack of our own rather than the call
    // stack, so that a very deep tree cannot exhaust it. Entries are handled
    // in the same order as a recursive search would handle them.
    std::vector<CSearchLevel> levels;
    levels.push_back({platform::FindFiles(pattern), 0});
    while (!levels.empty()) {
        CSearchLevel& level = levels.back();
        if (level.next == level.entries.size()) {
            levels.pop_back();
            continue;
        }
        const platform::DirEntry entry = std::move(level.entries[level.next++]);
        run.currentPath = entry.path;
        if (entry.isDirectory) {
            // Never processed as a file; entered only under /s.
            if (run.subdirs)
                levels.push_back({platform::FindFiles(entry.path + "/" + namePattern), 0});
            continue;
        }
        if (entry.isSystem)
            continue;  // devices, FIFOs, sockets, links to directories
        // Without /k an error anywhere, in a subdirectory too, ends the run.
        if (!ProcessTapeFile(run) && !run.keepGoing)
            return false;
    }
    return true;
}
