#pragma once
// The left pane: one row per block and per tapemark of the open tape. The
// selected row is the browser's current block; selecting a row asks the data
// pane to show that block. It is also the pane that carries out the tape
// commands: block and file navigation, Go To, Find, the Tape Summary and
// printing.
//
// The view lays its rows out itself, all of one height, so that it keeps
// nothing per row and does nothing per row when a listing of millions of
// rows is published: a row's place is its number times the row height, and
// only the rows in sight are formatted and drawn. The column header is the
// only child that knows about columns; it shares the model (three sections).

#include <QAbstractItemView>

#include <cstdint>
#include <functional>
#include <memory>

#include "tape/report/BlockListing.h"
#include "utility/RowGeometry.h"

class CBlockListModel;
class CListFind;
class CMembersCommand;
class CBlockPrinting;
class CMyHexEditView;
class COrdavisDoc;
class QHeaderView;
class QHelpEvent;

class CMyListView final : public QAbstractItemView {
    Q_OBJECT
public:
    // Initial widths in pixels of the 8-point dialog font they were chosen
    // for, whose letters average kDesignCharWidth pixels; scaled to the
    // list's own font.
    static constexpr int kColumnWidths[CBlockListing::kColumnCount] = {50, 80, 85};
    static constexpr int kDesignCharWidth = 6;

    CMyListView(COrdavisDoc* doc, QWidget* parent = nullptr);
    ~CMyListView() override;
    CMyListView(const CMyListView&) = delete;
    CMyListView& operator=(const CMyListView&) = delete;

    // Rebuilds the rows from the document (after every open and close).
    void OnUpdate();

    // The pane beside the list that shows the current block (not owned; null
    // when there is none): Find starts from its selection and in its text
    // mode, printing lays the block out as it shows it.
    void SetDataView(CMyHexEditView* view) { m_pDataView = view; }
    [[nodiscard]] CMyHexEditView* DataView() const { return m_pDataView; }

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

    // Geometry of the rows: every row is RowHeight() pixels high; TopRow()
    // is the first row in sight (the vertical scroll position), rowAt(y) the
    // row at viewport height y or -1 where there is none.
    [[nodiscard]] int RowHeight() const { return m_nRowHeight; }
    [[nodiscard]] int TopRow() const;
    [[nodiscard]] int rowAt(int y) const;
    [[nodiscard]] QHeaderView* Header() const { return m_pHeader; }
    [[nodiscard]] int columnWidth(int column) const;
    // Fits the column to its header and the texts of the rows in sight (a
    // double-click on the column's right edge in the header).
    void ResizeColumnToContents(int column);
    // The initial width of column in the list's font.
    [[nodiscard]] int ScaledColumnWidth(int column) const;
    // The widths of all columns together.
    [[nodiscard]] int ColumnsWidth() const;
    // The user sized the column: it keeps its width from now on.
    [[nodiscard]] bool IsUserSized(int column) const { return m_userSized[column]; }
    int sizeHintForRow(int row) const override;
    int sizeHintForColumn(int column) const override;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

    // Printing: Page Setup, Print Block, Print Preview, Printer Font. Made on
    // first use: measuring the printer loads the print system's libraries
    // and asks its server, which a browser that never prints should not wait
    // for at its start.
    [[nodiscard]] CBlockPrinting& Printing() const;
    void OnPrint(int id);

    // The warning sound of the navigation commands; tests count it.
    void SetBeep(std::function<void()> beep) { m_beep = std::move(beep); }

    // The context menu's one item and the double-click: the Block Details
    // report of the current block.
    void OnBlockDetails();
    void ShowBlockDetails();
    // The Tape Summary report of the open tape.
    void OnTapeSummary();
    // Extract File: the dialog for the file of the current row, then the extraction.
    void OnExtractFile();
    void OnMembers();
    // The Members command, made on first use.
    [[nodiscard]] CMembersCommand& Members() const;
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
    // Find, Find Next, Find Previous: their settings and pattern.
    [[nodiscard]] CListFind& Find() const { return *m_pFind; }

signals:
    // The data pane shows this chunk's block (-1: nothing).
    void ShowBlock(int chunk);
    // Details of the current chunk were asked for (context menu, double-click).
    void BlockDetailsRequested(int chunk);
    void CurrentRowChanged(int row);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    // Where the rows sit now: the model's rows at the current scroll position.
    [[nodiscard]] CRowGeometry Geometry() const;
    // The whole row across all columns, clipped to a little beyond the
    // viewport so that far rows give no overflowing rectangles.
    [[nodiscard]] QRect RowRect(int row) const;
    [[nodiscard]] int LastRow() const;
    void ShowClippedText(QHelpEvent* event);
    // Widens each column the user has not sized to the widest text the tape
    // shown can put in it.
    void FitColumnsToTape();
    void ResizeColumn(int column, int width);

    void OnSelectionChanged();
    void NextBlock();
    void PreviousBlock();
    void NextFile();
    void PreviousFile();
    void Beep();

    COrdavisDoc* m_pDoc;
    CMyHexEditView* m_pDataView = nullptr;
    CBlockListing m_listing;
    CBlockListModel* m_pModel;
    QHeaderView* m_pHeader;
    int m_nRowHeight;
    bool m_bInGeometry = false;
    bool m_bRowsShownTraced = false;  // since the last rebuild
    int m_nCurRow = -1;
    int m_nCurChunk = -1;
    std::unique_ptr<std::uint8_t[]> m_pBlockBuf;
    std::uint64_t m_nBlockLen = 0;
    std::function<void()> m_beep;
    int m_nGoToSel = 0;
    bool m_bSizingColumns = false;  // the view itself resizes a column
    bool m_userSized[CBlockListing::kColumnCount] = {};
    std::unique_ptr<CListFind> m_pFind;
    mutable std::unique_ptr<CBlockPrinting> m_pPrinting;
    mutable std::unique_ptr<CMembersCommand> m_pMembers;
};
