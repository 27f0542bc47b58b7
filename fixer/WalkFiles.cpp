#include "fixer/WalkFiles.h"

#include <vector>

#include "fixer/ProcessTapeFile.h"
#include "platform/DirSearch.h"
#include "platform/ErrorCodes.h"

namespace {

// One directory being searched: its matching entries, the next to look at,
// and which directory it is, to come back to it by "..".
struct CSearchLevel {
    std::vector<platform::DirEntry> entries;
    std::size_t next = 0;
    platform::OpenDirectory::Identity id;
    std::string path;
};

// Reports a directory that cannot be opened, as a file would be reported.
bool ReportDirectoryError(CFixerRun& run, const std::string& path)
{
    run.currentPath = path;
    ReportFileError(run, "opening");
    return run.keepGoing;
}

}  // namespace

bool WalkFiles(CFixerRun& run, const std::string& pattern)
{
    // Below the first level the search uses only the name part, so that a
    // pattern with a directory part still finds files at every level.
    std::string directory, namePattern;
    platform::SplitPattern(pattern, &directory, &namePattern);
    platform::OpenDirectory current;
    if (namePattern.empty() || !current.Open(directory))
        return true;  // a pattern that matches nothing
    // A name typed without wildcards is the user's own choice, a link
    // included; everything else a search meets is taken only as it is.
    const bool named = !platform::HasWildcards(namePattern);
    const std::string top = platform::DisplayDirectory(directory);

    // Only the innermost directory is held open, whatever the depth; the walk
    // climbs back by "..", checked against the directory it left. The nested
    // searches are kept on a stack of our own rather than the call stack, so
    // that a very deep tree cannot exhaust it. Entries are handled in the same
    // order as a recursive search would handle them.
    std::vector<CSearchLevel> levels;
    levels.push_back({platform::FindFiles(current, top, namePattern, named), 0, current.Id(), top});
    while (!levels.empty()) {
        CSearchLevel& level = levels.back();
        if (level.next == level.entries.size()) {
            levels.pop_back();
            if (!levels.empty() && !current.OpenParent(current, levels.back().id)) {
                // Moved away during the walk: what is left of it cannot be reached.
                return ReportDirectoryError(run, levels.back().path);
            }
            continue;
        }
        const platform::DirEntry entry = std::move(level.entries[level.next++]);
        run.currentPath = entry.path;
        switch (entry.kind) {
        case platform::EEntryKind::Directory: {
            // Never processed as a file; entered only under /s.
            if (!run.subdirs)
                continue;
            platform::OpenDirectory child;
            if (!child.OpenChild(current, entry.name)) {
                if (platform::GetLastError() == platform::kErrorFileNotFound)
                    continue;  // gone since the search saw it
                if (!ReportDirectoryError(run, entry.path))
                    return false;
                continue;
            }
            levels.push_back({platform::FindFiles(child, entry.path, namePattern, false), 0, child.Id(), entry.path});
            current = std::move(child);
            continue;
        }
        case platform::EEntryKind::SymbolicLink:
            if (run.verbose)
                ListFile(run, "-- ", "  (symbolic link, not followed)");
            continue;
        case platform::EEntryKind::Other:
            continue;  // devices, FIFOs, sockets
        case platform::EEntryKind::File:
            break;
        }
        run.currentDirectory = current.Descriptor();
        run.currentName = entry.name;
        run.followLink = named && levels.size() == 1;
        const bool processed = ProcessTapeFile(run);
        // Not left pointing at a directory that may be closed by then.
        run.currentDirectory = platform::kCurrentDirectory;
        // Without /k an error anywhere, in a subdirectory too, ends the run.
        if (!processed && !run.keepGoing)
            return false;
    }
    return true;
}
