/*
 * Turns a user's extraction request into work. It parses counts, checks the choices of how to
 * write and converts them into core options, finds the requested tape file or explains why it is
 * missing, and runs one extraction under a progress job. The options from ToExtractOptions are
 * complete only when it returns None. FindRequestedFile returns null for All as well as for a file
 * that is not found, so callers must handle All themselves.
 */
#include "tape/extract/ExtractRequest.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "platform/OutputFile.h"
#include "tape/doc/Progress.h"
#include "utility/DecimalNumber.h"

std::optional<std::uint32_t> ParseExtractCount(const std::string& text)
{
    const std::optional<std::uint32_t> value = ParseDecimal<std::uint32_t>(text);
    // Zero is refused along with text that does not parse, so "0" gives nothing just as "abc"
    // does.
    if (!value || *value < 1)
        return std::nullopt;
    return value;
}

EExtractHowFault ToExtractOptions(const CExtractHow& how, CExtractOptions& options)
{
    options.mode = how.mode;
    // A code page is kept only for text mode; every other mode gets 0.
    options.codePage = how.mode == EExtractMode::Text ? how.codePage : 0;
    options.stripTrailingBlanks = how.stripTrailingBlanks;
    options.keepGoing = how.keepGoing;
    // The fields above are set even when a fault is returned. Only recordFormat is reset, so that
    // a format left from an earlier call cannot survive a failed one.
    options.recordFormat.reset();
    // Faults are checked in a fixed order and the first match is returned. For example, strip in
    // raw mode with a format given yields StripWithoutText, not FormatWithRaw.
    if (how.stripTrailingBlanks && how.mode != EExtractMode::Text)
        return EExtractHowFault::StripWithoutText;
    if (!how.recordFormat)
        return how.lrecl || how.blksize ? EExtractHowFault::LengthsWithoutFormat : EExtractHowFault::None;
    if (how.mode == EExtractMode::Raw)
        return EExtractHowFault::FormatWithRaw;
    options.recordFormat = ParseRecordFormat(*how.recordFormat);
    if (!options.recordFormat)
        return EExtractHowFault::UnknownFormat;
    // Fixed records need a length, so "FB" without lrecl leaves no format and returns
    // FixedWithoutLength. Variable and undefined formats take a missing length as 0.
    if (options.recordFormat->kind == ERecordKind::Fixed && !how.lrecl) {
        options.recordFormat.reset();
        return EExtractHowFault::FixedWithoutLength;
    }
    options.recordFormat->lrecl = how.lrecl.value_or(0);
    options.recordFormat->blksize = how.blksize.value_or(0);
    return EExtractHowFault::None;
}

const CTapeFile* FindRequestedFile(const CTapeFiles& files, const CExtractRequest& request)
{
    switch (request.choice) {
    case CExtractRequest::EChoice::Number: return files.ByNumber(request.fileNumber);
    case CExtractRequest::EChoice::DataSet: return files.ByDataSet(request.dataSet.name, request.dataSet.k);
    case CExtractRequest::EChoice::All: break;
    }
    return nullptr;
}

std::string MissingFileText(const CTapeFiles& files, const CExtractRequest& request)
{
    if (request.choice == CExtractRequest::EChoice::DataSet)
        return "the tape has no data set " + request.dataSet.name + "#" + std::to_string(request.dataSet.k);
    return "file " + std::to_string(request.fileNumber) + " is not on the tape, which has " +
           std::to_string(files.Files().size()) + " files";
}

std::string DescribeTapeFile(const CTapeFile& file)
{
    std::string text = "file " + std::to_string(file.number);
    if (!file.dataSetName.empty())
        text += " (" + file.dataSetName + ")";
    return text;
}

std::string ExtractSuffix(EExtractMode mode)
{
    return mode == EExtractMode::Text ? ".txt" : "";
}

CExtractResult ExtractWithProgress(COrdavisDoc& doc, const CTapeFile& file, const CExtractOptions& options,
                                   const std::string& output, bool replaceExisting, CProgressFactory& progress)
{
    const std::unique_ptr<CProgressJob> job =
        progress.Open("Extracting: " + (output == "-" ? std::string("standard output") : output));
    CExtractResult result;
    if (output == "-") {
        platform::OutputFile out;
        out.AttachStandardOutput();
        result = ExtractData(doc, file, options, out, job.get());
    } else {
        result = ExtractToFile(doc, file, options, output, job.get(),
                               replaceExisting ? platform::OutputFile::EExisting::Replace
                                               : platform::OutputFile::EExisting::Refuse);
    }
    // Open may give null, hence the check; the window is destroyed whether the write succeeded or
    // failed.
    if (job)
        job->DestroyWindow();
    return result;
}
