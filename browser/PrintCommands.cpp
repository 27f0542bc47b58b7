/*
 * Parses and runs the two headless commands that show one block: --dump writes a text dump of the
 * block to the output stream, and --print hands the block to a PDF printer. ParsePrintCommand
 * sends args[0] to ParseDump or ParsePrint, and these fill CHeadlessCommand only when the whole
 * line is good. RunPrintCommand then checks the row against the listing and loads its bytes
 * through LoadBlockBytes. It builds the shared info line and either formats the dump or checks the
 * PDF target before passing a CBlockPrintJob to streams.printPdf.
 */
#include "browser/PrintCommands.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "tape/report/BlockListing.h"
#include "tape/format/ChunkInfo.h"
#include "utility/CodePage.h"
#include "utility/TerminalText.h"

namespace {

std::optional<int> ParseNumber(const std::string& text, int low, int high)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// Takes the option at args[at] and its value; gives false with the reason
// in error when the value is missing or out of range.
bool TakeOption(const std::vector<std::string>& args, std::size_t& at, int low, int high, int& value,
                std::string& error)
{
    const std::string& option = args[at];
    if (at + 1 >= args.size()) {
        error = "--dump: " + option + ": missing value";
        return false;
    }
    const std::optional<int> number = ParseNumber(args[at + 1], low, high);
    if (!number) {
        error = "--dump: " + option + " must be a number from " + std::to_string(low) + " to " +
                std::to_string(high) + ", not \"" + args[at + 1] + "\"";
        return false;
    }
    // Only on success does at move past both the option and its value, so the caller's loop goes
    // on at the next option.
    value = *number;
    at += 2;
    return true;
}

// Fills only row and image; kind stays unset, so the caller sets it only when this gives true.
bool ParseRowAndImage(const std::string& option, const std::string& row, const std::string& image,
                      CHeadlessCommand& command)
{
    const std::optional<int> number = ParseNumber(row, 0, INT32_MAX);
    if (!number) {
        command.error = option + ": ROW must be a row number from 0 up, not \"" + row + "\"";
        return false;
    }
    command.row = *number;
    command.image = image;
    return true;
}

// Options must come before ROW IMAGE: the loop stops at the first word not starting with "--", and
// exactly two words must remain.
void ParseDump(const std::vector<std::string>& args, CHeadlessCommand& command)
{
    CDumpFormat format;  // the data view's defaults: 16 a line, groups of 4, ASCII
    int recordLength = 0;  // --text-only: the line width, whatever --bytes-per-line says
    std::size_t at = 1;
    while (at < args.size() && args[at].rfind("--", 0) == 0) {
        const std::string& option = args[at];
        int value = 0;
        if (option == "--bytes-per-line") {
            if (!TakeOption(args, at, 1, 255, value, command.error))
                return;
            format.line.bytesPerLine = value;
        } else if (option == "--group") {
            if (!TakeOption(args, at, 1, 8, value, command.error))
                return;
            format.line.bytesPerGroup = value;
        } else if (option == "--text-only") {
            if (!TakeOption(args, at, 1, 255, value, command.error))
                return;
            recordLength = value;
        } else if (option == "--ebcdic") {
            if (!TakeOption(args, at, 0, 99999, value, command.error))
                return;
            if (!IsEbcdicCodePage(value)) {
                // TakeOption has already moved at past the value, so args[at - 1] is the value
                // given.
                command.error = "--dump: --ebcdic must be 37, 500, 1047 or 924, not \"" + args[at - 1] + "\"";
                return;
            }
            format.ebcdic = true;
            format.ebcdicCodePage = value;
        } else {
            command.error = "--dump: unknown option \"" + option + "\"";
            return;
        }
    }
    // at is never past args.size() here, so the subtraction cannot wrap.
    if (args.size() - at != 2) {
        command.error = std::string("--dump: ") + (args.size() - at < 2 ? "missing argument" : "too many arguments");
        return;
    }
    if (recordLength > 0) {
        format.line.viewHex = false;
        format.line.bytesPerLine = recordLength;
    }
    if (ParseRowAndImage("--dump", args[at], args[at + 1], command)) {
        command.kind = CHeadlessCommand::EKind::Dump;
        // command.dump is set only on a good line, so a failed parse leaves the earlier format
        // alone.
        command.dump = format;
    }
}

// args is taken by value so --force can be erased wherever it stands; only the first one goes, and
// a second makes the count six and fails the check below.
void ParsePrint(std::vector<std::string> args, CHeadlessCommand& command)
{
    const auto force = std::find(args.begin(), args.end(), "--force");
    if (force != args.end()) {
        command.replaceExisting = true;
        args.erase(force);
    }
    // After --force is removed the line must be exactly [--print, ROW, IMAGE, --pdf, FILE].
    if (args.size() != 5 || args[3] != "--pdf") {
        command.error = "--print: expected ROW IMAGE --pdf FILE";
        return;
    }
    if (args[4].empty()) {
        command.error = "--print: --pdf needs a file name";
        return;
    }
    if (ParseRowAndImage("--print", args[1], args[2], command)) {
        command.kind = CHeadlessCommand::EKind::Print;
        command.pdf = args[4];
    }
}

}  // namespace

