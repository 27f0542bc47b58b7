/*
 * Turns the words after --extract into a CExtractRequest and an image path, supplies the usage
 * lines for them, and carries out a parsed request on an opened document. ParseExtractArguments
 * separates options from operands and gathers the way of writing into a CExtractHow. It hands that
 * to ToExtractOptions, whose fault codes become the messages, and it returns an empty text only
 * when request and image are complete. RunExtract reads the tape's files once and settles the text
 * code page. It then extracts either the one file FindRequestedFile picks or every data file into
 * a folder, adding #K to repeated names. All messages go through Say, and the status is 0 or
 * kExitExtractFailed.
 */
#include "browser/ExtractCommand.h"

#include <filesystem>
#include <map>
#include <set>

#include "browser/InterruptCancel.h"
#include "tape/doc/OrdavisDoc.h"
#include "utility/TerminalText.h"

namespace {

// One line on the terminal: data set names come from the labels and paths
// from the user, so what they hold is shown, never acted on by the terminal.
void Say(std::FILE* err, const std::string& line)
{
    // The prefix is added outside the conversion, so only the message itself passes through
    // LocalForTerminal.
    std::fprintf(err, "Ordavis64: %s\n", LocalForTerminal(line).c_str());
}

// Tells the result of one file; true when it succeeded.
bool Report(const CTapeFile& file, const CExtractResult& result, std::FILE* err)
{
    // Warnings are told even for a file that succeeded, each before any error, and each names the
    // file through DescribeTapeFile.
    for (const std::string& warning : result.warnings)
        Say(err, "warning: " + DescribeTapeFile(file) + ": " + warning);
    if (!result.ok)
        Say(err, "--extract: " + DescribeTapeFile(file) + ": " + result.error +
                     (result.outputExists ? " (--force replaces it)" : ""));
    // Only result.ok decides the outcome; warnings alone never make a file count as failed.
    return result.ok;
}

}  // namespace

