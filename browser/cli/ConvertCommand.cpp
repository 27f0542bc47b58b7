/*
 * Turns a parsed --convert line into a conversion request and runs it, either from the opened
 * document or, with --salvage, straight from the image file. BuildConvertCommand fills
 * command.convert and command.image and returns the first problem it finds, or an empty string.
 * RunConvertCommand reads only that request. Setting command.opensImage for a salvage makes the
 * run start without a document, so the salvage path opens the file itself and finds the format
 * from its headers. Both paths end in a CConvertResult, whose ok, cancelled, error and
 * outputExists fields choose the message and the exit status.
 */
#include "browser/cli/ConvertCommand.h"

#include "browser/cli/CommandTable.h"
#include "browser/cli/HeadlessCommands.h"
#include "browser/cli/InterruptCancel.h"
#include "tape/convert/SalvageConvert.h"
#include "tape/convert/TapeConvert.h"
#include "tape/doc/OrdavisDoc.h"
#include "utility/ErrorText.h"

std::string BuildConvertCommand(const CParsedCommandLine& line, CHeadlessCommand& command)
{
    command.kind = CHeadlessCommand::EKind::Convert;
    CConvertRequest& request = command.convert;
    command.image = line.operands[0];
    request.output = line.Value("--output");
    request.replaceExisting = line.Has("--force");
    request.salvage = line.Has("--salvage");
    // With opensImage set, the image is not opened as a document before the run, so run.doc is
    // null on the salvage path and only the file opened in RunConvertCommand is read.
    command.opensImage = request.salvage;
    request.keepUndecodable = line.Has("--keep-undecodable");
    // --keep-undecodable only changes how a salvage writes blocks, so giving it alone is refused
    // rather than ignored.
    if (request.keepUndecodable && !request.salvage)
        return "--convert: --keep-undecodable goes with --salvage";
    if (!line.Has("--to"))
        return "--convert: missing --to FORMAT (" + ConvertTargetNames() + ")";
    const std::string& to = line.Value("--to");
    // FindConvertTarget gives null for a name it does not know, and the message then lists every
    // name ConvertTargetNames gives.
    request.options.target = FindConvertTarget(to);
    if (request.options.target == nullptr)
        return "--convert: --to: FORMAT must be " + ConvertTargetNames() + ", not \"" + to + "\"";
    const CConvertTarget& target = *request.options.target;
    // Without --compress, options.compression keeps its default; a method is only looked up
    // against the chosen target.
    if (line.Has("--compress")) {
        const std::string& method = line.Value("--compress");
        request.options.compression = FindConvertCompression(target, method);
        if (request.options.compression == nullptr) {
            // A target with a single compression stores blocks unchanged, so any method gets this
            // message instead of a list of one choice.
            if (target.compressions.size() == 1)
                return "--convert: --compress: " + to + " stores blocks as they are; it takes no --compress";
            return "--convert: --compress: METHOD must be " + ConvertCompressionNames(target) + " for " + to +
                   ", not \"" + method + "\"";
        }
    }
    // With no --level, Number gives its fallback of 0.
    request.options.level = line.Number("--level");
    // With no --chunk, the fallback is kMaxChunkData, passed through int because Number returns
    // int, so maxChunk is kMaxChunkData.
    request.options.maxChunk = static_cast<std::size_t>(line.Number("--chunk", static_cast<int>(tapewrite::kMaxChunkData)));
    // CheckConvertOptions runs only once target, compression, level and chunk are all set, so it
    // judges the whole combination.
    if (std::string problem = CheckConvertOptions(request.options); !problem.empty())
        return "--convert: " + problem;
    // The missing output is checked last, so a bad format or option is named first.
    if (request.output.empty())
        return "--convert: missing -o OUT";
    return {};
}

