/*
 * Shows the tape's blocks as a list of rows, one row per entry of the listing built from the
 * document. It draws every row itself on top of QAbstractItemView. Rows share one height and the
 * vertical scroll bar counts rows, so CRowGeometry turns a row number into a place on screen.
 * OnUpdate rebuilds the listing and publishes it to the model. A change of selection keeps
 * m_nCurRow and m_nCurChunk in step and emits ShowBlock with the row's chunk and CurrentRowChanged
 * with the row. The window's commands come in by id through IsCommandEnabled and HandleCommand.
 * Printing and the Members command are objects made on first use, and Find goes through m_pFind.
 */
#include "browser/frame/MyListView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "browser/dataview/MyHexEditView.h"
#include "browser/dialogs/BlockDetailDlg.h"
#include "browser/dialogs/GoToDlg.h"
#include "browser/dialogs/TapeSummaryDlg.h"
#include "browser/frame/BlockListModel.h"
#include "browser/frame/ExtractFileCommand.h"
#include "browser/frame/ListFind.h"
#include "browser/frame/MembersCommand.h"
#include "browser/print/BlockPrinting.h"
#include "browser/ui/CommandIds.h"
#include "browser/ui/LocalNames.h"
#include "browser/ui/ModalDialog.h"
#include "dynamicwnd/DialogTemplate.h"
#include "platform/ErrorCodes.h"
#include "platform/Trace.h"
#include "tape/doc/OrdavisDoc.h"
#include "tape/report/BlockDetails.h"
#include "tape/report/TapeSummary.h"

// m_pModel is built from m_listing, so the listing has to be initialized first. The row height
// formula is repeated in changeEvent and the two must agree.
CMyListView::CMyListView(COrdavisDoc* doc, QWidget* parent)
    : QAbstractItemView(parent),
      m_pDoc(doc),
      m_pModel(new CBlockListModel(m_listing, this)),
      m_pHeader(new QHeaderView(Qt::Horizontal, this)),
      m_nRowHeight(fontMetrics().height() + 4),
      m_pFind(std::make_unique<CListFind>(*this, doc))
{
    // The view's model has to be set before the header's and before selectionModel() is used in
    // the connect below.
    setModel(m_pModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves the focus out of the list instead of from cell to cell.
    setTabKeyNavigation(false);

    m_pHeader->setModel(m_pModel);
    m_pHeader->setFocusPolicy(Qt::NoFocus);
    m_pHeader->setSectionsClickable(true);
    m_pHeader->setSectionsMovable(true);
    m_pHeader->setHighlightSections(false);
    m_pHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pHeader->setStretchLastSection(false);
    // The widths come from the design table, scaled to the font. They go through ResizeColumn, so
    // they do not count as sizing by the user.
    for (int c = 0; c < CBlockListing::kColumnCount; ++c)
        ResizeColumn(c, ScaledColumnWidth(c));
    // A column that changes width or place moves every cell right of it.
    connect(m_pHeader, &QHeaderView::sectionResized, this, [this](int column) {
        // Only a resize not made through ResizeColumn marks a column as sized by the user. That
        // covers dragging a handle and the fit from a double-click on one, and FitColumnsToTape
        // then leaves such a column alone on later tapes.
        if (!m_bSizingColumns && column >= 0 && column < CBlockListing::kColumnCount)
            m_userSized[column] = true;
        updateGeometries();
        viewport()->update();
    });
    connect(m_pHeader, &QHeaderView::sectionMoved, this, [this] { viewport()->update(); });
    connect(m_pHeader, &QHeaderView::sectionHandleDoubleClicked, this, &CMyListView::ResizeColumnToContents);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CMyListView::OnSelectionChanged);
    // Beep calls m_beep only when it holds a function, so an empty m_beep makes the view silent.
    m_beep = [] { QApplication::beep(); };
    updateGeometries();
}

CMyListView::~CMyListView() = default;