std::string ParseExtractArguments(const std::vector<std::string>& args, CExtractRequest& request, std::string& image)
{
    // Words that are not options, kept in order; their count and order are checked after the loop.
    std::vector<std::string> operands;
    CExtractHow how;
    bool records = false;
    bool text = false;
    // Set by "--": from then on every word is an operand, even one beginning with '-', so an image
    // named "-x" can still be given.
    bool optionsEnded = false;
    bool outputGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // A lone "-" and an empty word are operands; the empty test comes first, so arg[0] is
        // never read on an empty string.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value", "-oVALUE" and "--name value", "-o VALUE".
        std::optional<std::string> inlineValue;
        // Only long options split at the first '=': "--text=1047" becomes arg "--text" with the
        // inline value "1047".
        if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        } else if (arg.size() > 2 && arg[1] != '-' && arg[1] == 'o') {
            inlineValue = arg.substr(2);
            arg = "-o";
        }
        // Gives the inline value if there is one; otherwise it consumes the next word by advancing
        // i, so that word is neither parsed as an option nor kept as an operand. For example, "-o
        // -" takes "-" as OUT. Returns false when no word is left.
        auto value = [&](std::string& out) -> bool {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string v;
        // Plain flags refuse an inline value: "--records=x" misses every branch and reaches the
        // unknown-option message, which quotes the word as typed.
        if (arg == "--records" && !inlineValue) {
            records = true;
        } else if (arg == "--text") {
            text = true;
            if (inlineValue) {
                const std::optional<std::uint32_t> page = ParseExtractCount(*inlineValue);
                if (!page || !IsExtractTextCodePage(static_cast<int>(*page)))
                    return "--text: the code page must be 1252, 37, 500, 1047 or 924, not \"" + *inlineValue + "\"";
                how.codePage = static_cast<int>(*page);
            }
        } else if (arg == "--strip" && !inlineValue) {
            how.stripTrailingBlanks = true;
        } else if (arg == "--keep-going" && !inlineValue) {
            how.keepGoing = true;
        } else if (arg == "--force" && !inlineValue) {
            request.replaceExisting = true;
        } else if (arg == "--recfm") {
            if (!value(v))
                return "--recfm: missing FMT";
            how.recordFormat = v;
        } else if (arg == "--lrecl" || arg == "--blksize") {
            if (!value(v))
                return arg + ": missing N";
            const std::optional<std::uint32_t> n = ParseExtractCount(v);
            if (!n)
                return arg + ": N must be a number from 1 up, not \"" + v + "\"";
            (arg == "--lrecl" ? how.lrecl : how.blksize) = n;
        } else if (arg == "-o" || arg == "--output") {
            // An empty OUT such as "--output=" is refused as missing.
            if (!value(v) || v.empty())
                return arg + ": missing OUT";
            // Each of -o, --dataset and --all checks against the ones already seen, so a conflict
            // is caught whichever comes first.
            if (request.choice == CExtractRequest::EChoice::All)
                return "--extract: --all DIR and " + arg + " OUT exclude each other";
            request.output = v;
            outputGiven = true;
        } else if (arg == "--dataset") {
            if (!value(v))
                return "--dataset: missing NAME";
            const std::optional<CDataSetChoice> choice = ParseDataSetChoice(v);
            if (!choice)
                return "--dataset: NAME[#K] needs a name and a K from 1 up, not \"" + v + "\"";
            if (request.choice == CExtractRequest::EChoice::All)
                return "--extract: --all DIR and --dataset NAME exclude each other";
            request.choice = CExtractRequest::EChoice::DataSet;
            request.dataSet = *choice;
        } else if (arg == "--all") {
            if (!value(v) || v.empty())
                return "--all: missing DIR";
            if (outputGiven)
                return "--extract: --all DIR and -o OUT exclude each other";
            if (request.choice == CExtractRequest::EChoice::DataSet)
                return "--extract: --all DIR and --dataset NAME exclude each other";
            request.choice = CExtractRequest::EChoice::All;
            request.output = v;
        } else {
            return "--extract: unknown option \"" + args[i] + "\"";
        }
    }

    if (records && text)
        return "--extract: --records and --text exclude each other";
    // Raw is the mode when neither --records nor --text was given.
    how.mode = records ? EExtractMode::Records : text ? EExtractMode::Text : EExtractMode::Raw;
    // ToExtractOptions fills request.options from how; each fault it can return gets its own
    // message, and None lets parsing go on.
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
        // Names --lrecl when that was given, otherwise --blksize.
        return std::string(how.lrecl ? "--lrecl" : "--blksize") + ": give the record format too (--recfm FMT)";
    }

    // The Number choice needs N and IMAGE: "3 tape.aws" gives operands {"3", "tape.aws"}.
    // --dataset and --all need IMAGE alone.
    const std::size_t wanted = request.choice == CExtractRequest::EChoice::Number ? 2 : 1;
    if (operands.size() != wanted)
        return operands.size() < wanted ? "--extract: missing argument" : "--extract: too many arguments";
    if (request.choice == CExtractRequest::EChoice::Number) {
        const std::optional<std::uint32_t> n = ParseExtractCount(operands[0]);
        // Values above INT32_MAX are refused before the cast, so fileNumber never wraps negative.
        if (!n || *n > INT32_MAX)
            return "--extract: N must be a file number from 1 up, not \"" + operands[0] + "\"";
        request.fileNumber = static_cast<std::int32_t>(*n);
    }
    // The image is always the last operand, whether there are one or two.
    image = operands.back();
    // --all carries its folder in output; the other choices need -o, and "-o -" names standard
    // output.
    if (request.choice != CExtractRequest::EChoice::All && request.output.empty())
        return "--extract: missing -o OUT (-o - writes to standard output)";
    return {};
}

