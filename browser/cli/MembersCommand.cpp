/*
 * Lists and extracts the members of an unloaded library held in one file of the tape.
 * BuildMembersCommand checks the file number. RunMembersCommand reads the tape's files, reads that
 * file's library under a progress job, and prints the member list as text or JSON.
 * RunMemberExtract, run from --extract with --member or --all-members, turns the request into
 * member-extraction options, extracts one member or all of them, and reports each outcome as a
 * JSON line when asked and as warnings or errors on the error stream. Cancelling gives
 * kExitInterrupted and a failure kExitOutputFailed.
 */
#include "browser/cli/MembersCommand.h"

#include "browser/cli/CommandTable.h"
#include "browser/cli/HeadlessCommands.h"
#include "browser/cli/InterruptCancel.h"
#include "tape/doc/OrdavisDoc.h"
#include "tape/doc/Progress.h"
#include "tape/extract/ExtractJson.h"
#include "tape/members/Library.h"
#include "tape/members/MemberFiles.h"
#include "tape/members/MemberListing.h"
#include "utility/CodePage.h"
#include "utility/TerminalText.h"

namespace {

// The error-stream line for RunMemberExtract, which has no CHeadlessRun; the text passes through
// LocalForTerminal.
void Say(std::FILE* err, const std::string& line)
{
    std::fprintf(err, "Ordavis64: %s\n", LocalForTerminal(line).c_str());
}

// The EBCDIC page member names and text are read in: the one asked for,
// else the document's.
int LibraryCodePage(int requested, const COrdavisDoc& doc)
{
    if (requested != 0)
        return requested;
    const int page = doc.GetEbcdicCodePage();
    // A document page of kCodePage20924 is read as kCodePage924; any other page, 0 included,
    // passes through unchanged.
    return page == kCodePage20924 ? kCodePage924 : page;
}

}  // namespace

std::string BuildMembersCommand(const CParsedCommandLine& line, CHeadlessCommand& command)
{
    command.kind = CHeadlessCommand::EKind::Members;
    command.json = line.Has("--json");
    const std::optional<std::uint32_t> n = ParseExtractCount(line.operands[0]);
    // A number above INT32_MAX is refused because fileNumber is a signed 32-bit field.
    if (!n || *n > INT32_MAX)
        return "--members: FILE must be a file number from 1 up, not \"" + line.operands[0] + "\"";
    command.extract.fileNumber = static_cast<std::int32_t>(*n);
    command.image = line.operands[1];
    return {};
}

int RunMembersCommand(const CHeadlessCommand& command, CHeadlessRun& run)
{
    CTapeFiles files;
    files.Read(*run.doc);
    // ByNumber gives null when the tape has no file of that number, and MissingFileText says so.
    const CTapeFile* file = files.ByNumber(command.extract.fileNumber);
    if (file == nullptr) {
        run.Say("--members: " + MissingFileText(files, command.extract));
        return kExitOutputFailed;
    }
    const std::unique_ptr<CProgressJob> job = run.progress.Open("Reading the library of " + DescribeTapeFile(*file));
    // requested is 0 because BuildMembersCommand reads no code page option, so the document's page
    // is always used.
    const CLibrary library =
        ReadLibrary(*run.doc, *file, LibraryCodePage(0, *run.doc), nullptr, EMemberData::Blocks, job.get());
    // The job is closed before any outcome is checked, on every path below.
    job->DestroyWindow();
    if (library.cancelled) {
        run.Say("--members: " + std::string(kInterruptedText));
        return kExitInterrupted;
    }
    // A library that is not ok prints no list. An ok library that still has an error shows the
    // error as a warning and lists what was read.
    if (!library.ok) {
        run.Say("--members: " + DescribeTapeFile(*file) + ": " + library.error);
        return kExitOutputFailed;
    }
    for (const std::string& warning : library.warnings)
        run.Say("warning: " + DescribeTapeFile(*file) + ": " + warning);
    if (!library.error.empty())
        run.Say("warning: " + DescribeTapeFile(*file) + ": " + library.error);
    const std::string text = command.json ? MemberListJson(*run.doc, *file, library) : MemberListText(library);
    std::fwrite(text.data(), 1, text.size(), run.streams.out);
    return kExitOk;
}