// The per-tape state is emptied in this order: the cached library answer, the listing, the
// published model, then ShowBlock(-1) so the data pane empties. Only then are the current row,
// chunk, copied block and Go To choice reset.
void CMyListView::OnUpdate()
{
    m_bRowsShownTraced = false;
    if (m_pMembers)
        m_pMembers->Forget();
    m_listing.Clear();
    // The empty listing is published at once, so the view never shows rows of a listing that has
    // been cleared.
    m_pModel->Publish();
    emit ShowBlock(-1);
    m_nCurRow = -1;
    m_nCurChunk = -1;
    m_pBlockBuf.reset();
    m_nBlockLen = 0;
    m_nGoToSel = 0;

    if (m_pDoc == nullptr)
        return;
    // The pass also takes down the scan's progress dialog when the tape has
    // no chunks, which gives the main window back.
    try {
        m_listing.Populate(*m_pDoc);
    } catch (const std::bad_alloc&) {
        // The rows of this tape do not fit: give back what they took and
        // leave an empty window, as a failed open does.
        m_listing.Clear();
        // The document is told of the out-of-memory error; the empty listing is published below as
        // for any empty tape.
        m_pDoc->AbandonOpen(platform::kErrorNotEnoughMemory);
    }
    m_pModel->Publish();
    // The widths are fitted after publishing because they come from the new listing's widest
    // texts.
    FitColumnsToTape();
    // Selecting the first row sets the current row at once. The selection signal then reaches
    // OnSelectionChanged, which shows that row's block.
    if (m_listing.RowCount() > 0)
        SelectRow(0);
    m_pFind->OnTapeChanged();
    // This is emitted for an empty tape too, with -1.
    emit CurrentRowChanged(m_nCurRow);
}

// m_nCurRow and m_nCurChunk are set here as well, because OnSelectionChanged does nothing when the
// document has no chunks, and no signal comes when the same row is selected again.
void CMyListView::SelectRow(int row)
{
    const QModelIndex index = m_pModel->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index, QAbstractItemView::EnsureVisible);
    m_nCurRow = row;
    m_nCurChunk = m_listing.RowChunk(row);
}

void CMyListView::OnSelectionChanged()
{
    // With no document or no chunks, a change of selection emits nothing.
    if (m_pDoc == nullptr || m_pDoc->GetChunkCount() == 0)
        return;
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty() || selected.front().row() < 0)
        return;
    m_nCurRow = selected.front().row();
    m_nCurChunk = m_listing.RowChunk(m_nCurRow);
    emit ShowBlock(m_nCurChunk);
    emit CurrentRowChanged(m_nCurRow);
}

// The block's bytes are copied into m_pBlockBuf, owned by the view, for printing and the details
// report. The result is true only when the block decoded; on failure the raw bytes are copied
// instead, so callers test m_nBlockLen as well. A length of zero leaves the buffer null.
bool CMyListView::LoadCurrentBlock(int row)
{
    const std::int32_t chunk = m_listing.RowChunk(row);
    m_pBlockBuf.reset();
    m_nBlockLen = 0;
    if (m_pDoc == nullptr || chunk < 0)
        return false;

    const std::uint8_t* raw = nullptr;
    const std::uint8_t* data = nullptr;
    std::uint32_t rawLen = 0;
    std::uint32_t dataLen = 0;
    const bool ok = m_pDoc->GetBlockData(chunk, raw, rawLen, data, dataLen);
    const std::uint8_t* source = data;
    std::uint32_t length = dataLen;
    if (!ok) {
        m_pDoc->SetErrors();
        // The undecoded bytes are still worth searching and printing.
        source = raw;
        // A null raw pointer gives a length of zero, whatever rawLen says.
        length = raw != nullptr ? rawLen : 0;
    }
    if (source != nullptr && length > 0) {
        m_pBlockBuf = std::make_unique<std::uint8_t[]>(length);
        std::memcpy(m_pBlockBuf.get(), source, length);
        m_nBlockLen = length;
    }
    return ok;
}

