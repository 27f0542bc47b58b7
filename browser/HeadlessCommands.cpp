/*
 * Runs Ordavis64's command-line commands without a window. RunHeadless parses the words with
 * ParseHeadlessCommandLine and answers --help and --version itself. Every other command goes to
 * RunReport inside a handler that turns refused memory into a message and a per-command status.
 * RunReport opens the image in a COrdavisDoc wired to terminal messages and progress. It then
 * either extracts, or builds a CBlockListing and writes the summary, list, details, find matches,
 * dump or print. ParsePrintCommand is tried before the other options, which are matched on the
 * first word alone.
 */
#include "browser/HeadlessCommands.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "browser/DllVersions.h"
#include "browser/InterruptCancel.h"
#include "browser/PrintCommands.h"
#include "browser/TerminalLine.h"
#include "browser/TerminalMessageSink.h"
#include "browser/TerminalProgress.h"
#include "tape/report/BlockDetails.h"
#include "tape/report/BlockListing.h"
#include "tape/report/ListingText.h"
#include "tape/report/TapeSummary.h"
#include "utility/ErrorText.h"
#include "utility/TerminalText.h"

namespace {

// The reports are made with "\r\n" line ends, as the window shows them; on
// standard output each becomes "\n", and the text is UTF-8 with its control
// characters shown.
void WriteReport(std::FILE* out, const std::string& text) { WriteLocalForTerminal(out, text, ELineEnds::CrLf); }

// Reads a whole non-negative int32 row number. from_chars accepts no spaces and no '+'.
std::optional<std::int32_t> ParseRow(const std::string& text)
{
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // Here "12x" fails because ptr stops short of end, "-1" parses but is negative, "" fails, and
    // a number beyond int32 sets ec to result_out_of_range.
    if (text.empty() || result.ec != std::errc() || result.ptr != end || value < 0)
        return std::nullopt;
    return value;
}

// Opens the image, lists it and writes what the command asks for.
int RunReport(const CHeadlessCommand& command, const COrdavisSettings& settings, const CHeadlessStreams& streams,
              CProgressFactory* progress)
{
    // The find text is checked before the image is read.
    CBytePattern findPattern;
    // findPattern and findText stay in this scope for the whole command, so whatever
    // PrepareFindMatcher builds from them outlasts the search that uses findMatcher.
    std::unique_ptr<CTextMatcher> findText;
    const CBlockMatcher* findMatcher = nullptr;
    const bool find = command.kind == CHeadlessCommand::EKind::Find;
    if (find) {
        const std::string refused = PrepareFindMatcher(command.find, findPattern, findText, findMatcher);
        // A refused find text ends the command before the image is opened, with the find's trouble
        // status.
        if (!refused.empty()) {
            std::fprintf(streams.err, "Ordavis64: %s\n", LocalForTerminal(refused).c_str());
            return kFindExitTrouble;
        }
    }

    // One CTerminalLine is shared by the message sink and the progress factory, so messages and
    // the progress line are written through the same object.
    CTerminalLine line(streams.err, streams.progressLine);
    // The image's name appears in messages: shown whole, a line end in it
    // included, so that it cannot forge a line of its own.
    CTerminalMessageSink sink(streams.err, line, command.image);
    // Used only when the caller gave no progress factory, both for the document and for
    // extraction.
    CTerminalProgressFactory terminalProgress(line, true);
    const CInterruptCancel interrupt;
    // A bad_alloc thrown by the memory check below leaves RunReport and ends in RunHeadless's
    // handler, which prints the system's out-of-memory text.
    COrdavisDoc doc(settings, sink, progress != nullptr ? progress : &terminalProgress);
    // Without block buffers every block would list as "(error)": a report
    // that cannot be right is no report.
    if (doc.GetMaxBlockSize() == 0 && settings.dwMaxBlockSize != 0)
        throw std::bad_alloc();

    // --find keeps its own status scheme, as the usage text shows; every other command returns
    // kExitCannotOpen.
    if (!doc.OnOpenDocument(command.image))
        return find ? kFindExitTrouble : kExitCannotOpen;
    if (command.kind == CHeadlessCommand::EKind::Extract) {
        // Extraction reads the blocks it needs; it makes no list.
        doc.CloseScanProgress();
        // Extraction gets the same progress factory the document used.
        return RunExtract(doc, command.extract, streams.err, progress != nullptr ? *progress : terminalProgress);
    }
    CBlockListing listing;
    // A report on one row needs the size of no other block: the rows come
    // from the headers and only that row's block is read. A cancelled
    // listing keeps the rows built so far, as the window does.
    const bool oneRow = command.kind == CHeadlessCommand::EKind::Details ||
                        command.kind == CHeadlessCommand::EKind::Dump ||
                        command.kind == CHeadlessCommand::EKind::Print;
    // HeadersOnly is used for the three one-row commands; every other command measures every
    // block.
    listing.Populate(doc, oneRow ? CBlockListing::EMeasure::HeadersOnly : CBlockListing::EMeasure::EveryBlock);
    // An out-of-range row is left unmeasured; Details reports it below, and RunPrintCommand
    // handles Dump and Print.
    if (oneRow && command.row < listing.RowCount())
        listing.MeasureRow(doc, command.row);

    switch (command.kind) {
    case CHeadlessCommand::EKind::Summary:
        WriteReport(streams.out, TapeSummaryText(doc, listing, ProgramLocale(), EReportTarget::Terminal));
        break;
    case CHeadlessCommand::EKind::List:
        // The list is written straight to the stream, not built as a whole text first like the
        // summary.
        WriteListingText(listing, ProgramLocale(), streams.out);
        break;
    case CHeadlessCommand::EKind::Details: {
        if (command.row >= listing.RowCount()) {
            std::fprintf(streams.err, "Ordavis64: --details: row %d is not in the list, which has %d rows\n",
                         static_cast<int>(command.row), static_cast<int>(listing.RowCount()));
            return kExitBadCommandLine;
        }
        // The length of the row's block is read first, for BlockDetailsText to use.
        const std::uint32_t length = LoadedBlockLength(doc, listing.RowChunk(command.row));
        WriteReport(streams.out, BlockDetailsText(doc, listing, command.row, length, ProgramLocale(), ProgramLocale(),
                                                  EReportTarget::Terminal));
        break;
    }
    case CHeadlessCommand::EKind::Find: {
        // The callback answers false once a Ctrl+C request has been taken, which stops the search.
        const int status = WriteFindMatches(streams.out, doc, listing, *findMatcher,
                                            [](std::int32_t) { return !CInterruptCancel::TakeRequest(); });
        // Matches are flushed before the cancel message goes to err, so they appear first.
        std::fflush(streams.out);
        if (status == kFindExitTrouble)
            std::fputs("Ordavis64: --find: cancelled\n", streams.err);
        return status;
    }
    case CHeadlessCommand::EKind::Dump:
    case CHeadlessCommand::EKind::Print: return RunPrintCommand(command, doc, listing, streams);
    default:
        break;
    }
    // Summary, List and Details reach this point; Find, Dump and Print have already returned their
    // own status.
    std::fflush(streams.out);
    return kExitOk;
}

}  // namespace

