#pragma once
// File > Save Copy As...: the dialog, then the tape written again as a new
// image (or salvaged into one) under the progress dialog - Cancel leaves
// nothing at the output - then one message that tells what was written, or
// why nothing was. The open image is only read.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tape/convert/SalvageConvert.h"
#include "tape/convert/TapeConvert.h"

class CMessageSink;
class COrdavisDoc;
class CProgressFactory;
class CSaveCopyDlg;
class QWidget;

// The message after writing the copy asked for: what was written (format,
// blocks, tapemarks, bytes), for a salvage its notes (gaps and blocks that
// did not decompress; the first kNotesShown, the rest counted) and summary
// (totals is null for a plain copy); or the error and that nothing was
// written.
[[nodiscard]] std::string SaveCopyOutcomeText(const CConvertRequest& request, const CConvertResult& result,
                                              const std::vector<std::string>& notes, const CSalvageTotals* totals);

class CSaveCopyCommand {
public:
    // Notes of a salvage the message lists at most; the rest are counted.
    static constexpr std::size_t kNotesShown = 10;

    CSaveCopyCommand(COrdavisDoc& doc, CMessageSink& sink);

    // Where the progress goes (a progress dialog over owner when not set).
    void SetProgressFactory(CProgressFactory* factory) { m_pProgress = factory; }
    // Called with the dialog before it runs.
    void SetDialogHook(std::function<void(CSaveCopyDlg&)> hook) { m_dialogHook = std::move(hook); }

    // Shows the dialog over owner (its salvage box checked when salvage is
    // true) and writes what it asks for. Nothing when the dialog is
    // cancelled; else the result, also told in a message unless the user
    // cancelled the writing.
    std::optional<CConvertResult> Run(QWidget* owner, bool salvage = false);

private:
    COrdavisDoc& m_doc;
    CMessageSink& m_sink;
    CProgressFactory* m_pProgress = nullptr;
    std::function<void(CSaveCopyDlg&)> m_dialogHook;
};