bool CMyListView::IsCommandEnabled(int id) const
{
    switch (id) {
    case ID_NEXT_BLOCK:
    case ID_PREVIOUS_BLOCK:
    case ID_NEXT_FILE:
    // The block and file steps need only a loaded tape; at either end they beep.
    case ID_PREVIOUS_FILE: return m_pDoc != nullptr && m_pDoc->GetChunkCount() > 0;
    case ID_BLOCK_DETAILS: return m_nCurChunk >= 0;
    case ID_TAPE_SUMMARY: return m_pDoc != nullptr && m_pDoc->GetChunkCount() > 0;
    case ID_GOTO:
        // Go To needs at least one labeled file in the listing as well.
        return m_pDoc != nullptr && m_pDoc->GetChunkCount() > 0 && m_listing.LabeledFiles().Size() > 0;
    case ID_EDIT_FIND: return m_pDoc != nullptr && m_pDoc->GetChunkCount() > 0;
    // A file number above zero means the current row belongs to a file of the tape.
    case ID_FILE_EXTRACT: return m_pDoc != nullptr && ExtractFileOfRow(m_listing, m_nCurRow) > 0;
    case ID_FILE_MEMBERS:
        // IsLibrary is asked only after a file number was found, and it answers from its cache
        // while the row's file stays the same.
        return m_pDoc != nullptr && ExtractFileOfRow(m_listing, m_nCurRow) > 0 &&
               Members().IsLibrary(ExtractFileOfRow(m_listing, m_nCurRow));
    case ID_EDIT_FIND_NEXT:
    case ID_EDIT_FIND_PREVIOUS: return m_pDoc != nullptr && m_pDoc->GetChunkCount() > 0 && m_pFind->HasFindText();
    case ID_FILE_PAGE_SETUP: return m_pDoc != nullptr && m_pDoc->GetChunkCount() > 0;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
    case ID_FILE_PRINT_PREVIEW:
        // Printing also needs a data pane that holds bytes.
        return m_pDoc != nullptr && m_pDoc->GetChunkCount() > 0 && m_pDataView != nullptr &&
               m_pDataView->HoldsBytes();
    case ID_PRINTER_FONT: return true;
    // Unknown ids are disabled, and HandleCommand answers false for them too.
    default: return false;
    }
}

// True means the id is handled here, not that anything happened. OnGoTo, OnExtractFile and
// OnMembers check their enable rule again, and the steps beep when there is nowhere to go.
bool CMyListView::HandleCommand(int id)
{
    switch (id) {
    case ID_NEXT_BLOCK: NextBlock(); return true;
    case ID_PREVIOUS_BLOCK: PreviousBlock(); return true;
    case ID_NEXT_FILE: NextFile(); return true;
    case ID_PREVIOUS_FILE: PreviousFile(); return true;
    case ID_BLOCK_DETAILS: OnBlockDetails(); return true;
    case ID_TAPE_SUMMARY: OnTapeSummary(); return true;
    case ID_GOTO: OnGoTo(); return true;
    case ID_FILE_EXTRACT: OnExtractFile(); return true;
    case ID_FILE_MEMBERS: OnMembers(); return true;
    case ID_EDIT_FIND: m_pFind->OnFind(); return true;
    case ID_EDIT_FIND_NEXT: m_pFind->OnFindNext(); return true;
    case ID_EDIT_FIND_PREVIOUS: m_pFind->OnFindPrevious(); return true;
    case ID_FILE_PAGE_SETUP: Printing().PageSetup(this); return true;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
    case ID_FILE_PRINT_PREVIEW: OnPrint(id); return true;
    case ID_PRINTER_FONT: Printing().PrinterFont(this); return true;
    default: return false;
    }
}

// It is made on the first print command and kept for the view's life, which keeps the page and
// font settings between uses.
CBlockPrinting& CMyListView::Printing() const
{
    if (!m_pPrinting)
        m_pPrinting = std::make_unique<CBlockPrinting>();
    return *m_pPrinting;
}

void CMyListView::OnPrint(int id)
{
    // Nothing is printed, and no dialog shown, for a row with no bytes.
    if (m_pDoc == nullptr || m_nCurRow < 0 || m_pDataView == nullptr)
        return;
    // Printing stops only when the block failed to decode and no raw bytes were copied; undecoded
    // bytes are printed as they are.
    if (!LoadCurrentBlock(m_nCurRow) && m_nBlockLen == 0)
        return;
    // The job pairs the copied bytes of the current row with the data pane's display settings.
    const CBlockPrintJob job = MakePrintJob(*m_pDoc, m_listing, m_nCurRow, m_pBlockBuf.get(), m_nBlockLen,
                                            m_pDataView->Settings());
    if (id == ID_FILE_PRINT_PREVIEW)
        Printing().Preview(job, this);
    else
        Printing().Print(job, this, id == ID_FILE_PRINT_DIRECT);
}

void CMyListView::Beep()
{
    if (m_beep)
        m_beep();
}

