#pragma once
// Extract File... of the block list: the dialog for the file of the current
// row, then the extraction under the progress dialog (Cancel leaves neither
// a half file nor a changed target), then a message that tells what was
// written, or why nothing was.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "tape/extract/Extract.h"

class CBlockListing;
class CExtractDlg;
class CMessageSink;
class COrdavisDoc;
class CProgressFactory;
class QWidget;

// The file a row of the list stands for: a block row's own file; a tapemark
// row's the file it ends. 0 when the row has none: a tapemark first on the
// tape or right after another (it ends an empty file), or no row at all.
[[nodiscard]] std::int32_t ExtractFileOfRow(const CBlockListing& listing, std::int32_t row);

// The message after an extraction of file to output ("file" is the text of
// DescribeTapeFile): what was written and the warnings, or the error.
[[nodiscard]] std::string ExtractOutcomeText(const std::string& file, const std::string& output,
                                             EExtractMode mode, const CExtractResult& result);

class CExtractFileCommand {
public:
    // Warnings the message lists at most; the rest are counted.
    static constexpr std::size_t kWarningsShown = 10;

    CExtractFileCommand(COrdavisDoc& doc, CMessageSink& sink);

    // Where the progress goes (a progress dialog over owner when not set).
    void SetProgressFactory(CProgressFactory* factory) { m_pProgress = factory; }
    // Called with the dialog before it runs (tests set its browse function).
    void SetDialogHook(std::function<void(CExtractDlg&)> hook) { m_dialogHook = std::move(hook); }

    // Shows the dialog for file fileNumber over owner and extracts what it
    // asks for. Nothing when the dialog is cancelled; else the result, also
    // told in a message unless the user cancelled the extraction.
    std::optional<CExtractResult> Run(QWidget* owner, std::int32_t fileNumber);

private:
    COrdavisDoc& m_doc;
    CMessageSink& m_sink;
    CProgressFactory* m_pProgress = nullptr;
    std::function<void(CExtractDlg&)> m_dialogHook;
};
