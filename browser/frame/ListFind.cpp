/*
 * Runs the block list's Find commands: it turns the list's current row and the data view's
 * selection into a starting offset, hands the walk to CTapeSearch with a matcher, and shows the
 * hit or a not-found message. OnFind proposes a text from the selection or the last pattern, runs
 * the dialog, stores its settings and then goes through OnFindNext or OnFindPrevious. Both of
 * those reach Search via SearchFromSelection. m_nSearchPos is the state shared by these steps: the
 * selection sets it, a hit moves it to the hit's offset, and finding nothing sets it to -1, which
 * OnFind reads when it proposes a direction. PreparePattern must run before m_pattern serves as
 * the matcher, so each entry point calls it first.
 */
#include "browser/frame/ListFind.h"

#include <QApplication>
#include <QGuiApplication>

#include <algorithm>
#include <memory>

#include "browser/dataview/MyHexEditView.h"
#include "browser/dialogs/MyFindDialog.h"
#include "browser/dialogs/ProgDlg.h"
#include "browser/frame/MyListView.h"
#include "browser/ui/ModalDialog.h"
#include "tape/doc/OrdavisDoc.h"
#include "tape/find/FindText.h"
#include "tape/find/TapeSearch.h"
#include "utility/AnsiToUtf8.h"

namespace {

// The progress of a search, shown only once it has taken a while.
class CDelayedProgress {
public:
    // The deadline is fixed when the object is built, so the delay counts from the start of the
    // search.
    CDelayedProgress(CProgressFactory& factory, std::chrono::milliseconds delay, std::int32_t rows)
        : m_factory(factory), m_deadline(std::chrono::steady_clock::now() + delay), m_nRows(rows)
    {
    }
    // Closes the progress window, if one was opened, when the search ends for any reason.
    ~CDelayedProgress()
    {
        if (m_pJob)
            m_pJob->DestroyWindow();
    }
    CDelayedProgress(const CDelayedProgress&) = delete;
    CDelayedProgress& operator=(const CDelayedProgress&) = delete;

    // False when Cancel was pressed.
    bool Poll(std::int32_t row)
    {
        // Before the deadline nothing opens. If the factory returns no job, the search goes on
        // without progress, and each later call tries to open one again.
        if (!m_pJob) {
            if (std::chrono::steady_clock::now() < m_deadline)
                return true;
            m_pJob = m_factory.Open(CListFind::kProgressCaption);
            if (!m_pJob)
                return true;
            // The bar spans the listing's rows. With no rows the bounds are 0 to 0, not 0 to -1.
            m_pJob->SetBounds(0, std::max(0, m_nRows - 1));
        }
        m_pJob->SetPosition(row);
        // A nonzero answer from PollCancel means Cancel, and the false returned stops the walk.
        return m_pJob->PollCancel() == 0;
    }

private:
    CProgressFactory& m_factory;
    std::chrono::steady_clock::time_point m_deadline;
    std::int32_t m_nRows;
    std::unique_ptr<CProgressJob> m_pJob;
};

}  // namespace

CListFind::CListFind(CMyListView& list, COrdavisDoc* doc) : m_list(list), m_pDoc(doc) {}

CMyHexEditView* CListFind::DataView() const
{
    return m_list.DataView();
}

CTextCodePages CListFind::Pages() const
{
    CTextCodePages pages;
    // Without a document the code pages keep CTextCodePages' defaults.
    if (m_pDoc != nullptr) {
        pages.ebcdicCodePage = m_pDoc->GetEbcdicCodePage();
        pages.asciiCodePage = m_pDoc->GetAsciiCodePage();
    }
    // Without a data view the pattern is built for ASCII.
    pages.ebcdic = DataView() != nullptr && DataView()->IsEbcdicMode();
    return pages;
}

std::string CListFind::TextOfBytes(const std::uint8_t* bytes, std::size_t length, bool textArea) const
{
    return textArea ? BytesAsText(bytes, length, Pages()) : BytesAsHexText(bytes, length);
}

