#include "browser/ExtractCommand.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>

#include "platform/OutputFile.h"
#include "tape/OrdavisDoc.h"
#include "tape/Progress.h"
#include "utility/CodePage.h"

namespace {

constexpr int kTextCodePages[] = {kCodePage1252, kCodePage037, kCodePage500, kCodePage1047, kCodePage924};

std::optional<std::uint32_t> ParseCount(const std::string& text, std::uint32_t lowest)
{
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || value < lowest)
        return std::nullopt;
    return value;
}

std::string Describe(const CTapeFile& file)
{
    std::string text = "file " + std::to_string(file.number);
    if (!file.dataSetName.empty())
        text += " (" + file.dataSetName + ")";
    return text;
}

std::string Suffix(EExtractMode mode) { return mode == EExtractMode::Text ? ".txt" : ""; }

// Tells the result of one file; true when it succeeded.
bool Report(const CTapeFile& file, const CExtractResult& result, std::FILE* err)
{
    for (const std::string& warning : result.warnings)
        std::fprintf(err, "Ordavis64: warning: %s: %s\n", Describe(file).c_str(), warning.c_str());
    if (!result.ok)
        std::fprintf(err, "Ordavis64: --extract: %s: %s\n", Describe(file).c_str(), result.error.c_str());
    return result.ok;
}

CExtractResult ExtractOne(COrdavisDoc& doc, const CTapeFile& file, const CExtractOptions& options,
                          const std::string& output, CProgressFactory& progress)
{
    const std::unique_ptr<CProgressJob> job =
        progress.Open("Extracting: " + (output == "-" ? std::string("standard output") : output));
    CExtractResult result;
    if (output == "-") {
        platform::OutputFile out;
        out.AttachStandardOutput();
        result = ExtractData(doc, file, options, out, job.get());
    } else {
        result = ExtractToFile(doc, file, options, output, job.get());
    }
    if (job)
        job->DestroyWindow();
    return result;
}

}  // namespace

std::string ParseExtractArguments(const std::vector<std::string>& args, CExtractRequest& request, std::string& image)
{
    std::vector<std::string> operands;
    std::optional<std::string> recfm;
    std::optional<std::uint32_t> lrecl;
    std::optional<std::uint32_t> blksize;
    bool records = false;
    bool text = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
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
        if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        } else if (arg.size() > 2 && arg[1] != '-' && arg[1] == 'o') {
            inlineValue = arg.substr(2);
            arg = "-o";
        }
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
        if (arg == "--records" && !inlineValue) {
            records = true;
        } else if (arg == "--text") {
            text = true;
            if (inlineValue) {
                const std::optional<std::uint32_t> page = ParseCount(*inlineValue, 1);
                if (!page || std::find(std::begin(kTextCodePages), std::end(kTextCodePages), static_cast<int>(*page)) ==
                                 std::end(kTextCodePages))
                    return "--text: the code page must be 1252, 37, 500, 1047 or 924, not \"" + *inlineValue + "\"";
                request.options.codePage = static_cast<int>(*page);
            }
        } else if (arg == "--strip" && !inlineValue) {
            request.options.stripTrailingBlanks = true;
        } else if (arg == "--keep-going" && !inlineValue) {
            request.options.keepGoing = true;
        } else if (arg == "--recfm") {
            if (!value(v))
                return "--recfm: missing FMT";
            recfm = v;
        } else if (arg == "--lrecl" || arg == "--blksize") {
            if (!value(v))
                return arg + ": missing N";
            const std::optional<std::uint32_t> n = ParseCount(v, 1);
            if (!n)
                return arg + ": N must be a number from 1 up, not \"" + v + "\"";
            (arg == "--lrecl" ? lrecl : blksize) = n;
        } else if (arg == "-o" || arg == "--output") {
            if (!value(v) || v.empty())
                return arg + ": missing OUT";
            request.output = v;
        } else if (arg == "--dataset") {
            if (!value(v))
                return "--dataset: missing NAME";
            const std::optional<CDataSetChoice> choice = ParseDataSetChoice(v);
            if (!choice)
                return "--dataset: NAME[#K] needs a name and a K from 1 up, not \"" + v + "\"";
            request.choice = CExtractRequest::EChoice::DataSet;
            request.dataSet = *choice;
        } else if (arg == "--all") {
            if (!value(v) || v.empty())
                return "--all: missing DIR";
            request.choice = CExtractRequest::EChoice::All;
            request.output = v;
        } else {
            return "--extract: unknown option \"" + args[i] + "\"";
        }
    }

    if (records && text)
        return "--extract: --records and --text exclude each other";
    request.options.mode = records ? EExtractMode::Records : text ? EExtractMode::Text : EExtractMode::Raw;
    if (request.options.stripTrailingBlanks && !text)
        return "--strip: only text lines have trailing blanks to remove (--text)";
    if (recfm) {
        if (request.options.mode == EExtractMode::Raw)
            return "--recfm: raw extraction takes the blocks as they are; add --records or --text";
        request.options.recordFormat = ParseRecordFormat(*recfm);
        if (!request.options.recordFormat)
            return "--recfm: FMT must be F, FB, FBS, V, VB, VBS or U, not \"" + *recfm + "\"";
        if (request.options.recordFormat->kind == ERecordKind::Fixed && !lrecl)
            return "--recfm " + *recfm + ": fixed records need --lrecl N";
        request.options.recordFormat->lrecl = lrecl.value_or(0);
        request.options.recordFormat->blksize = blksize.value_or(0);
    } else if (lrecl || blksize) {
        return std::string(lrecl ? "--lrecl" : "--blksize") + ": give the record format too (--recfm FMT)";
    }

    const std::size_t wanted = request.choice == CExtractRequest::EChoice::Number ? 2 : 1;
    if (operands.size() != wanted)
        return operands.size() < wanted ? "--extract: missing argument" : "--extract: too many arguments";
    if (request.choice == CExtractRequest::EChoice::Number) {
        const std::optional<std::uint32_t> n = ParseCount(operands[0], 1);
        if (!n || *n > INT32_MAX)
            return "--extract: N must be a file number from 1 up, not \"" + operands[0] + "\"";
        request.fileNumber = static_cast<std::int32_t>(*n);
    }
    image = operands.back();
    if (request.choice != CExtractRequest::EChoice::All && request.output.empty())
        return "--extract: missing -o OUT (-o - writes to standard output)";
    return {};
}