// At the last row the selection stays put and the view beeps.
void CMyListView::NextBlock()
{
    if (m_nCurRow + 1 < m_listing.RowCount())
        SelectRow(m_nCurRow + 1);
    else
        Beep();
}

void CMyListView::PreviousBlock()
{
    if (m_nCurRow - 1 >= 0)
        SelectRow(m_nCurRow - 1);
    else
        Beep();
}

void CMyListView::NextFile()
{
    // The next tape mark row after the current one is chosen. With none, the last row is selected
    // and the view beeps.
    if (const std::int32_t mark = m_listing.NextTapeMarkRow(m_nCurRow); mark >= 0) {
        SelectRow(mark);
        return;
    }
    if (m_listing.RowCount() > 0)
        SelectRow(m_listing.RowCount() - 1);
    Beep();
}

void CMyListView::PreviousFile()
{
    // The previous tape mark row is chosen. With none, the first row is selected and the view
    // beeps.
    if (const std::int32_t mark = m_listing.PreviousTapeMarkRow(m_nCurRow); mark >= 0) {
        SelectRow(mark);
        return;
    }
    if (m_listing.RowCount() > 0)
        SelectRow(0);
    Beep();
}

void CMyListView::OnBlockDetails()
{
    if (m_nCurChunk < 0)
        return;
    // The signal goes out before the modal report opens.
    emit BlockDetailsRequested(m_nCurChunk);
    ShowBlockDetails();
}

void CMyListView::ShowBlockDetails()
{
    // The report describes the current row.
    if (m_pDoc == nullptr || m_nCurRow < 0)
        return;
    // The result is ignored: the report takes whatever bytes were copied, raw or decoded, and
    // their count.
    LoadCurrentBlock(m_nCurRow);
    const std::string text = BlockDetailsText(*m_pDoc, m_listing, m_nCurRow, static_cast<std::uint32_t>(m_nBlockLen));
    CBlockDetailDlg dialog(this);
    dialog.SetReportText(text);
    DoModal(dialog);
}

void CMyListView::OnTapeSummary()
{
    if (m_pDoc == nullptr || m_pDoc->GetChunkCount() == 0)
        return;
    CTapeSummaryDlg dialog(this);
    // The title quotes the tape's file name.
    dialog.SetTitle(DecodeLocalName(TapeSummaryTitle(*m_pDoc)));
    dialog.SetReportText(TapeSummaryText(*m_pDoc, m_listing));
    DoModal(dialog);
}

void CMyListView::OnGoTo()
{
    if (!IsCommandEnabled(ID_GOTO))
        return;
    CGoToDlg dialog(this);
    for (const std::string& id : m_listing.LabeledFiles().m_arrIds)
        dialog.m_arrEntries.append(QString::fromLatin1(id.c_str()));
    // The dialog opens at the last choice made for this tape; OnUpdate resets that choice to 0.
    dialog.m_nSelected = m_nGoToSel;
    if (DoModal(dialog) != QDialog::Accepted)
        return;
    m_nGoToSel = dialog.m_nSelected;
    GoToLabeledFile(m_nGoToSel);
}

// This jumps to the first block after the tape mark that follows the file's label chunk, and
// returns the row, or -1. For example, a label at chunk 10 with a tape mark at chunk 13 of 20
// gives chunk 14. A tape mark that is the last chunk, or no tape mark at all, leaves the label
// chunk as the target.
int CMyListView::GoToLabeledFile(int index)
{
    const CLabeledFileList& labeled = m_listing.LabeledFiles();
    if (m_pDoc == nullptr || index < 0 || static_cast<std::size_t>(index) >= labeled.Size())
        return -1;
    const std::int32_t label = labeled.m_arrChunks[static_cast<std::size_t>(index)];
    const std::int32_t count = m_pDoc->GetChunkCount();
    std::int32_t target = label;
    for (std::int32_t c = label + 1; c < count; ++c) {
        const CChunkInfo* info = m_pDoc->GetChunk(c);
        // Chunks without a header are passed over; GetChunk's result is used without a null test.
        if (info->m_pHdr != nullptr && info->m_pHdr->IsTapeMark()) {
            if (c + 1 < count)
                target = c + 1;
            break;
        }
    }
    // -1 when no row shows exactly the target chunk.
    const std::int32_t row = m_listing.RowOfChunk(target);
    if (row >= m_listing.RowCount() || m_listing.RowChunk(row) != target)
        return -1;

    // Updates are held off so that the selection and the new scroll position paint once.
    setUpdatesEnabled(false);
    SelectRow(row);
    // The row a quarter page below the top, never scrolling above the first row.
    const int top = std::max(0, row - Geometry().FullRowsInSight() / 4);
    scrollTo(m_pModel->index(top, 0), QAbstractItemView::PositionAtTop);
    setUpdatesEnabled(true);
    return row;
}