int RunConvertCommand(const CHeadlessCommand& command, CHeadlessRun& run)
{
    const CConvertRequest& request = command.convert;
    const platform::OutputFile::EExisting existing =
        request.replaceExisting ? platform::OutputFile::EExisting::Replace : platform::OutputFile::EExisting::Refuse;
    CConvertResult result;
    if (request.salvage) {
        // The image is opened here, not as a document: a damaged start
        // would keep a document from opening.
        platform::File image;
        // If the file cannot be opened, the system's error text is shown and the status is the
        // same one a document that fails to open gives.
        if (!image.OpenExclusive(command.image, platform::Access::Read)) {
            run.Say("--convert --salvage: cannot open " + command.image + ": " +
                    FormatLastError(platform::GetLastError()));
            return kExitCannotOpen;
        }
        // A null format means no headers agree anywhere, so no gap can be found and nothing is
        // written.
        const CTapeFormat* format = RecogniseSalvageFormat(image);
        if (format == nullptr) {
            run.Say("--convert --salvage: " + command.image +
                    ": no headers of any tape image format agree anywhere in it; nothing to salvage");
            return kExitCannotOpen;
        }
        const std::unique_ptr<CProgressJob> job = run.progress.Open("Salvaging: " + request.output);
        CSalvageOptions salvage;
        salvage.keepUndecodable = request.keepUndecodable;
        // A maxBlockSize of 0 leaves maxBlock at CSalvageOptions' own value.
        if (run.maxBlockSize != 0)
            salvage.maxBlock = run.maxBlockSize;
        CSalvageTotals totals;
        // Each gap is told as it is written; the summary ends the salvage.
        result = SalvageToFile(image, *format, request.options, salvage, request.output, job.get(), existing,
                               [&](const std::string& line) { run.Say("--convert --salvage: " + line); }, totals);
        // progress.Open may give no job, so the window is closed only when one exists, and before
        // the summary line is said.
        if (job)
            job->DestroyWindow();
        if (result.ok)
            run.Say("--convert --salvage: " + SalvageSummaryText(result, totals));
    } else {
        const std::unique_ptr<CProgressJob> job = run.progress.Open("Converting: " + request.output);
        result = ConvertToFile(*run.doc, request.options, request.output, job.get(), existing);
        if (job)
            job->DestroyWindow();
    }
    // Example: with OUT already present and no --force, the result is not ok and not cancelled, so
    // the error plus "(--force replaces it)" is said and the status is 4.
    if (result.ok)
        return kExitOk;
    if (result.cancelled) {
        run.Say(std::string("--convert: ") + kInterruptedText);
        return kExitInterrupted;
    }
    run.Say("--convert: " + result.error + (result.outputExists ? " (--force replaces it)" : ""));
    return kExitOutputFailed;
}

// ConvertTargetNames is inserted into the text, so the usage lists the same formats that
// FindConvertTarget accepts.
std::string ConvertUsageText()
{
    return "  --convert IMAGE -o OUT --to FORMAT\n"
           "                       write the tape again to OUT (-o or --output) as an\n"
           "                       image in FORMAT (" + ConvertTargetNames() + "): every block\n"
           "                       and tapemark in order with the same bytes; a block\n"
           "                       FORMAT cannot hold is named before anything is written.\n"
           "                       OUT must be a file (not -, a pipe or a device); it is\n"
           "                       written under a temporary name and renamed when whole;\n"
           "                       a file already at OUT is left alone (--force replaces\n"
           "                       it), and OUT is never the image itself\n"
           "    --compress METHOD  het: zlib (default), bzip2 or none; a block that\n"
           "                       compressing does not make smaller is stored as it is\n"
           "    --level N          zlib's level or bzip2's block size, 1 to 9\n"
           "                       (default: 6 for zlib, 9 for bzip2)\n"
           "    --chunk N          aws, het: the most bytes one chunk holds, 1 to 65535\n"
           "                       (default 65535); longer blocks are split\n"
           "    --salvage          the image is damaged: write every block and tapemark\n"
           "                       that can be proven whole, skip the damaged bytes up\n"
           "                       to where three headers that agree start again, and\n"
           "                       name each gap (offset, bytes skipped, what was lost)\n"
           "                       on standard error, with a summary line at the end; a\n"
           "                       block is never made up. The image is not changed\n"
           "    --keep-undecodable\n"
           "                       with --salvage: a compressed block that does not\n"
           "                       decompress is written as it was stored (aws, het)\n"
           "                       instead of left out\n";
}
