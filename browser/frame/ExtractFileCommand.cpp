/*
 * Runs Extract File... for one file of the tape and words its outcome. Run reads the tape's files
 * under a wait cursor, shows the extract dialog, looks the requested file up again, extracts it
 * under a progress factory (the one set, or progress dialogs over the owner's window) and then
 * shows one message with the result. ExtractFileOfRow maps a list row to the file number Run
 * takes; ExtractOutcomeText builds the message.
 */
#include "browser/frame/ExtractFileCommand.h"

#include <QGuiApplication>

#include <algorithm>

#include "browser/dialogs/ExtractDlg.h"
#include "browser/dialogs/ProgDlg.h"
#include "browser/ui/ModalDialog.h"
#include "tape/doc/MessageSink.h"
#include "tape/doc/OrdavisDoc.h"
#include "tape/extract/ExtractRequest.h"
#include "tape/report/BlockListing.h"
#include "utility/Locale.h"

namespace {

// The number in the program locale's format with a singular word only for exactly 1: "1 block", "0
// blocks", "2 blocks".
std::string Count(std::uint64_t count, const char* one, const char* many)
{
    return ProgramLocale().FormatNumber(static_cast<std::int64_t>(count)) + " " + (count == 1 ? one : many);
}

// The unit counted by each mode; a value outside the three gives an empty text.
std::string Units(EExtractMode mode, std::uint64_t count)
{
    switch (mode) {
    case EExtractMode::Raw: return Count(count, "block", "blocks");
    case EExtractMode::Records: return Count(count, "record", "records");
    case EExtractMode::Text: return Count(count, "line", "lines");
    }
    return {};
}

}  // namespace

// With rows block(file 1), block(file 1), tapemark, tapemark: row 2 gives file 1 from row 1, row 3
// gives 0 because the row before it is a tapemark, and row 4 or -1 gives 0.
std::int32_t ExtractFileOfRow(const CBlockListing& listing, std::int32_t row)
{
    if (row < 0 || row >= listing.RowCount())
        return 0;
    if (!listing.IsTapeMarkRow(row))
        return listing.FileNumber(row);
    return row > 0 && !listing.IsTapeMarkRow(row - 1) ? listing.FileNumber(row - 1) : 0;
}

std::string ExtractOutcomeText(const std::string& file, const std::string& output, EExtractMode mode,
                               const CExtractResult& result)
{
    // On failure the message names the error and says the output was left unwritten.
    if (!result.ok)
        return "Could not extract " + file + ":\n" + result.error + "\n\nNothing was written to " + output + ".";
    std::string text = "Extracted " + file + " to\n" + output + ":\n" + Units(mode, result.records) + ", " +
                       Count(result.bytesWritten, "byte", "bytes") + ".";
    if (!result.warnings.empty()) {
        text += "\n\nWarnings:";
        // With 13 warnings the first 10 are listed, then "... and 3 more warnings.".
        const std::size_t shown = std::min(result.warnings.size(), CExtractFileCommand::kWarningsShown);
        for (std::size_t i = 0; i < shown; ++i)
            text += "\n" + result.warnings[i];
        if (result.warnings.size() > shown)
            text += "\n... and " + Count(result.warnings.size() - shown, "more warning", "more warnings") + ".";
    }
    return text;
}

CExtractFileCommand::CExtractFileCommand(COrdavisDoc& doc, CMessageSink& sink) : m_doc(doc), m_sink(sink) {}

std::optional<CExtractResult> CExtractFileCommand::Run(QWidget* owner, std::int32_t fileNumber)
{
    CTapeFiles files;
    // The wait cursor covers the read; a file number the tape does not have ends the command
    // before any dialog appears.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    files.Read(m_doc);
    QGuiApplication::restoreOverrideCursor();
    if (files.ByNumber(fileNumber) == nullptr)
        return std::nullopt;

    // Text is offered in the page the labels suggest, as --text alone takes.
    CExtractDlg dialog(owner, m_sink, files, fileNumber, ResolveTextCodePage(0, files, m_doc.GetEbcdicCodePage()),
                       m_doc.GetPathName());
    // The hook gets the dialog before it runs, so it can change it first.
    if (m_dialogHook)
        m_dialogHook(dialog);
    if (DoModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    const CExtractRequest request = dialog.Request();
    // The request's file is looked up in the same file list; no match ends without extracting.
    const CTapeFile* file = FindRequestedFile(files, request);
    if (file == nullptr)
        return std::nullopt;

    CProgressDlgFactory dialogs;
    // Progress dialogs are owned by the owner's top-level window, or by none without an owner.
    dialogs.SetOwner(owner != nullptr ? owner->window() : nullptr);
    const CExtractResult result = ExtractWithProgress(m_doc, *file, request.options, request.output,
                                                      request.replaceExisting,
                                                      m_pProgress != nullptr ? *m_pProgress : dialogs);
    // A cancelled extraction returns its result without a message.
    if (result.cancelled)
        return result;
    // Error when it failed, Warning when it worked with warnings, Information otherwise.
    const EMessageIcon icon =
        !result.ok ? EMessageIcon::Error : result.warnings.empty() ? EMessageIcon::Information : EMessageIcon::Warning;
    m_sink.ShowMessage(icon, kApplicationCaption,
                       ExtractOutcomeText(DescribeTapeFile(*file), request.output, request.options.mode, result));
    return result;
}
