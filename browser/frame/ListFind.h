#pragma once
// The Find commands of the block list: Find... (the dialog), Find Next and
// Find Previous. Keeps the search settings and the prepared pattern for as
// long as the list lives, so that a search set up on one tape goes on on the
// next. The walk itself is CTapeSearch's; this class turns the list's row and
// the data view's selection into a starting point and shows what was found.

#include <chrono>
#include <cstdint>
#include <string>

#include "tape/doc/Progress.h"
#include "tape/find/BlockMatcher.h"

class CMyHexEditView;
class CMyListView;
class COrdavisDoc;

class CListFind {
public:
    // A search that found nothing: "Not found", then what was searched for,
    // as desktop editors name it: Not found: "casetest".
    static constexpr const char* kNotFound = "Not found";
    [[nodiscard]] static std::string NotFoundText(const std::string& searched);
    static constexpr const char* kProgressCaption = " Searching...";
    // A search that takes longer than this shows progress and can be cancelled.
    static constexpr std::chrono::milliseconds kProgressDelay{500};

    CListFind(CMyListView& list, COrdavisDoc* doc);
    CListFind(const CListFind&) = delete;
    CListFind& operator=(const CListFind&) = delete;

    void OnFind();
    void OnFindNext();
    void OnFindPrevious();
    [[nodiscard]] bool HasFindText() const { return !m_strFind.empty(); }

    // After the list was rebuilt for another tape: the caret goes to the
    // area the find text belongs to, and the pattern is prepared for it.
    void OnTapeChanged();
    // Builds the pattern from the find text unless it was built from the same
    // text for the same EBCDIC mode and code page.
    void PreparePattern();

    // Where the progress of a long search goes (the browser's progress dialog
    // when not set), and after how long it shows.
    void SetProgressFactory(CProgressFactory* factory) { m_pProgress = factory; }
    void SetProgressDelay(std::chrono::milliseconds delay) { m_progressDelay = delay; }

    // Search settings (the find text is ANSI bytes; for a hex search only the
    // hex digits).
    std::string m_strFind;
    int m_bDown = 1;
    int m_bWholeWord = 0;
    int m_bMatchCase = 0;
    int m_bHex = 0;
    int m_nScope = 2;  // 0 block, 1 file, 2 tape
    // What the pattern was built from.
    std::string m_strPrepared;
    int m_bPreparedEbcdic = 0;
    int m_nPreparedCodePage = 0;
    CBytePattern m_pattern;
    // Where the next search in the block starts; -1 after finding nothing.
    std::int64_t m_nSearchPos = 0;

private:
    // Find Next or Find Previous: from the data view's selection.
    void SearchFromSelection(bool down);
    void Search();
    [[nodiscard]] CMyHexEditView* DataView() const;
    [[nodiscard]] CTextCodePages Pages() const;
    // The find text rebuilt from bytes: as text for the text area, else as
    // "0x" and hex digits.
    [[nodiscard]] std::string TextOfBytes(const std::uint8_t* bytes, std::size_t length, bool textArea) const;

    CMyListView& m_list;
    COrdavisDoc* m_pDoc;
    CProgressFactory* m_pProgress = nullptr;
    std::chrono::milliseconds m_progressDelay = kProgressDelay;
};