// Any word beginning with "--", in any position, selects the headless path: "tape.aws --list"
// does, while "tape.aws" alone opens the window.
bool IsHeadlessCommandLine(const std::vector<std::string>& args)
{
    for (const std::string& arg : args)
        if (arg.rfind("--", 0) == 0)
            return true;
    return false;
}

CHeadlessCommand ParseHeadlessCommandLine(const std::vector<std::string>& args)
{
    CHeadlessCommand command;
    if (args.empty()) {
        command.error = "no command given";
        return command;
    }
    const std::string& option = args[0];
    // The count includes the option itself: --summary needs exactly two words, --details three.
    auto expect = [&](std::size_t count) {
        if (args.size() == count)
            return true;
        command.error = option + (args.size() < count ? ": missing argument" : ": too many arguments");
        return false;
    };
    // When ParsePrintCommand claims the words, its command is returned as it stands, error
    // included.
    if (ParsePrintCommand(args, command))
        return command;
    if (option == "--help" || option == "--version") {
        if (expect(1))
            command.kind = option == "--help" ? CHeadlessCommand::EKind::Help : CHeadlessCommand::EKind::Version;
    } else if (option == "--summary" || option == "--list") {
        if (expect(2)) {
            command.kind = option == "--summary" ? CHeadlessCommand::EKind::Summary : CHeadlessCommand::EKind::List;
            command.image = args[1];
        }
    } else if (option == "--details") {
        // ROW comes before IMAGE; a bad ROW leaves the kind unset and sets the error.
        if (expect(3)) {
            const std::optional<std::int32_t> row = ParseRow(args[1]);
            if (!row) {
                command.error = "--details: ROW must be a row number from 0 up, not \"" + args[1] + "\"";
            } else {
                command.kind = CHeadlessCommand::EKind::Details;
                command.row = *row;
                command.image = args[2];
            }
        }
    } else if (option == "--find") {
        // Everything after --find goes to ParseFindArguments, and the image is taken from what it
        // parsed.
        command.error = ParseFindArguments({args.begin() + 1, args.end()}, command.find);
        if (command.error.empty()) {
            command.kind = CHeadlessCommand::EKind::Find;
            command.image = command.find.image;
        }
    } else if (option == "--extract") {
        // ParseExtractArguments writes the image straight into command.image.
        command.error = ParseExtractArguments({args.begin() + 1, args.end()}, command.extract, command.image);
        if (command.error.empty())
            command.kind = CHeadlessCommand::EKind::Extract;
    } else {
        command.error = "unknown option \"" + option + "\"";
    }
    return command;
}