std::string ExtractUsageText()
{
    return "  --extract N IMAGE -o OUT\n"
           "                       write the data of file N (as --list numbers files) to\n"
           "                       OUT, or to standard output with -o -; the file is\n"
           "                       written under a temporary name and renamed when whole\n"
           "  --extract --dataset NAME[#K] IMAGE -o OUT\n"
           "                       the same for the data set NAME of a labeled tape (#K:\n"
           "                       the K-th data set of that name)\n"
           "  --extract --all DIR IMAGE\n"
           "                       every data file into the folder DIR, named from the\n"
           "                       labels (FILE0001 and so on on unlabeled tapes)\n"
           "    How --extract writes the data (default: the blocks' bytes as they are):\n"
           "    --records          the records, deblocked, without descriptor words\n"
           "    --text[=CP]        the records as UTF-8 lines, decoded from code page CP:\n"
           "                       1252, 37, 500, 1047 or 924 (default: the stored EBCDIC\n"
           "                       page when the labels are EBCDIC, else 1252)\n"
           "    --strip            remove trailing blanks from text lines\n"
           "    --recfm FMT --lrecl N [--blksize N]\n"
           "                       record format F, FB, FBS, V, VB, VBS or U, in place of\n"
           "                       the HDR2 label's (unlabeled tapes: each block a record)\n"
           "    --keep-going       take a block that cannot be decompressed as stored\n";
}

int RunExtract(COrdavisDoc& doc, const CExtractRequest& request, std::FILE* err, CProgressFactory& progress)
{
    CTapeFiles files;
    files.Read(doc);
    CExtractOptions options = request.options;
    if (options.mode == EExtractMode::Text)
        options.codePage = ResolveTextCodePage(options.codePage, files, doc.GetEbcdicCodePage());

    if (request.choice != CExtractRequest::EChoice::All) {
        const CTapeFile* file = request.choice == CExtractRequest::EChoice::Number
                                    ? files.ByNumber(request.fileNumber)
                                    : files.ByDataSet(request.dataSet.name, request.dataSet.k);
        if (file == nullptr) {
            if (request.choice == CExtractRequest::EChoice::Number)
                std::fprintf(err, "Ordavis64: --extract: file %d is not on the tape, which has %d files\n",
                             static_cast<int>(request.fileNumber), static_cast<int>(files.Files().size()));
            else
                std::fprintf(err, "Ordavis64: --extract: the tape has no data set %s#%d\n",
                             request.dataSet.name.c_str(), request.dataSet.k);
            return kExitExtractFailed;
        }
        return Report(*file, ExtractOne(doc, *file, options, request.output, progress), err) ? 0
                                                                                              : kExitExtractFailed;
    }

    std::error_code ec;
    std::filesystem::create_directories(request.output, ec);
    if (ec) {
        std::fprintf(err, "Ordavis64: --all: cannot make the folder %s: %s\n", request.output.c_str(),
                     ec.message().c_str());
        return kExitExtractFailed;
    }
    std::set<std::string> used;
    for (const CTapeFile* file : files.DataFiles()) {
        // A name that repeats on the tape gets the #K of --dataset.
        std::string name = OutputFileName(*file, "");
        for (int k = 2; used.count(name) != 0; ++k)
            name = OutputFileName(*file, "") + "#" + std::to_string(k);
        used.insert(name);
        const std::string path = (std::filesystem::path(request.output) / (name + Suffix(options.mode))).string();
        if (!Report(*file, ExtractOne(doc, *file, options, path, progress), err))
            return kExitExtractFailed;
    }
    return 0;
}
