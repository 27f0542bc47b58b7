/*
 * Turns a parsed --extract line into an extraction request and carries it out on the opened
 * document. BuildExtractCommand picks what to extract: a file number, a data set or every file
 * with --all. It turns the how-options into CExtractOptions through ToExtractOptions and checks
 * the operands and option combinations, returning the first problem. RunExtract hands member
 * requests to RunMemberExtract and otherwise writes one file, or every data file into a folder.
 * Messages go to err through Say and Report. With --json, one line per output is gathered in a
 * string and written only at the end, and never after a cancel.
 */
#include "browser/cli/ExtractCommand.h"

#include <filesystem>
#include <map>
#include <set>

#include "browser/cli/CommandTable.h"
#include "browser/cli/HeadlessCommands.h"
#include "browser/cli/InterruptCancel.h"
#include "browser/cli/MembersCommand.h"
#include "tape/doc/OrdavisDoc.h"
#include "tape/extract/ExtractJson.h"
#include "utility/TerminalText.h"
#include "utility/Utf8ToAnsi.h"

namespace {

// One line on the terminal: data set names come from the labels and paths
// from the user, so what they hold is shown, never acted on by the terminal.
void Say(std::FILE* err, const std::string& line)
{
    std::fprintf(err, "Ordavis64: %s\n", LocalForTerminal(line).c_str());
}

// Tells the result of one file; gives the exit status it calls for.
int Report(const CTapeFile& file, const CExtractResult& result, std::FILE* err)
{
    // Warnings are printed first, so they appear for a file that was written and for one that
    // failed.
    for (const std::string& warning : result.warnings)
        Say(err, "warning: " + DescribeTapeFile(file) + ": " + warning);
    // Status 0 lets the --all loop go on; a cancel gives 130; any other failure gives 4, with the
    // --force hint only when the output already existed.
    if (result.ok)
        return 0;
    if (result.cancelled) {
        Say(err, "--extract: " + DescribeTapeFile(file) + ": " + kInterruptedText);
        return kExitInterrupted;
    }
    Say(err, "--extract: " + DescribeTapeFile(file) + ": " + result.error +
                 (result.outputExists ? " (--force replaces it)" : ""));
    return kExitOutputFailed;
}

// The JSON line of one output.
std::string JsonLine(COrdavisDoc& doc, const CTapeFile& file, const std::string& output, const CExtractResult& result)
{
    CExtractReport report;
    report.output = output;
    report.written = result.ok;
    // Records are reported only for a written output, while bytes, warnings and error are copied
    // either way, so a failed output's line still tells what bytesWritten holds.
    if (result.ok)
        report.records = result.records;
    report.bytes = result.bytesWritten;
    report.warnings = result.warnings;
    report.error = result.error;
    return ExtractJsonLine(doc, file, report);
}

}  // namespace

