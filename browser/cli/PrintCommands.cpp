/*
 * Builds and runs --dump and --print, which both show one block of the list, chosen by its row.
 * The build functions copy options into the command and parse ROW. RunPrintCommand checks the row
 * against the listing, loads the block bytes with LoadBlockBytes, forms the info line, and then
 * either writes the dump text to the output or hands a print job to the streams' printPdf
 * callback. Before printing to a file it refuses the tape image itself, and refuses an existing
 * regular file unless --force was given.
 */
#include "browser/cli/PrintCommands.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "browser/cli/CommandTable.h"
#include "tape/format/ChunkInfo.h"
#include "tape/report/BlockListing.h"
#include "utility/CodePage.h"
#include "utility/TerminalText.h"

std::string BuildDumpCommand(const CParsedCommandLine& line, CHeadlessCommand& command)
{
    command.kind = CHeadlessCommand::EKind::Dump;
    CDumpFormat format;  // the data view's defaults: 16 a line, groups of 4, ASCII
    // Each option falls back to the format's default, which is passed as the second argument.
    format.line.bytesPerLine = line.Number("--bytes-per-line", format.line.bytesPerLine);
    format.line.bytesPerGroup = line.Number("--group", format.line.bytesPerGroup);
    // --text-only: the line width, and no hex digits.
    if (line.Has("--text-only")) {
        format.line.viewHex = false;
        // --text-only sets the line width after --bytes-per-line, so it overrides it: --text-only
        // 80 prints 80 characters a line and no hex.
        format.line.bytesPerLine = line.Number("--text-only");
    }
    if (line.Has("--ebcdic")) {
        format.ebcdic = true;
        // Only the option switches EBCDIC on; its number is the code page.
        format.ebcdicCodePage = line.Number("--ebcdic");
    }
    command.dump = format;
    command.image = line.operands[1];
    // ROW is parsed last, and its reason, empty when ROW is good, is the build's result; whether
    // the list has that row is known only at run time.
    return ParseListRow("--dump", line.operands[0], command.row);
}

std::string BuildPrintCommand(const CParsedCommandLine& line, CHeadlessCommand& command)
{
    command.kind = CHeadlessCommand::EKind::Print;
    // Without --pdf the command line is refused here, before the image is read.
    if (!line.Has("--pdf"))
        return "--print: missing --pdf FILE";
    command.pdf = line.Value("--pdf");
    command.replaceExisting = line.Has("--force");
    command.image = line.operands[1];
    return ParseListRow("--print", line.operands[0], command.row);
}

std::string DumpUsageText()
{
    return "  --dump ROW IMAGE     print the block of list row ROW as the printed pages\n"
           "                       show it, without page headers: the info line, then\n"
           "                       one line per line of bytes; 16 bytes a line in groups\n"
           "                       of 4 as ASCII text unless these options say otherwise:\n"
           "      --bytes-per-line N   bytes a line, 1 to 255\n"
           "      --group G            bytes a group of hex digits, 1 to 8\n"
           "      --text-only RECLEN   no hex digits: RECLEN characters a line, 1 to 255\n"
           "      --ebcdic CP          the text in EBCDIC code page CP (" +
           CodePageChoices(false) + ")\n";
}

std::string PrintUsageText()
{
    return "  --print ROW IMAGE --pdf FILE\n"
           "                       print the block of list row ROW to the PDF file FILE\n"
           "                       as Print Block does, with the stored printer font,\n"
           "                       margins, page orientation and display format; with\n"
           "                       --pdf - to standard output. A file already at FILE is\n"
           "                       left alone (--force replaces it), a pipe or device is\n"
           "                       written to, and FILE is never the image itself\n";
}

