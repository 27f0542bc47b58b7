/*
 * Runs the save-copy command and builds the message that reports it. Run shows the dialog, lets an
 * optional hook work on it first, then writes either a plain copy through ConvertToFile or a
 * salvage through SalvageToFile under one progress job. The salvage also collects note lines and
 * totals, which SaveCopyOutcomeText turns into the report together with the result's counts.
 * Progress goes to the factory set on the command or, when none is set, to a progress-dialog
 * factory made for this call over the owner's window. A cancelled dialog returns nothing; a
 * cancelled write returns its result with no message.
 */
#include "browser/frame/SaveCopyCommand.h"

#include <algorithm>
#include <memory>

#include "browser/dialogs/ProgDlg.h"
#include "browser/dialogs/SaveCopyDlg.h"
#include "browser/ui/ModalDialog.h"
#include "tape/doc/MessageSink.h"
#include "tape/doc/OrdavisDoc.h"
#include "tape/doc/Progress.h"
#include "utility/Locale.h"

namespace {

// Formats the count with the program locale's number formatting, then uses the singular word only
// when the count is exactly 1: 0 gives "0 blocks", 1 gives "1 block", 2 gives "2 blocks".
std::string Count(std::uint64_t count, const char* one, const char* many)
{
    return ProgramLocale().FormatNumber(static_cast<std::int64_t>(count)) + " " + (count == 1 ? one : many);
}

// "HET (bzip2, level 9)", "AWSTAPE": the format's name as its description
// starts, and how its blocks are stored where it offers a choice.
std::string FormatText(const CConvertOptions& options)
{
    // With no target format there is no name to give, so the result is empty.
    if (options.target == nullptr)
        return {};
    const std::string_view description = options.target->description;
    // Keeps the description up to its first comma. When there is no comma, find gives npos and
    // substr keeps the whole description.
    std::string text(description.substr(0, description.find(',')));
    // The compression is named only where the format offers more than one. With none chosen in the
    // options, the format's first compression is the one described.
    if (options.target->compressions.size() > 1) {
        const CConvertCompression& compression =
            options.compression != nullptr ? *options.compression : options.target->compressions.front();
        text += " (" + std::string(compression.name);
        // A compression whose lowLevel is 0 shows no level. Otherwise an options.level of 0 means
        // the compression's default: level 0 with defaultLevel 9 prints "level 9".
        if (compression.lowLevel != 0)
            text += ", level " + std::to_string(options.level != 0 ? options.level : compression.defaultLevel);
        text += ")";
    }
    return text;
}

}  // namespace

std::string SaveCopyOutcomeText(const CConvertRequest& request, const CConvertResult& result,
                                const std::vector<std::string>& notes, const CSalvageTotals* totals)
{
    const std::string& output = request.output;
    if (!result.ok)
        return std::string(request.salvage ? "Could not salvage the tape to\n" : "Could not save a copy of the tape to\n") +
               output + ":\n" + result.error + "\n\nNothing was written to " + output + ".";
    std::string text = std::string(request.salvage ? "Salvaged the tape to\n" : "Saved a copy of the tape to\n") +
                       output + "\nas " + FormatText(request.options) + ": " +
                       Count(result.blocks, "block", "blocks") + ", " +
                       Count(result.tapeMarks, "tapemark", "tapemarks") + ", " +
                       Count(result.bytesWritten, "byte", "bytes") + ".";
    if (!notes.empty()) {
        text += "\n\nLeft out:";
        // At most kNotesShown notes are listed. With 13 notes, the first 10 appear and then "...
        // and 3 more.".
        const std::size_t shown = std::min(notes.size(), CSaveCopyCommand::kNotesShown);
        for (std::size_t i = 0; i < shown; ++i)
            text += "\n" + notes[i];
        if (notes.size() > shown)
            text += "\n... and " + Count(notes.size() - shown, "more", "more") + ".";
    }
    if (totals != nullptr) {
        std::string summary = SalvageSummaryText(result, *totals);
        // The summary starts a sentence here, so an ASCII lower-case first letter is raised to
        // upper case by hand.
        if (!summary.empty() && summary.front() >= 'a' && summary.front() <= 'z')
            summary.front() = static_cast<char>(summary.front() - 'a' + 'A');
        text += "\n\n" + summary + ".";
    }
    return text;
}

CSaveCopyCommand::CSaveCopyCommand(COrdavisDoc& doc, CMessageSink& sink) : m_doc(doc), m_sink(sink) {}

std::optional<CConvertResult> CSaveCopyCommand::Run(QWidget* owner, bool salvage)
{
    CSaveCopyDlg dialog(owner, m_sink, m_doc.GetPathName(), salvage);
    if (m_dialogHook)
        m_dialogHook(dialog);
    // Any result but Accepted means the dialog was cancelled, so nothing is written and no message
    // is shown.
    if (DoModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    const CConvertRequest request = dialog.Request();

    CProgressDlgFactory dialogs;
    // The local factory lives only for this call. Its dialogs are owned by the owner's top-level
    // window rather than by the widget itself.
    dialogs.SetOwner(owner != nullptr ? owner->window() : nullptr);
    CProgressFactory& progress = m_pProgress != nullptr ? *m_pProgress : dialogs;
    // The dialog's replace choice decides whether an existing output file is overwritten or the
    // write is refused.
    const platform::OutputFile::EExisting existing =
        request.replaceExisting ? platform::OutputFile::EExisting::Replace : platform::OutputFile::EExisting::Refuse;
    CConvertResult result;
    std::vector<std::string> notes;
    CSalvageTotals totals;
    if (request.salvage) {
        const std::unique_ptr<CProgressJob> job = progress.Open("Salvaging: " + request.output);
        CSalvageOptions options;
        options.keepUndecodable = request.keepUndecodable;
        options.maxBlock = m_doc.GetMaxBlockSize();
        // Each note the salvage reports is appended in order for the message. totals is filled in
        // for the summary and for the choice of icon below.
        result = SalvageToFile(m_doc.GetImageFile(), m_doc.GetTapeFormat(), request.options, options, request.output,
                               job.get(), existing, [&](const std::string& line) { notes.push_back(line); }, totals);
        // The factory may give no job, hence the check; the progress window is taken down before
        // the outcome message appears.
        if (job)
            job->DestroyWindow();
    } else {
        const std::unique_ptr<CProgressJob> job = progress.Open("Saving a copy: " + request.output);
        result = ConvertToFile(m_doc, request.options, request.output, job.get(), existing);
        if (job)
            job->DestroyWindow();
    }
    // A write the user cancelled returns its result without any message.
    if (result.cancelled)
        return result;
    const bool lost = request.salvage && (totals.gaps > 0 || totals.undecodable > 0);
    // Failure takes precedence. A salvage that succeeded but found gaps or undecodable blocks gets
    // a warning; anything else gets information.
    const EMessageIcon icon = !result.ok ? EMessageIcon::Error : lost ? EMessageIcon::Warning : EMessageIcon::Information;
    m_sink.ShowMessage(icon, kApplicationCaption,
                       SaveCopyOutcomeText(request, result, notes, request.salvage ? &totals : nullptr));
    return result;
}