std::string MembersUsageText()
{
    return "  --members FILE IMAGE print the members of the library unloaded in file FILE\n"
           "                       (one whose first record is COPYR1): name, the member\n"
           "                       an alias stands for, TTR, records and bytes, the ISPF\n"
           "                       statistics, and why a member cannot be read whole;\n"
           "                       tab-separated under a heading\n"
           "    --json             the list as JSON Lines (the manual's \"Output for\n"
           "                       programs\" describes it)\n";
}

std::string MemberExtractUsageText()
{
    return "  --extract FILE IMAGE --member NAME -o OUT\n"
           "                       the member NAME (or the member the alias NAME stands\n"
           "                       for) of the library in file FILE to OUT\n"
           "  --extract FILE IMAGE --all-members DIR\n"
           "                       every member into the folder DIR, a file each named\n"
           "                       from the member, and the aliases in DIR/aliases.list;\n"
           "                       a member not read whole is named and left out (status\n"
           "                       4); raw is the members' blocks as stored, --records and\n"
           "                       --text take the record format from the library\n";
}

int RunMemberExtract(COrdavisDoc& doc, const CExtractRequest& request, std::FILE* err, CProgressFactory& progress,
                     std::FILE* json)
{
    CTapeFiles files;
    files.Read(doc);
    const CTapeFile* file = FindRequestedFile(files, request);
    if (file == nullptr) {
        Say(err, "--extract: " + MissingFileText(files, request));
        return kExitOutputFailed;
    }
    CMemberExtractOptions options;
    options.mode = request.options.mode;
    // --extract's code page is used when given; 0 falls back to the document's page.
    options.codePage = LibraryCodePage(request.options.codePage, doc);
    options.stripTrailingBlanks = request.options.stripTrailingBlanks;
    options.replaceExisting = request.replaceExisting;
    const std::string where = "--extract: " + DescribeTapeFile(*file) + ": ";

    // A non-empty member folder selects --all-members; otherwise the one member request.member
    // goes to request.output.
    const bool all = !request.memberFolder.empty();
    const std::unique_ptr<CProgressJob> job =
        progress.Open("Extracting " + (all ? "the members to " + request.memberFolder : request.member));
    const CMemberExtractResult result =
        all ? ExtractAllMembers(doc, *file, options, request.memberFolder, job.get())
            : ExtractMember(doc, *file, request.member, options, request.output, job.get());
    job->DestroyWindow();
    // Warnings are printed before the cancel check, so those from the part done before Ctrl+C
    // still show.
    for (const std::string& warning : result.warnings)
        Say(err, "warning: " + DescribeTapeFile(*file) + ": " + warning);
    if (result.cancelled) {
        Say(err, where + kInterruptedText);
        return kExitInterrupted;
    }
    if (json != nullptr) {
        std::string lines;
        for (const CMemberOutcome& outcome : result.members) {
            CExtractReport report;
            report.output = outcome.path;
            // The alias list is reported with an empty member name because it is not a member.
            report.member = outcome.member == kAliasListName ? std::string() : outcome.member;
            report.written = outcome.written;
            report.bytes = outcome.bytes;
            // Records are filled only for a written outcome whose name the library knows.
            if (const CLibraryMember* member = result.library.ByName(outcome.member); outcome.written && member)
                report.records = member->records;
            report.error = outcome.reason;
            lines += ExtractJsonLine(doc, *file, report);
        }
        // When the extraction failed before any outcome, one JSON line still reports the error
        // against the folder or the output file.
        if (result.members.empty() && !result.error.empty()) {
            CExtractReport report;
            report.output = all ? request.memberFolder : request.output;
            report.member = request.member;
            report.error = result.error;
            lines += ExtractJsonLine(doc, *file, report);
        }
        std::fwrite(lines.data(), 1, lines.size(), json);
    }
    if (!result.error.empty()) {
        // The --force hint is added when the last outcome found its file already there.
        const bool exists = !result.members.empty() && result.members.back().exists;
        Say(err, where + result.error + (exists ? " (--force replaces it)" : ""));
        return kExitOutputFailed;
    }
    // With one member, an empty error is success; reasons for members left out are listed only for
    // --all-members.
    if (!all)
        return kExitOk;
    for (const CMemberOutcome& outcome : result.members)
        if (!outcome.written)
            Say(err, where + outcome.member + ": not written, " + outcome.reason +
                         (outcome.exists ? " (--force replaces it)" : ""));
    // result.ok sets the status only after every member left out has been named.
    return result.ok ? kExitOk : kExitOutputFailed;
}
