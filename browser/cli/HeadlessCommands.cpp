#include "browser/cli/HeadlessCommands.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "browser/cli/CommandTable.h"
#include "browser/cli/InterruptCancel.h"
#include "browser/cli/TerminalLine.h"
#include "browser/cli/TerminalMessageSink.h"
#include "browser/cli/TerminalProgress.h"
#include "browser/version/DllVersions.h"
#include "tape/report/BlockDetails.h"
#include "tape/report/BlockListing.h"
#include "tape/report/JsonReports.h"
#include "tape/report/ListingText.h"
#include "tape/report/TapeSummary.h"
#include "utility/DecimalNumber.h"
#include "utility/ErrorText.h"
#include "utility/TerminalText.h"

namespace {

// The reports are made with "\r\n" line ends, as the window shows them; on
// standard output each becomes "\n", and the text is UTF-8 with its control
// characters shown.
void WriteReport(std::FILE* out, const std::string& text) { WriteLocalForTerminal(out, text, ELineEnds::CrLf); }

// Opens the image and lists it as the command's row asks, then runs it.
int OpenAndRun(const CHeadlessCommand& command, const COrdavisSettings& settings, const CHeadlessStreams& streams,
               CProgressFactory* progress)
{
    const CCommandRow& row = *command.commandRow;
    CTerminalLine line(streams.err, streams.progressLine);
    // The image's name appears in messages: shown whole, a line end in it
    // included, so that it cannot forge a line of its own.
    CTerminalMessageSink sink(streams.err, line, command.image);
    CTerminalProgressFactory terminalProgress(line, true);
    CProgressFactory& shownProgress = progress != nullptr ? *progress : terminalProgress;
    const CInterruptCancel interrupt;
    if (row.image == EImageUse::None || command.opensImage) {
        CHeadlessRun run(streams, nullptr, nullptr, shownProgress);
        run.maxBlockSize = settings.dwMaxBlockSize;
        run.statusLine = &line;
        return row.run(command, run);
    }
    COrdavisDoc doc(settings, sink, &shownProgress);
    // Without block buffers every block would list as "(error)": a report
    // that cannot be right is no report.
    if (doc.GetMaxBlockSize() == 0 && settings.dwMaxBlockSize != 0)
        throw std::bad_alloc();
    if (!doc.OnOpenDocument(command.image))
        return doc.WasOpenCancelled() ? kExitInterrupted : kExitCannotOpen;

    CBlockListing listing;
    CHeadlessRun run(streams, &doc, &listing, shownProgress);
    run.statusLine = &line;
    if (row.image == EImageUse::Open) {
        // The command reads the blocks it needs; it makes no list.
        doc.CloseScanProgress();
        return row.run(command, run);
    }
    // A report on one row needs the size of no other block: the rows come
    // from the headers and only that row's block is read.
    const bool oneRow = row.image == EImageUse::OneRow;
    listing.Populate(doc, oneRow ? CBlockListing::EMeasure::HeadersOnly : CBlockListing::EMeasure::EveryBlock);
    if (oneRow && command.row < listing.RowCount())
        listing.MeasureRow(doc, command.row);
    // The window keeps the rows a cancelled listing built; a report of them
    // would pass for the whole tape.
    if (listing.WasCancelled()) {
        run.Say(kInterruptedText);
        return kExitInterrupted;
    }
    const int status = row.run(command, run);
    std::fflush(streams.out);
    return status;
}

}  // namespace

void CHeadlessRun::Say(const std::string& text) const
{
    if (statusLine != nullptr)
        statusLine->Clear();
    std::fprintf(streams.err, "Ordavis64: %s\n", LocalForTerminal(text).c_str());
}

std::string ParseListRow(const std::string& option, const std::string& text, std::int32_t& row)
{
    const std::optional<std::int32_t> value = ParseDecimal<std::int32_t>(text);
    if (!value || *value < 0)
        return option + ": ROW must be a row number from 0 up, not \"" + text + "\"";
    row = *value;
    return {};
}

std::string BuildPlainCommand(const CParsedCommandLine& line, CHeadlessCommand& command)
{
    command.kind = line.row->name == "--help" ? CHeadlessCommand::EKind::Help : CHeadlessCommand::EKind::Version;
    return {};
}