void CListFind::PreparePattern()
{
    const CTextCodePages pages = Pages();
    // An empty find text leaves the last pattern and what it was built from as they were.
    if (m_strFind.empty())
        return;
    // The code page is part of what the pattern was built for: Display
    // Format can change it between two searches.
    if (!m_pattern.Empty() && m_strPrepared == m_strFind && m_bPreparedEbcdic == (pages.ebcdic ? 1 : 0) &&
        m_nPreparedCodePage == pages.ebcdicCodePage)
        return;
    m_strPrepared = m_strFind;
    m_bPreparedEbcdic = pages.ebcdic ? 1 : 0;
    m_nPreparedCodePage = pages.ebcdicCodePage;
    m_pattern.Set(PreparePatternBytes(m_strFind, m_bHex != 0, pages));
}

void CListFind::OnTapeChanged()
{
    // A new tape's search starts at its block's first byte.
    m_nSearchPos = 0;
    if (m_strFind.empty())
        return;
    if (CMyHexEditView* data = DataView())
        data->SetFocusArea(data->IsViewHex() && IsValidHexFindString(m_strFind) ? 0 : 1);
    PreparePattern();
}

void CListFind::OnFind()
{
    // With no tape loaded, Find does nothing and shows no dialog.
    if (m_pDoc == nullptr || m_pDoc->GetChunkCount() == 0)
        return;
    CMyHexEditView* data = DataView();

    // A selection in the data view proposes what to look for.
    if (data != nullptr) {
        std::unique_ptr<std::uint8_t[]> selected;
        std::int64_t length = 0;
        // Area 1 is the text area: the proposed text follows the notation of the area that holds
        // the caret.
        const bool textArea = data->GetCaretArea() == 1;
        if (data->GetSelectedBytes(selected, length)) {
            // Clearing the prepared text and the pattern forces PreparePattern to rebuild from the
            // new text.
            m_strFind = TextOfBytes(selected.get(), static_cast<std::size_t>(length), textArea);
            m_strPrepared.clear();
            m_pattern.Clear();
        } else if (!m_strFind.empty() && !m_strPrepared.empty()) {
            const std::vector<std::uint8_t> bytes = m_pattern.Bytes();
            m_strFind = TextOfBytes(bytes.data(), bytes.size(), textArea);
            m_strPrepared.clear();
            m_pattern.Clear();
        }
    }
    PreparePattern();

    // The proposed direction flips at the ends. On the first row after a miss or before the first
    // byte, it proposes down. On the last row with the position past the block's bytes, it
    // proposes up.
    int direction = m_bDown;
    const int row = m_list.CurrentRow();
    if (row == 0 && m_nSearchPos < 0)
        direction = 1;
    else if (row == m_list.Listing().RowCount() - 1 &&
             m_nSearchPos >= static_cast<std::int64_t>(m_list.BlockBufferLength()))
        direction = 0;

    CMyFindDialog dialog(&m_list, m_pDoc->GetMessageSink());
    dialog.m_strText = m_strFind;
    dialog.m_nDirection = direction;
    if (DoModal(dialog) != QDialog::Accepted)
        return;

    m_strFind = dialog.m_strText;
    m_bWholeWord = dialog.m_bMatchWord;
    m_bMatchCase = dialog.m_bMatchCase;
    m_bHex = dialog.m_bHexSearch;
    m_nScope = dialog.m_nSearchWhere;
    // The dialog's direction 1 is down, and anything else is up.
    m_bDown = dialog.m_nDirection == 1 ? 1 : 0;
    // A hex search keeps only the digits after the prefix. If they are not valid hex, the search
    // runs as text on what was typed, prefix and all.
    if (m_bHex != 0) {
        const std::string digits = StripHexPrefix(m_strFind);
        if (IsValidHexFindString(digits))
            m_strFind = digits;
        else
            m_bHex = 0;
    }
    // The caret moves to the area the kind of search matches in.
    if (data != nullptr)
        data->SetFocusArea(m_bHex != 0 ? 0 : 1);
    PreparePattern();
    if (m_bDown != 0)
        OnFindNext();
    else
        OnFindPrevious();
}

void CListFind::OnFindNext()
{
    SearchFromSelection(true);
}

void CListFind::OnFindPrevious()
{
    SearchFromSelection(false);
}