// Gives true for --dump and --print even when parsing failed; the caller tells the two apart by
// command.error.
bool ParsePrintCommand(const std::vector<std::string>& args, CHeadlessCommand& command)
{
    if (args.empty())
        return false;
    if (args[0] == "--dump")
        ParseDump(args, command);
    else if (args[0] == "--print")
        ParsePrint(args, command);
    else
        return false;
    return true;
}

std::vector<std::uint8_t> LoadBlockBytes(COrdavisDoc& doc, std::int32_t chunk)
{
    const CChunkInfo* info = doc.GetChunk(chunk);
    // Any kind but a whole block or a block's first chunk, a tapemark among them, or a chunk the
    // document does not know, gives no bytes.
    const int kind = info != nullptr ? info->ChunkKind() : ckInvalid;
    if (kind != ckWholeBlock && kind != ckBlockBegin)
        return {};
    const std::uint8_t* raw = nullptr;
    std::uint32_t rawLen = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t dataLen = 0;
    // A null pointer from GetBlockData gives an empty vector instead of a copy.
    if (doc.GetBlockData(chunk, raw, rawLen, data, dataLen))
        return data != nullptr ? std::vector<std::uint8_t>(data, data + dataLen) : std::vector<std::uint8_t>();
    doc.SetErrors();
    return raw != nullptr ? std::vector<std::uint8_t>(raw, raw + rawLen) : std::vector<std::uint8_t>();
}

int RunPrintCommand(const CHeadlessCommand& command, COrdavisDoc& doc, const CBlockListing& listing,
                    const CHeadlessStreams& streams)
{
    const char* option = command.kind == CHeadlessCommand::EKind::Dump ? "--dump" : "--print";
    // row was parsed as 0 or more, so only the upper end needs a check here.
    if (command.row >= listing.RowCount()) {
        std::fprintf(streams.err, "Ordavis64: %s: row %d is not in the list, which has %d rows\n", option,
                     static_cast<int>(command.row), static_cast<int>(listing.RowCount()));
        return kExitBadCommandLine;
    }
    std::vector<std::uint8_t> bytes = LoadBlockBytes(doc, listing.RowChunk(command.row));
    // Empty covers both a row that is not a block and a block whose data came back empty; both are
    // reported as a bad command line.
    if (bytes.empty()) {
        std::fprintf(streams.err, "Ordavis64: %s: row %d holds no bytes to print\n", option,
                     static_cast<int>(command.row));
        return kExitBadCommandLine;
    }
    const std::string info = PrintInfoLine(doc, listing, command.row, bytes.size());
    // A dump needs none of the PDF checks below and always ends with kExitOk once the text is
    // written.
    if (command.kind == CHeadlessCommand::EKind::Dump) {
        const std::string text = BlockDumpText(info, bytes.data(), bytes.size(), command.dump);
        std::fwrite(text.data(), 1, text.size(), streams.out);
        std::fflush(streams.out);
        return kExitOk;
    }
    // printPdf is null when no printer came with this build.
    if (!streams.printPdf) {
        std::fprintf(streams.err, "Ordavis64: --print: printing is not part of this build\n");
        return kExitCannotPrint;
    }
    const std::string& pdf = command.pdf;
    // The name "-" skips both checks and is passed on as it stands.
    if (pdf != "-") {
        // The rule of every output: never the image, never a file already
        // there unless asked; a pipe or device is written to.
        struct stat st {};
        const bool exists = ::stat(pdf.c_str(), &st) == 0;
        // The image check comes before the existence check, so --force never lets the output
        // replace the tape image.
        if (doc.IsImageNamedBy(pdf)) {
            std::fprintf(streams.err, "Ordavis64: --print: %s is the tape image itself; printing onto it would lose the tape\n",
                         LocalForTerminal(pdf).c_str());
            return kExitCannotPrint;
        }
        // Only an existing regular file is refused; a name that stat cannot find, or that names a
        // pipe or device, goes on.
        if (exists && S_ISREG(st.st_mode) && !command.replaceExisting) {
            std::fprintf(streams.err, "Ordavis64: --print: %s already exists (--force replaces it)\n",
                         LocalForTerminal(pdf).c_str());
            return kExitCannotPrint;
        }
    }
    CBlockPrintJob job;
    job.pathName = doc.GetPathName();
    job.infoLine = info;
    job.bytes = std::move(bytes);
    // Only the code page is taken from the document; the other format fields keep their defaults.
    job.format.ebcdicCodePage = doc.GetEbcdicCodePage();
    std::string error;
    const int status = streams.printPdf(job, command.pdf, error);
    // The printer's error text is shown only when it reports failure, and its status becomes the
    // exit status.
    if (status != kExitOk)
        std::fprintf(streams.err, "Ordavis64: --print: %s\n", error.c_str());
    return status;
}
