#pragma once
// The left pane: one row per block and per tapemark of the open tape. The
// selected row is the browser's current block; selecting a row asks the data
// pane to show that block. It is also the pane that carries out the tape
// commands (navigation now; Find, Go To, reports and printing later).

#include <QTableView>

#include <cstdint>
#include <functional>
#include <memory>

#include "tape/BlockListing.h"

class CBlockListModel;
class COrdavisDoc;

class CMyListView final : public QTableView {
    Q_OBJECT
public:
    static constexpr int kColumnWidths[CBlockListing::kColumnCount] = {50, 80, 85};

    CMyListView(COrdavisDoc* doc, QWidget* parent = nullptr);
    ~CMyListView() override;
    CMyListView(const CMyListView&) = delete;
    CMyListView& operator=(const CMyListView&) = delete;

    // Rebuilds the rows from the document (after every open and close).
    void OnUpdate();

    // Selects and shows row; the data pane follows through the selection
    // change. The row is not checked against the row count.
    void SelectRow(int row);
    // Copies the bytes of the row's block into the view's block buffer (the
    // stored bytes when the block cannot be decoded); true when the block was
    // read without error.
    bool LoadCurrentBlock(int row);

    [[nodiscard]] bool HandleCommand(int id);
    [[nodiscard]] bool IsCommandEnabled(int id) const;

    [[nodiscard]] int CurrentRow() const { return m_nCurRow; }
    [[nodiscard]] int CurrentChunk() const { return m_nCurChunk; }
    [[nodiscard]] const CBlockListing& Listing() const { return m_listing; }
    [[nodiscard]] const std::uint8_t* BlockBuffer() const { return m_pBlockBuf.get(); }
    [[nodiscard]] std::uint64_t BlockBufferLength() const { return m_nBlockLen; }

    // The warning sound of the navigation commands; tests count it.
    void SetBeep(std::function<void()> beep) { m_beep = std::move(beep); }

    // The context menu's one item and the double-click: the Block Details
    // report of the current block.
    void OnBlockDetails();
    void ShowBlockDetails(int chunk);
    // The Tape Summary report of the open tape.
    void OnTapeSummary();
    // Go To: the dialog of labeled files, then the jump.
    void OnGoTo();
    // Jumps to the first block of the data file of labeled file index: the
    // chunk after the first tapemark behind its HDR1 block (the HDR1 block
    // itself when no tapemark follows, or only the tape's last chunk is one).
    // The row is selected and scrolled a quarter page below the top. Gives
    // the row, or -1 when nothing was selected.
    int GoToLabeledFile(int index);
    // The Go To choice, remembered while the same tape stays open.
    [[nodiscard]] int GoToSelection() const { return m_nGoToSel; }

signals:
    // The data pane shows this chunk's block (-1: nothing).
    void ShowBlock(int chunk);
    // Details of the current chunk were asked for (context menu, double-click).
    void BlockDetailsRequested(int chunk);
    void CurrentRowChanged(int row);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void OnSelectionChanged();
    void NextBlock();
    void PreviousBlock();
    void NextFile();
    void PreviousFile();
    void Beep();

    COrdavisDoc* m_pDoc;
    CBlockListing m_listing;
    CBlockListModel* m_pModel;
    int m_nCurRow = -1;
    int m_nCurChunk = -1;
    std::unique_ptr<std::uint8_t[]> m_pBlockBuf;
    std::uint64_t m_nBlockLen = 0;
    std::function<void()> m_beep;
    int m_nGoToSel = 0;
};