std::string BuildExtractCommand(const CParsedCommandLine& line, CHeadlessCommand& command)
{
    command.kind = CHeadlessCommand::EKind::Extract;
    CExtractRequest& request = command.extract;
    request.replaceExisting = line.Has("--force");
    // --all carries its folder as its value and keeps it in request.output; with neither --all nor
    // --dataset, choice keeps CExtractRequest's default.
    if (line.Has("--all")) {
        request.choice = CExtractRequest::EChoice::All;
        request.output = line.Value("--all");
    } else if (line.Has("--dataset")) {
        // The labels' names are held in Windows-1252; the user types what
        // the reports show them as, in UTF-8.
        const std::string& v = line.Value("--dataset");
        // badAt counts from 0 and the message counts from 1. Example: a byte at offset 4 that has
        // no Windows-1252 form is reported "at byte 5".
        std::size_t badAt = 0;
        const std::optional<std::string> ansi = Utf8ToAnsi(v, &badAt);
        if (!ansi)
            return "--dataset: NAME has a character no tape label holds, at byte " + std::to_string(badAt + 1) +
                   " of \"" + v + "\"";
        // The name is parsed after conversion, so ParseDataSetChoice sees the same Windows-1252
        // bytes the labels hold.
        const std::optional<CDataSetChoice> choice = ParseDataSetChoice(*ansi);
        if (!choice)
            return "--dataset: NAME[#K] needs a name and a K from 1 up, not \"" + v + "\"";
        request.choice = CExtractRequest::EChoice::DataSet;
        request.dataSet = *choice;
    }
    if (line.Has("--output"))
        request.output = line.Value("--output");
    command.json = line.Has("--json");
    request.member = line.Value("--member");
    request.memberFolder = line.Value("--all-members");

    CExtractHow how;
    // --records wins over --text, and both win over the default raw blocks.
    how.mode = line.Has("--records") ? EExtractMode::Records
               : line.Has("--text")  ? EExtractMode::Text
                                     : EExtractMode::Raw;
    // --text may come without a page; whatever number comes here is settled against the tape in
    // RunExtract through ResolveTextCodePage.
    how.codePage = line.Number("--text");
    how.stripTrailingBlanks = line.Has("--strip");
    how.keepGoing = line.Has("--keep-going");
    if (line.Has("--recfm"))
        how.recordFormat = line.Value("--recfm");
    if (line.Has("--lrecl"))
        how.lrecl = static_cast<std::uint32_t>(line.Number("--lrecl"));
    if (line.Has("--blksize"))
        how.blksize = static_cast<std::uint32_t>(line.Number("--blksize"));
    // ToExtractOptions checks the combination as the Extract File dialog does, and each fault it
    // can give has its own message here.
    switch (ToExtractOptions(how, request.options)) {
    case EExtractHowFault::None: break;
    case EExtractHowFault::StripWithoutText: return "--strip: only text lines have trailing blanks to remove (--text)";
    case EExtractHowFault::FormatWithRaw:
        return "--recfm: raw extraction takes the blocks as they are; add --records or --text";
    case EExtractHowFault::UnknownFormat:
        return "--recfm: FMT must be F, FB, FBS, V, VB, VBS or U, not \"" + *how.recordFormat + "\"";
    case EExtractHowFault::FixedWithoutLength:
        return "--recfm " + *how.recordFormat + ": fixed records need --lrecl N";
    case EExtractHowFault::LengthsWithoutFormat:
        // This fault comes when --lrecl or --blksize is given without --recfm, and the message
        // names --lrecl when it was given, else --blksize.
        return std::string(how.lrecl ? "--lrecl" : "--blksize") + ": give the record format too (--recfm FMT)";
    }

    // A file number comes as an operand before the image. Example: "--extract 3 tape.aws" needs 2
    // operands, and "--extract --all DIR tape.aws" needs 1.
    const std::size_t wanted = request.choice == CExtractRequest::EChoice::Number ? 2 : 1;
    const std::vector<std::string>& operands = line.operands;
    if (operands.size() != wanted)
        return operands.size() < wanted ? "--extract: missing argument" : "--extract: too many arguments";
    if (request.choice == CExtractRequest::EChoice::Number) {
        const std::optional<std::uint32_t> n = ParseExtractCount(operands[0]);
        // fileNumber is int32, so a count above INT32_MAX is refused. Example: 3000000000 gives
        // the "from 1 up" message.
        if (!n || *n > INT32_MAX)
            return "--extract: N must be a file number from 1 up, not \"" + operands[0] + "\"";
        request.fileNumber = static_cast<std::int32_t>(*n);
    }
    // The image is always the last operand, whether one or two are wanted.
    command.image = operands.back();
    if ((!request.memberFolder.empty() || !request.member.empty()) && how.recordFormat)
        return "--recfm: a library's members take their record format from the library";
    // Only --all and --all-members name a place of their own; every other form needs -o.
    if (request.choice != CExtractRequest::EChoice::All && request.memberFolder.empty() && request.output.empty())
        return "--extract: missing -o OUT (-o - writes to standard output)";
    // With -o -, standard output carries the extracted data, so JSON lines there would mix into
    // it.
    if (command.json && request.output == "-")
        return "--json: standard output carries the data of -o -; write it to a file";
    return {};
}

int RunExtractCommand(const CHeadlessCommand& command, CHeadlessRun& run)
{
    // The JSON stream is passed only with --json; null tells RunExtract to gather no lines.
    return RunExtract(*run.doc, command.extract, run.streams.err, run.progress,
                      command.json ? run.streams.out : nullptr);
}

std::string ExtractUsageText()
{
    return "  --extract N IMAGE -o OUT\n"
           "                       write the data of file N (as --list numbers files) to\n"
           "                       OUT (-o or --output), or to standard output with -o -;\n"
           "                       the file is written under a temporary name and renamed\n"
           "                       when whole;\n"
           "                       a file already at OUT is left alone (--force replaces\n"
           "                       it), a pipe or device named as OUT is written to, and\n"
           "                       OUT is never the image itself\n"
           "  --extract --dataset NAME[#K] IMAGE -o OUT\n"
           "                       the same for the data set NAME of a labeled tape (#K:\n"
           "                       the K-th data set of that name)\n"
           "  --extract --all DIR IMAGE\n"
           "                       every data file into the folder DIR, named from the\n"
           "                       labels (FILE0001 and so on on unlabeled tapes); a file\n"
           "                       already in DIR is skipped and named (--force replaces\n"
           "                       it), and the status is 4 when any was\n"
           "    How --extract writes the data (default: the blocks' bytes as they are):\n"
           "    --records          the records, deblocked, without descriptor words\n"
           "    --text[=CP]        the records as UTF-8 lines, decoded from code page CP:\n"
           "                       " + CodePageChoices(true) + " (default: the stored EBCDIC\n"
           "                       page when the labels are EBCDIC, else 1252)\n"
           "    --strip            remove trailing blanks from text lines\n"
           "    --recfm FMT --lrecl N [--blksize N]\n"
           "                       record format F, FB, FBS, V, VB, VBS or U, in place of\n"
           "                       the HDR2 label's (unlabeled tapes: each block a record)\n"
           "    --keep-going       take a block that cannot be decompressed as stored\n"
           "    --force            replace files already at the output's name\n";
}