std::string HeadlessUsageText()
{
    // ExtractUsageText is spliced in between the --find and --dump entries.
    return "Usage: Ordavis64 [IMAGE]\n"
           "       Ordavis64 --summary IMAGE\n"
           "       Ordavis64 --list IMAGE\n"
           "       Ordavis64 --details ROW IMAGE\n"
           "       Ordavis64 --find [--hex] [--ignore-case] [--word] [--ebcdic CP] TEXT IMAGE\n"
           "       Ordavis64 --extract N|--dataset NAME[#K] IMAGE -o OUT [OPTIONS]\n"
           "       Ordavis64 --extract --all DIR IMAGE [OPTIONS]\n"
           "       Ordavis64 --dump [--bytes-per-line N] [--group G] [--text-only RECLEN]\n"
           "                        [--ebcdic CP] ROW IMAGE\n"
           "       Ordavis64 --print [--force] ROW IMAGE --pdf FILE\n"
           "       Ordavis64 --version\n"
           "       Ordavis64 --help\n"
           "\n"
           "Without an option Ordavis64 opens its window, showing IMAGE when one is given\n"
           "(this needs a display).\n"
           "The report commands need no display:\n"
           "  --summary IMAGE      print the Tape Summary of the tape image\n"
           "  --list IMAGE         print the block list, one line per block or tapemark:\n"
           "                       the File, Block and Bytes columns separated by tabs\n"
           "  --details ROW IMAGE  print the Block Details of list row ROW (0 is the\n"
           "                       first line of --list)\n"
           "  --find TEXT IMAGE    print every match of TEXT, as repeated Find Next finds\n"
           "                       them through the whole tape from its first byte: one\n"
           "                       line per match with the list row, the byte offset in\n"
           "                       the block and the row's File and Block texts,\n"
           "                       separated by tabs. TEXT is searched as its\n"
           "                       Windows-1252 bytes, minding case\n"
           "    --hex              TEXT is hex digits (0xC1C2 or C1C2, at most 64 digits)\n"
           "    --ignore-case      do not mind case\n"
           "    --word             match TEXT only as a whole word\n"
           "    --ebcdic CP        the blocks hold EBCDIC text in code page CP (37, 500,\n"
           "                       1047 or 924); without it they are read as ASCII\n" +
           ExtractUsageText() +
           "  --dump ROW IMAGE     print the block of list row ROW as the printed pages\n"
           "                       show it, without page headers: the info line, then\n"
           "                       one line per line of bytes; 16 bytes a line in groups\n"
           "                       of 4 as ASCII text unless these options say otherwise:\n"
           "      --bytes-per-line N   bytes a line, 1 to 255\n"
           "      --group G            bytes a group of hex digits, 1 to 8\n"
           "      --text-only RECLEN   no hex digits: RECLEN characters a line, 1 to 255\n"
           "      --ebcdic CP          the text in EBCDIC code page CP (37, 500, 1047, 924)\n"
           "  --print ROW IMAGE --pdf FILE\n"
           "                       print the block of list row ROW to the PDF file FILE\n"
           "                       as Print Block does, with the stored printer font,\n"
           "                       margins and display format, on landscape paper; with\n"
           "                       --pdf - to standard output. A file already at FILE is\n"
           "                       left alone (--force replaces it), a pipe or device is\n"
           "                       written to, and FILE is never the image itself\n"
           "  --version            print the version and the libraries found\n"
           "  --help               print this text\n"
           "\n"
           "Ctrl+C cancels reading the image, a search or extracting. Exit status: 0\n"
           "done, 1 the image cannot be opened, 2 a bad command line (or a row with no\n"
           "block to print), 3 extracting failed or was cancelled (nothing half written\n"
           "is left) or the printing module cannot be loaded, 4 the PDF file cannot be\n"
           "written. --find, as grep: 0 something was found, 1 nothing was, 2 a bad\n"
           "command line or an image that cannot be opened.\n";
}

