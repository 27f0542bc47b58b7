/*
 * Reads a tape file's library and lists its members; the list's View reads one member and shows it
 * as text. Each use first finds the file's entry in the tape's file table. The read then runs
 * under a progress job, and its failure reaches the user through the message sink, while Cancel
 * returns without a word. Progress goes to the factory set by SetProgressFactory when one is set,
 * or else to a dialog factory local to the call and owned by owner's window. IsLibrary keeps the
 * answer for the last file number asked in m_checked until Forget drops it.
 */
#include "browser/frame/MembersCommand.h"

#include <QGuiApplication>
#include <QString>

#include <memory>
#include <string>

#include "browser/dialogs/MembersDlg.h"
#include "browser/dialogs/ProgDlg.h"
#include "browser/ui/MessageBoxSink.h"
#include "browser/ui/ModalDialog.h"
#include "tape/doc/MessageSink.h"
#include "tape/doc/OrdavisDoc.h"
#include "tape/extract/ExtractRequest.h"
#include "tape/extract/TapeFiles.h"
#include "tape/members/Library.h"
#include "tape/members/MemberReader.h"

namespace {

// A member shown as text is held whole: one beyond this is shown in part.
constexpr std::size_t kMostTextShown = std::size_t{64} << 20;

// The file's entry of the tape's file table, read again for each use: the
// table is small beside the reading it serves.
std::optional<CTapeFile> FileOf(COrdavisDoc& doc, std::int32_t fileNumber)
{
    // A fresh table is read from the document on each call, so an entry is never stale after the
    // document changes.
    CTapeFiles files;
    files.Read(doc);
    const CTapeFile* file = files.ByNumber(fileNumber);
    if (file == nullptr)
        return std::nullopt;
    // The entry is copied out, since files and the pointer into it go away when this function
    // returns.
    return *file;
}

}  // namespace

CMembersCommand::CMembersCommand(COrdavisDoc& doc, CMessageSink& sink) : m_doc(doc), m_sink(sink) {}

bool CMembersCommand::IsLibrary(std::int32_t fileNumber)
{
    // Only one file number is kept, so asking for two files in turn reads the table on each call.
    if (m_checked && m_checked->file == fileNumber)
        return m_checked->library;
    // A file number of zero or below skips the table and is treated as no file.
    const std::optional<CTapeFile> file = fileNumber > 0 ? FileOf(m_doc, fileNumber) : std::nullopt;
    // The answer is cached even when it is false or the file was not found, so a repeated ask for
    // a non-library file does not read the table again.
    m_checked = CChecked{fileNumber, file && IsLibraryUnload(m_doc, *file)};
    return m_checked->library;
}

void CMembersCommand::Run(QWidget* owner, std::int32_t fileNumber)
{
    // The wait cursor covers only the file table read; the library read below shows its own
    // progress.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<CTapeFile> file = FileOf(m_doc, fileNumber);
    QGuiApplication::restoreOverrideCursor();
    if (!file)
        return;
    // The local factory is used only when no factory was set, and it lives until Run returns,
    // beyond the job made from it.
    CProgressDlgFactory dialogs;
    dialogs.SetOwner(owner != nullptr ? owner->window() : nullptr);
    CProgressFactory& progress = m_pProgress != nullptr ? *m_pProgress : dialogs;
    CLibrary library;
    {
        // The block ends the job before the result is looked at, so the progress window is down
        // before any message or dialog appears. job may be null: it is handed on as null and
        // tested before DestroyWindow.
        const std::unique_ptr<CProgressJob> job = progress.Open("Reading the members: " + DescribeTapeFile(*file));
        library = ReadLibrary(m_doc, *file, m_doc.GetEbcdicCodePage(), nullptr, EMemberData::Records, job.get());
        if (job)
            job->DestroyWindow();
    }
    // Cancel shows no message.
    if (library.cancelled)
        return;
    if (!library.ok) {
        m_sink.ShowMessage(EMessageIcon::Error, kApplicationCaption,
                           "The members of " + DescribeTapeFile(*file) + " cannot be listed.\n\n" + library.error);
        return;
    }
    // The callback holds this and dialog by reference, so it must not be called after Run returns;
    // each View it starts opens its viewer over the members dialog.
    CMembersDlg dialog(owner, DescribeTapeFile(*file), library,
                       [this, &dialog, fileNumber](const std::string& name) { View(&dialog, fileNumber, name); });
    // The hook sees the dialog fully built but before it runs modal.
    if (m_dialogHook)
        m_dialogHook(dialog);
    DoModal(dialog);
}

// The file is looked up again by number, so View depends on no state that Run kept.
void CMembersCommand::View(QWidget* owner, std::int32_t fileNumber, const std::string& name)
{
    const std::optional<CTapeFile> file = FileOf(m_doc, fileNumber);
    if (!file)
        return;
    CProgressDlgFactory dialogs;
    dialogs.SetOwner(owner != nullptr ? owner->window() : nullptr);
    CProgressFactory& progress = m_pProgress != nullptr ? *m_pProgress : dialogs;
    std::string text;
    CMemberReadResult read;
    {
        const std::unique_ptr<CProgressJob> job = progress.Open("Reading member " + name);
        // Each line is appended with a newline; the callback's false answer stops the read.
        read = ReadMemberLines(m_doc, *file, name, m_doc.GetEbcdicCodePage(), true,
                               [&text](std::string_view line) {
                                   // kMostTextShown is 64 << 20 = 67,108,864 bytes. For example,
                                   // with text 10 bytes short of that, a 20-byte line gives a sum
                                   // at or past the limit, so the note is added, the line is
                                   // dropped and the read stops. The text can therefore pass the
                                   // limit by the note's length.
                                   if (text.size() + line.size() >= kMostTextShown) {
                                       text += "(The rest of the member is not shown: more than 64 MiB of text.)\n";
                                       return false;
                                   }
                                   text.append(line);
                                   text += '\n';
                                   return true;
                               },
                               job.get());
        if (job)
            job->DestroyWindow();
    }
    if (read.cancelled)
        return;
    // Stopped by the limit above: not ok, and no error.
    if (!read.ok && !read.error.empty()) {
        // A read stopped by the limit has an empty error, so it skips this message and the part
        // read so far is shown.
        m_sink.ShowMessage(EMessageIcon::Error, kApplicationCaption,
                           "Member " + name + " cannot be shown.\n\n" + read.error);
        return;
    }
    // The text is moved into the viewer, whose title is the member name, " - " and the file's
    // description.
    CMemberTextDlg viewer(owner, QString::fromStdString(name + " - " + DescribeTapeFile(*file)), std::move(text));
    DoModal(viewer);
}