int RunExtract(COrdavisDoc& doc, const CExtractRequest& request, std::FILE* err, CProgressFactory& progress,
               std::FILE* json)
{
    // Member requests are handed off before the tape's files are read here.
    if (!request.member.empty() || !request.memberFolder.empty())
        return RunMemberExtract(doc, request, err, progress, json);
    // Put out once all is done: a cancelled command prints no part of its report.
    std::string lines;
    // Every return after lines start to be gathered goes through putLines, so the JSON is written
    // at most once and withheld after a cancel, while the status passes through unchanged.
    auto putLines = [&](int status) {
        if (json != nullptr && status != kExitInterrupted)
            std::fwrite(lines.data(), 1, lines.size(), json);
        return status;
    };
    CTapeFiles files;
    files.Read(doc);
    CExtractOptions options = request.options;
    // The text code page is settled once, against the tape's files and stored EBCDIC page, and is
    // then used for every file.
    if (options.mode == EExtractMode::Text)
        options.codePage = ResolveTextCodePage(options.codePage, files, doc.GetEbcdicCodePage());

    if (request.choice != CExtractRequest::EChoice::All) {
        const CTapeFile* file = FindRequestedFile(files, request);
        // A request that names no file on the tape is an output failure (4), with MissingFileText
        // telling why.
        if (file == nullptr) {
            Say(err, "--extract: " + MissingFileText(files, request));
            return kExitOutputFailed;
        }
        const CExtractResult result =
            ExtractWithProgress(doc, *file, options, request.output, request.replaceExisting, progress);
        lines += JsonLine(doc, *file, request.output, result);
        return putLines(Report(*file, result, err));
    }

    std::error_code ec;
    // The error_code form reports instead of throwing, and a folder that already exists is not an
    // error.
    std::filesystem::create_directories(request.output, ec);
    if (ec) {
        Say(err, "--all: cannot make the folder " + request.output + ": " + ec.message());
        return kExitOutputFailed;
    }
    std::set<std::string> used;
    // Where the #K search of each name goes on, so that a name repeated on
    // thousands of files costs no more than thousands of names.
    std::map<std::string, int> nextK;
    std::size_t skipped = 0;
    for (const CTapeFile* file : files.DataFiles()) {
        // A file at a time can be quick; Ctrl+C is looked for between them too.
        if (CInterruptCancel::TakeRequest()) {
            Say(err, std::string("--all: ") + kInterruptedText);
            return kExitInterrupted;
        }
        // A name that repeats on the tape gets the #K of --dataset.
        const std::string base = OutputFileName(*file, "");
        std::string name = base;
        // Example: three files named A come out as A, A#2 and A#3, with nextK[A] going 2, 3, 4; if
        // A#2 is already used by a file of that very name, the loop goes on to A#3.
        if (used.count(name) != 0) {
            int& k = nextK.try_emplace(base, 2).first->second;
            do
                name = base + "#" + std::to_string(k++);
            while (used.count(name) != 0);
        }
        used.insert(name);
        // The suffix follows the extract mode, so the same tape file gets a different extension
        // for raw, records or text.
        const std::string path = (std::filesystem::path(request.output) / (name + ExtractSuffix(options.mode))).string();
        const CExtractResult result =
            ExtractWithProgress(doc, *file, options, path, request.replaceExisting, progress);
        lines += JsonLine(doc, *file, path, result);
        // An output that exists or is the image itself is skipped, counted and named, and the loop
        // goes on.
        if (result.outputExists || result.outputIsImage) {
            // The others still come out; the status tells that one did not.
            Say(err, "--all: " + DescribeTapeFile(*file) + ": skipped, " + result.error +
                         (result.outputExists ? " (--force replaces it)" : ""));
            ++skipped;
            continue;
        }
        // Any other failure, or a cancel inside a file, ends the loop, and the JSON lines gathered
        // so far are written unless it was a cancel.
        if (const int status = Report(*file, result, err); status != 0)
            return putLines(status);
    }
    // A run that skipped any file ends with 4 even though every other file was written.
    return putLines(skipped == 0 ? 0 : kExitOutputFailed);
}