void CListFind::SearchFromSelection(bool down)
{
    m_bDown = down ? 1 : 0;
    // The current row's block is loaded before the data view's selection is read.
    m_list.LoadCurrentBlock(m_list.CurrentRow());
    std::int32_t a = 0;
    std::int32_t c = 0;
    if (CMyHexEditView* data = DataView())
        data->HexEdit()->GetSel(&a, &c);
    // Down: one byte after the first selected byte, or at the caret. Up: one
    // byte before the first selected byte, or before the caret. The control's
    // selection covers the bytes from the lower end up to the higher one; a
    // start after the end is the same bytes selected backwards.
    const std::int64_t first = std::min(a, c);
    // For a selection from 10 to 14 (in either order), first is 10: down starts at 11 and up at 9.
    // With only the caret at 10, down starts at 10 and up at 9, and at offset 0 up starts at -1.
    if (down)
        m_nSearchPos = a == c ? first : first + 1;
    else
        m_nSearchPos = first - 1;
    Search();
}

void CListFind::Search()
{
    if (m_pDoc == nullptr || m_strFind.empty())
        return;
    PreparePattern();
    const CTextCodePages pages = Pages();
    const bool down = m_bDown != 0;
    std::unique_ptr<CTextMatcher> text;
    const CBlockMatcher* matcher = &m_pattern;
    // When the byte pattern cannot express case folding or whole words, a text matcher is built
    // for this search. The unique_ptr keeps it alive until the walk returns.
    if (!UsesByteMatcher(m_bHex != 0, m_bMatchCase != 0, m_bWholeWord != 0)) {
        text = std::make_unique<CTextMatcher>(m_strFind, m_bMatchCase != 0, m_bWholeWord != 0, pages);
        matcher = text.get();
    }

    CProgressDlgFactory dialogs;
    dialogs.SetOwner(m_list.window());
    // A factory set through SetProgressFactory wins. Otherwise dialogs owned by the list's window
    // are used, and the progress closes when Search returns.
    CDelayedProgress progress(m_pProgress != nullptr ? *m_pProgress : dialogs, m_progressDelay,
                              m_list.Listing().RowCount());
    CTapeSearch search(*m_pDoc, m_list.Listing());
    CSearchHit hit;
    // The wait cursor covers only the walk and is restored before any message shows.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const ESearchEnd end =
        search.Search(*matcher, m_list.CurrentRow(), m_nSearchPos, down, static_cast<EFindScope>(m_nScope), hit,
                      [&progress](std::int32_t row) { return progress.Poll(row); });
    QGuiApplication::restoreOverrideCursor();

    if (end == ESearchEnd::Cancelled)
        return;  // the row and the selection stay as they were
    if (end == ESearchEnd::NotFound) {
        // -1 lets the next Find propose searching down from the first row.
        m_nSearchPos = -1;
        m_pDoc->GetMessageSink().ShowMessage(EMessageIcon::None, kApplicationCaption, NotFoundText(m_strFind));
        return;
    }
    // The hit's row is selected and its block loaded before its bytes can be selected in the data
    // view.
    m_list.SelectRow(hit.row);
    m_list.LoadCurrentBlock(hit.row);
    m_nSearchPos = hit.offset;
    CMyHexEditView* data = DataView();
    if (data == nullptr)
        return;
    // Found upward at offset 100 with 4 bytes, the call gets 104 then 100. SearchFromSelection
    // then reads 100 as the first byte, so the next Find Previous starts at 99.
    const std::int64_t m = hit.offset;
    const auto n = static_cast<std::int64_t>(hit.length);
    // Found upward, the bytes are selected backwards (the caret before them,
    // where the next Find Previous starts); at offset 0, forward.
    if (down || m == 0)
        data->HexEdit()->SelectFound(m, m + n, data->GetCaretArea(), 0);
    else
        data->HexEdit()->SelectFound(m + n, m, data->GetCaretArea(), 0);
    data->setFocus();
}

// For a find text of casetest this gives Not found: "casetest", converted to UTF-8 for the message
// box.
std::string CListFind::NotFoundText(const std::string& searched)
{
    // The find text is kept in the ANSI page, as the dialog's list holds it.
    return std::string(kNotFound) + ": \"" + AnsiToUtf8(searched) + "\"";
}