std::vector<std::uint8_t> LoadBlockBytes(COrdavisDoc& doc, std::int32_t chunk)
{
    const CChunkInfo* info = doc.GetChunk(chunk);
    const int kind = info != nullptr ? info->ChunkKind() : ckInvalid;
    // Only a whole block or the start of a block holds bytes to print. An unknown chunk (null
    // info) counts as ckInvalid and gives an empty vector, which RunPrintCommand reports as no
    // bytes.
    if (kind != ckWholeBlock && kind != ckBlockBegin)
        return {};
    const std::uint8_t* raw = nullptr;
    std::uint32_t rawLen = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t dataLen = 0;
    // The decoded data is used when GetBlockData succeeds; on failure the document's errors are
    // set and the raw bytes, if any, are used.
    if (doc.GetBlockData(chunk, raw, rawLen, data, dataLen))
        return data != nullptr ? std::vector<std::uint8_t>(data, data + dataLen) : std::vector<std::uint8_t>();
    doc.SetErrors();
    return raw != nullptr ? std::vector<std::uint8_t>(raw, raw + rawLen) : std::vector<std::uint8_t>();
}

int RunPrintCommand(const CHeadlessCommand& command, CHeadlessRun& run)
{
    COrdavisDoc& doc = *run.doc;
    const CBlockListing& listing = *run.listing;
    const CHeadlessStreams& streams = run.streams;
    const char* option = command.kind == CHeadlessCommand::EKind::Dump ? "--dump" : "--print";
    // ParseListRow keeps the row at 0 or more, so only the upper bound is checked here.
    if (command.row >= listing.RowCount()) {
        std::fprintf(streams.err, "Ordavis64: %s: row %d is not in the list, which has %d rows\n", option,
                     static_cast<int>(command.row), static_cast<int>(listing.RowCount()));
        return kExitBadCommandLine;
    }
    std::vector<std::uint8_t> bytes = LoadBlockBytes(doc, listing.RowChunk(command.row));
    if (bytes.empty()) {
        std::fprintf(streams.err, "Ordavis64: %s: row %d holds no bytes to print\n", option,
                     static_cast<int>(command.row));
        return kExitBadCommandLine;
    }
    const std::string info = PrintInfoLine(doc, listing, command.row, bytes.size());
    // The dump goes straight to the output and needs none of the file checks below.
    if (command.kind == CHeadlessCommand::EKind::Dump) {
        const std::string text = BlockDumpText(info, bytes.data(), bytes.size(), command.dump);
        std::fwrite(text.data(), 1, text.size(), streams.out);
        std::fflush(streams.out);
        return kExitOk;
    }
    // Without a printPdf callback --print cannot run; kExitNoWindowModule tells this apart from a
    // bad command line.
    if (!streams.printPdf) {
        std::fprintf(streams.err, "Ordavis64: --print: printing is not part of this build\n");
        return kExitNoWindowModule;
    }
    const std::string& pdf = command.pdf;
    // "-" is standard output, so neither file check applies.
    if (pdf != "-") {
        // The rule of every output: never the image, never a file already
        // there unless asked; a pipe or device is written to.
        struct stat st {};
        // A failing stat counts as no file at that path.
        const bool exists = ::stat(pdf.c_str(), &st) == 0;
        if (doc.IsImageNamedBy(pdf)) {
            std::fprintf(streams.err, "Ordavis64: --print: %s is the tape image itself; printing onto it would lose the tape\n",
                         LocalForTerminal(pdf).c_str());
            return kExitOutputFailed;
        }
        // Only an existing regular file is refused; a pipe or device is written to even without
        // --force.
        if (exists && S_ISREG(st.st_mode) && !command.replaceExisting) {
            std::fprintf(streams.err, "Ordavis64: --print: %s already exists (--force replaces it)\n",
                         LocalForTerminal(pdf).c_str());
            return kExitOutputFailed;
        }
    }
    CBlockPrintJob job;
    job.pathName = doc.GetPathName();
    job.infoLine = info;
    job.bytes = std::move(bytes);
    // The print job reads EBCDIC in the document's page; the dump uses the page from its own
    // options.
    job.format.ebcdicCodePage = doc.GetEbcdicCodePage();
    std::string error;
    const int status = streams.printPdf(job, command.pdf, error);
    if (status != kExitOk)
        std::fprintf(streams.err, "Ordavis64: --print: %s\n", error.c_str());
    return status;
}