void CMyListView::contextMenuEvent(QContextMenuEvent* event)
{
    // A request from the keyboard points at no row and shows nothing.
    if (event->reason() == QContextMenuEvent::Keyboard || !indexAt(event->pos()).isValid())
        return;
    // The choice is matched by pointer; the ids set as data are not read here. Details stays
    // enabled, while Extract follows its enable rule.
    QMenu menu(this);
    QAction* details = menu.addAction(QStringLiteral("&Details..."));
    details->setData(ID_BLOCK_DETAILS);
    QAction* extract = menu.addAction(QStringLiteral("E&xtract File..."));
    extract->setData(ID_FILE_EXTRACT);
    extract->setEnabled(IsCommandEnabled(ID_FILE_EXTRACT));
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == details)
        OnBlockDetails();
    else if (chosen == extract)
        OnExtractFile();
}

void CMyListView::OnExtractFile()
{
    // A new extract command object is made for each use.
    if (IsCommandEnabled(ID_FILE_EXTRACT))
        CExtractFileCommand(*m_pDoc, m_pDoc->GetMessageSink()).Run(this, ExtractFileOfRow(m_listing, m_nCurRow));
}

CMembersCommand& CMyListView::Members() const
{
    // It is made on first use and kept, which keeps its cached library answer. Each caller here
    // reaches it only after m_pDoc was found non-null.
    if (!m_pMembers)
        m_pMembers = std::make_unique<CMembersCommand>(*m_pDoc, m_pDoc->GetMessageSink());
    return *m_pMembers;
}

void CMyListView::OnMembers()
{
    if (IsCommandEnabled(ID_FILE_MEMBERS))
        Members().Run(this, ExtractFileOfRow(m_listing, m_nCurRow));
}

void CMyListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QAbstractItemView::mouseDoubleClickEvent(event);
    // The base class handles the event first. Details open only when the click hits a row.
    if (indexAt(event->position().toPoint()).isValid())
        OnBlockDetails();
}

// Geometry. Rows are all RowHeight() high and the vertical scroll bar counts
// rows, so a row's place is arithmetic (CRowGeometry) and nothing is stored
// per row.

CRowGeometry CMyListView::Geometry() const
{
    // It is built anew on each call from the current row count, row height, viewport height and
    // top row, so it is never stale.
    return {m_pModel->rowCount(), m_nRowHeight, viewport()->height(), TopRow()};
}

int CMyListView::LastRow() const
{
    return m_pModel->rowCount() - 1;
}

int CMyListView::TopRow() const
{
    // The scroll value is a row number, not a pixel offset.
    return verticalScrollBar()->value();
}

int CMyListView::rowAt(int y) const
{
    return Geometry().RowAt(y);
}

int CMyListView::columnWidth(int column) const
{
    return m_pHeader->sectionSize(column);
}

QRect CMyListView::RowRect(int row) const
{
    // A row spans the header's whole length, shifted left by the horizontal scroll.
    return {-horizontalOffset(), Geometry().ClippedRowTop(row), m_pHeader->length(), m_nRowHeight};
}

QRect CMyListView::visualRect(const QModelIndex& index) const
{
    // An empty rectangle stands for an index of another model or of a hidden column.
    if (!index.isValid() || index.model() != m_pModel || m_pHeader->isSectionHidden(index.column()))
        return {};
    const QRect row = RowRect(index.row());
    return {m_pHeader->sectionViewportPosition(index.column()), row.top(), m_pHeader->sectionSize(index.column()),
            row.height()};
}

QModelIndex CMyListView::indexAt(const QPoint& point) const
{
    const int row = rowAt(point.y());
    // logicalIndexAt takes a viewport x, so both the horizontal scroll and moved columns are taken
    // into account.
    const int column = m_pHeader->logicalIndexAt(point.x());
    if (row < 0 || column < 0)
        return {};
    return m_pModel->index(row, column);
}

void CMyListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != m_pModel)
        return;
    CRowGeometry::EScroll where = CRowGeometry::EScroll::EnsureVisible;
    switch (hint) {
    case EnsureVisible: break;
    case PositionAtTop: where = CRowGeometry::EScroll::AtTop; break;
    case PositionAtBottom: where = CRowGeometry::EScroll::AtBottom; break;
    case PositionAtCenter: where = CRowGeometry::EScroll::AtCenter; break;
    }
    // The top row comes from CRowGeometry for the chosen placement.
    verticalScrollBar()->setValue(Geometry().TopRowFor(index.row(), where));

    // The cell's column comes into sight too, its left edge first.
    if (m_pHeader->isSectionHidden(index.column()))
        return;
    const int left = m_pHeader->sectionPosition(index.column());
    const int right = left + m_pHeader->sectionSize(index.column());
    const int width = viewport()->width();
    int offset = horizontalOffset();
    // For example, a column from 300 to 450 in a 200-wide viewport at offset 0 gives offset 250.
    // When a column is wider than the viewport, the left-edge test wins.
    if (right > offset + width)
        offset = right - width;
    if (left < offset)
        offset = left;
    horizontalScrollBar()->setValue(offset);
}

QModelIndex CMyListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers /*modifiers*/)
{
    const int last = LastRow();
    if (last < 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return m_pModel->index(0, 0);
    // 64 bits keep row + 1 from overflowing before the clamp.
    const std::int64_t row = current.row();
    std::int64_t target = row;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious: target = row - 1; break;
    case MoveDown:
    case MoveNext: target = row + 1; break;
    case MovePageUp: target = Geometry().PageUp(current.row()); break;
    case MovePageDown: target = Geometry().PageDown(current.row()); break;
    case MoveHome: target = 0; break;
    case MoveEnd: target = last; break;
    case MoveLeft:
    // Left and Right leave the row as it is; keyPressEvent takes those keys before they get here.
    case MoveRight: break;
    }
    target = std::clamp<std::int64_t>(target, 0, last);
    return m_pModel->index(static_cast<int>(target), current.column());
}

int CMyListView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int CMyListView::verticalOffset() const
{
    // The pixel offset comes from the top row and row height held in the geometry.
    return Geometry().PixelOffset();
}

bool CMyListView::isIndexHidden(const QModelIndex& /*index*/) const
{
    return false;
}

void CMyListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    // Rows from the top to the bottom of rect; nothing when an end lies
    // outside the rows or columns.
    const QRect r = rect.normalized();
    const QModelIndex first = indexAt(r.topLeft());
    const QModelIndex last = indexAt(r.bottomRight());
    if (!first.isValid() || !last.isValid())
        return;
    // The selection is always whole rows, across every column, from first to last.
    const QItemSelection rows(m_pModel->index(first.row(), 0),
                              m_pModel->index(last.row(), CBlockListing::kColumnCount - 1));
    selectionModel()->select(rows, command);
}

QRegion CMyListView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect sight = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.model() != m_pModel)
            continue;
        const QRect top = RowRect(range.top());
        const QRect bottom = RowRect(range.bottom());
        // Each range becomes one rectangle from its top row to its bottom row, clipped to the
        // viewport grown by a pixel above and below.
        region += QRect(top.topLeft(), bottom.bottomRight()).intersected(sight.adjusted(0, -1, 0, 1));
    }
    return region;
}

void CMyListView::updateGeometries()
{
    // Setting the margins resizes the viewport, which comes back here.
    if (m_bInGeometry)
        return;
    // The flag guards the re-entry described above; it is cleared before the base class call.
    m_bInGeometry = true;

    const int headerHeight = m_pHeader->isHidden()
        ? 0
        : std::max(m_pHeader->minimumHeight(), m_pHeader->sizeHint().height());
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect sight = viewport()->geometry();
    // The header sits in the top margin, just above the viewport.
    m_pHeader->setGeometry(sight.left(), sight.top() - headerHeight, sight.width(), headerHeight);

    const CRowGeometry rows = Geometry();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setSingleStep(1);
    // One step is a row and a page is the rows fully in sight. The range ends at the highest top
    // row that still fills the view.
    vertical->setPageStep(rows.FullRowsInSight());
    vertical->setRange(0, rows.MaxTopRow());

    QScrollBar* horizontal = horizontalScrollBar();
    const int width = viewport()->width();
    horizontal->setSingleStep(std::max(1, m_nRowHeight));
    horizontal->setPageStep(std::max(1, width));
    // The range lets the right end of the last column reach the viewport's right edge.
    horizontal->setRange(0, std::max(0, m_pHeader->length() - width));
    m_pHeader->setOffset(horizontal->value());

    m_bInGeometry = false;
    QAbstractItemView::updateGeometries();
}