// Spliced by HeadlessUsageText between the --find and --dump lines, so it keeps the same
// indentation.
std::string ExtractUsageText()
{
    return "  --extract N IMAGE -o OUT\n"
           "                       write the data of file N (as --list numbers files) to\n"
           "                       OUT, or to standard output with -o -; the file is\n"
           "                       written under a temporary name and renamed when whole;\n"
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
           "                       it), and the status is 3 when any was\n"
           "    How --extract writes the data (default: the blocks' bytes as they are):\n"
           "    --records          the records, deblocked, without descriptor words\n"
           "    --text[=CP]        the records as UTF-8 lines, decoded from code page CP:\n"
           "                       1252, 37, 500, 1047 or 924 (default: the stored EBCDIC\n"
           "                       page when the labels are EBCDIC, else 1252)\n"
           "    --strip            remove trailing blanks from text lines\n"
           "    --recfm FMT --lrecl N [--blksize N]\n"
           "                       record format F, FB, FBS, V, VB, VBS or U, in place of\n"
           "                       the HDR2 label's (unlabeled tapes: each block a record)\n"
           "    --keep-going       take a block that cannot be decompressed as stored\n"
           "    --force            replace files already at the output's name\n";
}

int RunExtract(COrdavisDoc& doc, const CExtractRequest& request, std::FILE* err, CProgressFactory& progress)
{
    // The file list is read once and serves both the single-file path and the --all loop.
    CTapeFiles files;
    files.Read(doc);
    CExtractOptions options = request.options;
    // The code page is resolved on a copy, so request stays as parsed; it falls back to the stored
    // EBCDIC page only when needed.
    if (options.mode == EExtractMode::Text)
        options.codePage = ResolveTextCodePage(options.codePage, files, doc.GetEbcdicCodePage());

    if (request.choice != CExtractRequest::EChoice::All) {
        const CTapeFile* file = FindRequestedFile(files, request);
        // A null result means nothing matched; MissingFileText explains why from the same list.
        if (file == nullptr) {
            Say(err, "--extract: " + MissingFileText(files, request));
            return kExitExtractFailed;
        }
        return Report(*file,
                      ExtractWithProgress(doc, *file, options, request.output, request.replaceExisting, progress),
                      err)
                   ? 0
                   : kExitExtractFailed;
    }

    std::error_code ec;
    // The error_code form reports failure instead of throwing; an existing folder is no error.
    std::filesystem::create_directories(request.output, ec);
    if (ec) {
        Say(err, "--all: cannot make the folder " + request.output + ": " + ec.message());
        return kExitExtractFailed;
    }
    // Names handed out in this run, without suffix; a file already on disk is a separate matter,
    // handled through outputExists below.
    std::set<std::string> used;
    // Where the #K search of each name goes on, so that a name repeated on
    // thousands of files costs no more than thousands of names.
    std::map<std::string, int> nextK;
    std::size_t skipped = 0;
    for (const CTapeFile* file : files.DataFiles()) {
        // A file at a time can be quick; Ctrl+C is looked for between them too.
        if (CInterruptCancel::TakeRequest()) {
            Say(err, "--all: interrupted");
            return kExitExtractFailed;
        }
        // A name that repeats on the tape gets the #K of --dataset.
        const std::string base = OutputFileName(*file, "");
        std::string name = base;
        // For three files named A, the first gets "A". The second starts nextK[A] at 2 and gets
        // "A#2". The third resumes at 3 and gets "A#3". The loop also steps past a name such as
        // "A#2" that a file on the tape really has.
        if (used.count(name) != 0) {
            int& k = nextK.try_emplace(base, 2).first->second;
            do
                name = base + "#" + std::to_string(k++);
            while (used.count(name) != 0);
        }
        used.insert(name);
        // The suffix for the mode is added after the #K, so repeats are detected on bare names.
        const std::string path = (std::filesystem::path(request.output) / (name + ExtractSuffix(options.mode))).string();
        const CExtractResult result =
            ExtractWithProgress(doc, *file, options, path, request.replaceExisting, progress);
        // Only an existing output or one that is the image itself is skipped and counted; the run
        // goes on with the next file.
        if (result.outputExists || result.outputIsImage) {
            // The others still come out; the status tells that one did not.
            Say(err, "--all: " + DescribeTapeFile(*file) + ": skipped, " + result.error +
                         (result.outputExists ? " (--force replaces it)" : ""));
            ++skipped;
            continue;
        }
        // Any other failure stops the whole run at once with the failed status.
        if (!Report(*file, result, err))
            return kExitExtractFailed;
    }
    // Any skip gives status 3 even though every other file was written.
    return skipped == 0 ? 0 : kExitExtractFailed;
}