std::string BuildReportCommand(const CParsedCommandLine& line, CHeadlessCommand& command)
{
    command.kind = line.row->name == "--summary" ? CHeadlessCommand::EKind::Summary : CHeadlessCommand::EKind::List;
    command.json = line.Has("--json");
    command.image = line.operands[0];
    return {};
}

std::string BuildRowCommand(const CParsedCommandLine& line, CHeadlessCommand& command)
{
    command.kind = CHeadlessCommand::EKind::Details;
    command.json = line.Has("--json");
    command.image = line.operands[1];
    return ParseListRow(std::string(line.row->name), line.operands[0], command.row);
}

int RunSummaryCommand(const CHeadlessCommand& command, CHeadlessRun& run)
{
    if (command.json) {
        WriteTapeSummaryJson(*run.doc, *run.listing, [&](const std::string& piece) {
            std::fwrite(piece.data(), 1, piece.size(), run.streams.out);
        });
        return kExitOk;
    }
    WriteTapeSummary(*run.doc, *run.listing, ProgramLocale(), EReportTarget::Terminal,
                     [&](const std::string& piece) { WriteReport(run.streams.out, piece); });
    return kExitOk;
}

int RunListCommand(const CHeadlessCommand& command, CHeadlessRun& run)
{
    if (command.json) {
        WriteListingJson(*run.doc, *run.listing, run.streams.out);
        return kExitOk;
    }
    WriteListingText(*run.listing, ProgramLocale(), run.streams.out);
    return kExitOk;
}

int RunDetailsCommand(const CHeadlessCommand& command, CHeadlessRun& run)
{
    if (command.row >= run.listing->RowCount()) {
        run.Say("--details: row " + std::to_string(command.row) + " is not in the list, which has " +
                std::to_string(run.listing->RowCount()) + " rows");
        return kExitBadCommandLine;
    }
    const std::uint32_t length = LoadedBlockLength(*run.doc, run.listing->RowChunk(command.row));
    if (command.json) {
        const std::string text = BlockDetailsJson(*run.doc, *run.listing, command.row, length);
        std::fwrite(text.data(), 1, text.size(), run.streams.out);
        return kExitOk;
    }
    WriteReport(run.streams.out, BlockDetailsText(*run.doc, *run.listing, command.row, length, ProgramLocale(),
                                                  ProgramLocale(), EReportTarget::Terminal));
    return kExitOk;
}

int RunVersionCommand(const CHeadlessCommand&, CHeadlessRun& run)
{
    std::fputs(ProgramVersionText("Ordavis64").c_str(), run.streams.out);
    return kExitOk;
}

int RunHelpCommand(const CHeadlessCommand&, CHeadlessRun& run)
{
    std::fputs(HeadlessUsageText().c_str(), run.streams.out);
    return kExitOk;
}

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
    const CParsedCommandLine line = ParseCommandLine(args);
    if (!line.error.empty()) {
        command.error = line.error;
        return command;
    }
    command.commandRow = line.row;
    command.error = line.row->build(line, command);
    if (!command.error.empty())
        command.kind = CHeadlessCommand::EKind::None;
    return command;
}

std::string HeadlessUsageText() { return CommandUsageText(); }

std::string BadCommandLineText(const std::string& problem)
{
    return "Ordavis64: " + LocalForTerminal(problem) + "\nTry 'Ordavis64 --help' for more information.\n";
}

int RunHeadless(const std::vector<std::string>& args, const COrdavisSettings& settings,
                const CHeadlessStreams& streams, CProgressFactory* progress)
{
    const CHeadlessCommand command = ParseHeadlessCommandLine(args);
    if (!command.error.empty()) {
        std::fputs(BadCommandLineText(command.error).c_str(), streams.err);
        return kExitBadCommandLine;
    }
    // The index, the listing and the reports grow with the image; whatever
    // part is refused memory, the command ends with the system's text for
    // it once everything it held is given back.
    try {
        return OpenAndRun(command, settings, streams, progress);
    } catch (const std::bad_alloc&) {
        std::fprintf(streams.err, "Ordavis64: %s\n", FormatLastError(platform::kErrorNotEnoughMemory).c_str());
        return command.kind == CHeadlessCommand::EKind::Extract || command.kind == CHeadlessCommand::EKind::Convert
                   ? kExitOutputFailed
                   : kExitCannotOpen;
    }
}
