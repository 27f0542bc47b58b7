#include "browser/HeadlessCommands.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "browser/DllVersions.h"
#include "browser/InterruptCancel.h"
#include "browser/TerminalLine.h"
#include "browser/TerminalMessageSink.h"
#include "browser/TerminalProgress.h"
#include "tape/BlockDetails.h"
#include "tape/BlockListing.h"
#include "tape/TapeSummary.h"

namespace {

// The reports are made with "\r\n" line ends, as the window shows them; on
// standard output each becomes "\n". Done in place: a report can be hundreds
// of megabytes.
void WriteReport(std::FILE* out, std::string text)
{
    char* write = text.data();
    const char* read = text.data();
    const char* const end = read + text.size();
    while (read < end) {
        const auto* cr = static_cast<const char*>(std::memchr(read, '\r', static_cast<std::size_t>(end - read)));
        const char* stop = cr != nullptr ? cr : end;
        std::memmove(write, read, static_cast<std::size_t>(stop - read));
        write += stop - read;
        read = stop;
        if (cr != nullptr) {
            if (cr + 1 == end || cr[1] != '\n')
                *write++ = '\r';
            ++read;
        }
    }
    std::fwrite(text.data(), 1, static_cast<std::size_t>(write - text.data()), out);
}

void WriteList(std::FILE* out, const CBlockListing& listing)
{
    const CLocale& locale = ProgramLocale();
    std::string line;
    for (std::int32_t row = 0; row < listing.RowCount(); ++row) {
        line = listing.ColumnText(row, CBlockListing::colFile, locale);
        line += '\t';
        line += listing.ColumnText(row, CBlockListing::colBlock, locale);
        line += '\t';
        line += listing.ColumnText(row, CBlockListing::colBytes, locale);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
    }
}

std::optional<std::int32_t> ParseRow(const std::string& text)
{
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || value < 0)
        return std::nullopt;
    return value;
}

}  // namespace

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
    auto expect = [&](std::size_t count) {
        if (args.size() == count)
            return true;
        command.error = option + (args.size() < count ? ": missing argument" : ": too many arguments");
        return false;
    };
    if (option == "--help" || option == "--version") {
        if (expect(1))
            command.kind = option == "--help" ? CHeadlessCommand::EKind::Help : CHeadlessCommand::EKind::Version;
    } else if (option == "--summary" || option == "--list") {
        if (expect(2)) {
            command.kind = option == "--summary" ? CHeadlessCommand::EKind::Summary : CHeadlessCommand::EKind::List;
            command.image = args[1];
        }
    } else if (option == "--details") {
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
    } else {
        command.error = "unknown option \"" + option + "\"";
    }
    return command;
}

std::string HeadlessUsageText()
{
    return "Usage: Ordavis64 [IMAGE]\n"
           "       Ordavis64 --summary IMAGE\n"
           "       Ordavis64 --list IMAGE\n"
           "       Ordavis64 --details ROW IMAGE\n"
           "       Ordavis64 --version\n"
           "       Ordavis64 --help\n"
           "\n"
           "Without an option Ordavis64 shows IMAGE in its window (not part of this build).\n"
           "The report commands need no display:\n"
           "  --summary IMAGE      print the Tape Summary of the tape image\n"
           "  --list IMAGE         print the block list, one line per block or tapemark:\n"
           "                       the File, Block and Bytes columns separated by tabs\n"
           "  --details ROW IMAGE  print the Block Details of list row ROW (0 is the\n"
           "                       first line of --list)\n"
           "  --version            print the version and the libraries found\n"
           "  --help               print this text\n"
           "\n"
           "Ctrl+C cancels reading the image. Exit status: 0 done, 1 the image cannot\n"
           "be opened, 2 a bad command line.\n";
}

int RunHeadless(const std::vector<std::string>& args, const COrdavisSettings& settings,
                const CHeadlessStreams& streams, CProgressFactory* progress)
{
    const CHeadlessCommand command = ParseHeadlessCommandLine(args);
    if (!command.error.empty()) {
        std::fprintf(streams.err, "Ordavis64: %s\n\n%s", command.error.c_str(), HeadlessUsageText().c_str());
        return kExitBadCommandLine;
    }
    if (command.kind == CHeadlessCommand::EKind::Help) {
        std::fputs(HeadlessUsageText().c_str(), streams.out);
        return kExitOk;
    }
    if (command.kind == CHeadlessCommand::EKind::Version) {
        std::fputs(ProgramVersionText("Ordavis64").c_str(), streams.out);
        return kExitOk;
    }

    CTerminalLine line(streams.err, streams.progressLine);
    CTerminalMessageSink sink(streams.err, line);
    CTerminalProgressFactory terminalProgress(line, true);
    const CInterruptCancel interrupt;
    COrdavisDoc doc(settings, sink, progress != nullptr ? progress : &terminalProgress);

    if (!doc.OnOpenDocument(command.image))
        return kExitCannotOpen;
    CBlockListing listing;
    // A cancelled listing keeps the rows built so far, as the window does.
    listing.Populate(doc);

    switch (command.kind) {
    case CHeadlessCommand::EKind::Summary:
        WriteReport(streams.out, TapeSummaryText(doc, listing));
        break;
    case CHeadlessCommand::EKind::List:
        WriteList(streams.out, listing);
        break;
    case CHeadlessCommand::EKind::Details: {
        if (command.row >= listing.RowCount()) {
            std::fprintf(streams.err, "Ordavis64: --details: row %d is not in the list, which has %d rows\n",
                         static_cast<int>(command.row), static_cast<int>(listing.RowCount()));
            return kExitBadCommandLine;
        }
        const std::uint32_t length = LoadedBlockLength(doc, listing.RowChunk(command.row));
        WriteReport(streams.out, BlockDetailsText(doc, listing, command.row, length));
        break;
    }
    default:
        break;
    }
    std::fflush(streams.out);
    return kExitOk;
}