void CMyListView::scrollContentsBy(int dx, int dy)
{
    // dy counts rows; the header follows horizontal scrolling.
    if (dx != 0)
        m_pHeader->setOffset(horizontalOffset());
    // 64 bits keep a large jump from overflowing. For example, 3 rows of 20 pixels give 60.
    const std::int64_t pixels = static_cast<std::int64_t>(dy) * m_nRowHeight;
    // Pixels are moved only when the shift is smaller than the viewport; a larger jump repaints
    // the whole viewport.
    if (dy != 0 && std::abs(pixels) < viewport()->height())
        viewport()->scroll(dx, static_cast<int>(pixels));
    else if (dy == 0 && std::abs(dx) < viewport()->width())
        viewport()->scroll(dx, 0);
    else
        viewport()->update();
}

void CMyListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Both rows are repainted because the focus rectangle spans a whole row.
    QAbstractItemView::currentChanged(current, previous);
    // The focus rectangle goes round the whole row.
    if (previous.isValid())
        viewport()->update(RowRect(previous.row()));
    if (current.isValid())
        viewport()->update(RowRect(current.row()));
}

int CMyListView::sizeHintForRow(int /*row*/) const
{
    return m_nRowHeight;
}

int CMyListView::sizeHintForColumn(int column) const
{
    // Only the rows in sight: measuring every row of a big tape would take
    // seconds, and what the user fits a column to is what they see.
    if (LastRow() < 0 || column < 0 || column >= CBlockListing::kColumnCount)
        return -1;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const CRowSpan rows = Geometry().RowsInSight();
    int hint = 0;
    for (int row = rows.first; row <= rows.last; ++row)
        hint = std::max(hint, itemDelegate()->sizeHint(option, m_pModel->index(row, column)).width());
    return hint;
}

int CMyListView::ScaledColumnWidth(int column) const
{
    // Design widths scale by the font's base letter width, rounded to nearest. For example, a
    // width of 60 with letters 8 and a design width of 6 gives (480 + 3) / 6 = 80.
    const int letters = DialogBaseUnitsOf(font()).cx;
    return (kColumnWidths[column] * letters + kDesignCharWidth / 2) / kDesignCharWidth;
}

int CMyListView::ColumnsWidth() const
{
    return m_pHeader->length();
}

void CMyListView::ResizeColumn(int column, int width)
{
    // The flag keeps the sectionResized handler from marking the column as sized by the user.
    m_bSizingColumns = true;
    m_pHeader->resizeSection(column, width);
    m_bSizingColumns = false;
}

void CMyListView::FitColumnsToTape()
{
    // This is the same margin that ShowClippedText uses to decide whether a text fits.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    for (int column = 0; column < CBlockListing::kColumnCount; ++column) {
        if (m_userSized[column])
            continue;
        int width = ScaledColumnWidth(column);
        // A column is never made narrower than its scaled design width; it widens to the widest
        // texts plus margins.
        for (const std::string& text : m_listing.WidestTexts(column))
            width = std::max(width, fontMetrics().horizontalAdvance(QString::fromStdString(text)) + 2 * margin + 1);
        ResizeColumn(column, width);
    }
}

void CMyListView::ResizeColumnToContents(int column)
{
    // It calls resizeSection directly, so a column fitted this way counts as sized by the user.
    m_pHeader->resizeSection(column, std::max(sizeHintForColumn(column), m_pHeader->sectionSizeHint(column)));
}