int RunHeadless(const std::vector<std::string>& args, const COrdavisSettings& settings,
                const CHeadlessStreams& streams, CProgressFactory* progress)
{
    const CHeadlessCommand command = ParseHeadlessCommandLine(args);
    // A bad command line prints the reason, then the whole usage text, on err.
    if (!command.error.empty()) {
        std::fprintf(streams.err, "Ordavis64: %s\n\n%s", LocalForTerminal(command.error).c_str(),
                     HeadlessUsageText().c_str());
        return kExitBadCommandLine;
    }
    // Help goes to out, not err, and needs no image.
    if (command.kind == CHeadlessCommand::EKind::Help) {
        std::fputs(HeadlessUsageText().c_str(), streams.out);
        return kExitOk;
    }
    if (command.kind == CHeadlessCommand::EKind::Version) {
        std::fputs(ProgramVersionText("Ordavis64").c_str(), streams.out);
        return kExitOk;
    }

    // The index, the listing and the reports grow with the image; whatever
    // part is refused memory, the command ends with the system's text for
    // it once everything it held is given back.
    try {
        // The try covers opening, listing and writing, so a refusal at any stage ends here once
        // RunReport's objects are destroyed.
        return RunReport(command, settings, streams, progress);
    } catch (const std::bad_alloc&) {
        std::fprintf(streams.err, "Ordavis64: %s\n", FormatLastError(platform::kErrorNotEnoughMemory).c_str());
        // --find and --extract keep their own failure codes; every other command reports a memory
        // failure as an image that cannot be opened.
        switch (command.kind) {
        case CHeadlessCommand::EKind::Find: return kFindExitTrouble;
        case CHeadlessCommand::EKind::Extract: return kExitExtractFailed;
        default: return kExitCannotOpen;
        }
    }
}