void CMyListView::keyPressEvent(QKeyEvent* event)
{
    // Left and right scroll the columns; the rows have nothing to move to.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        horizontalScrollBar()->triggerAction(event->key() == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub
                                                                          : QAbstractSlider::SliderSingleStepAdd);
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void CMyListView::focusInEvent(QFocusEvent* event)
{
    QAbstractItemView::focusInEvent(event);
    // Selection colours and the focus rectangle depend on the focus, so the whole viewport is
    // repainted.
    viewport()->update();
}

void CMyListView::focusOutEvent(QFocusEvent* event)
{
    QAbstractItemView::focusOutEvent(event);
    viewport()->update();
}

void CMyListView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // A new font changes the row height, and with it the scroll range and page step.
        m_nRowHeight = fontMetrics().height() + 4;
        updateGeometries();
        viewport()->update();
    }
    QAbstractItemView::changeEvent(event);
}

void CMyListView::paintEvent(QPaintEvent* event)
{
    // An empty listing paints nothing over the viewport's background.
    if (LastRow() < 0)
        return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    // Only rows that meet the exposed area are drawn.
    const CRowSpan rows = Geometry().RowsIn(area.top(), area.bottom());

    QStyleOptionViewItem base;
    initViewItemOption(&base);
    base.showDecorationSelected = true;
    // The cells draw no focus of their own: the row gets one rectangle.
    base.state &= ~QStyle::State_HasFocus;
    // Selected rows stay shown when the focus is elsewhere, in the
    // palette's inactive colours.
    if (!hasFocus())
        base.state &= ~QStyle::State_Active;
    base.palette.setCurrentColorGroup(!isEnabled() ? QPalette::Disabled
                                      : (base.state & QStyle::State_Active) ? QPalette::Active
                                                                            : QPalette::Inactive);

    const QModelIndex current = currentIndex();
    QAbstractItemDelegate* delegate = itemDelegate();
    for (int row = rows.first; row <= rows.last; ++row) {
        const QRect rowRect = RowRect(row);
        const bool selected = selectionModel()->isSelected(m_pModel->index(row, 0));
        // Columns go in visual order, and each is drawn at its viewport position, so moved and
        // scrolled columns land where the header shows them.
        for (int visual = 0; visual < m_pHeader->count(); ++visual) {
            const int column = m_pHeader->logicalIndex(visual);
            if (m_pHeader->isSectionHidden(column))
                continue;
            const int x = m_pHeader->sectionViewportPosition(column);
            const int width = m_pHeader->sectionSize(column);
            // A column outside the exposed area is skipped.
            if (x > area.right() || x + width <= area.left())
                continue;
            QStyleOptionViewItem option = base;
            option.rect = QRect(x, rowRect.top(), width, m_nRowHeight);
            if (selected)
                option.state |= QStyle::State_Selected;
            delegate->paint(&painter, option, m_pModel->index(row, column));
        }
        if (hasFocus() && current.isValid() && current.row() == row) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            // Drawn as the style draws an item's focus, whatever the last
            // focus change came from.
            focus.state = base.state | QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.palette = base.palette;
            focus.rect = rowRect;
            // The background under the focus frame matches the row, whether it is selected or not.
            focus.backgroundColor = base.palette.color(selected ? QPalette::Highlight : QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
    // This runs once per tape; OnUpdate clears the flag.
    if (!m_bRowsShownTraced) {
        // Marks how long opening a tape took, for the start-up measurements.
        m_bRowsShownTraced = true;
        platform::DebugOutput("block list shows its first rows");
    }
}

bool CMyListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        ShowClippedText(static_cast<QHelpEvent*>(event));
        // Every tooltip event is taken here, even one that shows nothing.
        return true;
    }
    return QAbstractItemView::viewportEvent(event);
}

void CMyListView::ShowClippedText(QHelpEvent* event)
{
    // A cell whose text does not fit the part of the cell in sight shows
    // the whole text as a tip over it.
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        QToolTip::hideText();
        return;
    }
    const QString text = m_pModel->data(index).toString();
    const QRect cell = visualRect(index);
    const QRect shown = cell.intersected(viewport()->rect());
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The tip is hidden only when the text and its margins fit the part in sight and the cell's
    // left edge is not scrolled off. For example, an 80-pixel text with 3-pixel margins fits a
    // cell showing 86 pixels.
    if (fontMetrics().horizontalAdvance(text) + 2 * margin <= shown.width() && shown.left() == cell.left()) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(event->globalPos(), text, viewport(), shown);
}
