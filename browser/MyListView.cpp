/*
 * Shows the document's blocks and tapemarks as a table of fixed-height rows whose model reads the
 * view's own CBlockListing. OnUpdate rebuilds that listing from the document and selects the first
 * row. Every later selection change, from SelectRow or the mouse, reaches OnSelectionChanged,
 * which keeps m_nCurRow and m_nCurChunk in step and signals the data pane. Commands arrive through
 * HandleCommand, and IsCommandEnabled says when each applies; the reports and Go To run as modal
 * dialogs. While it lives, the view is the document's registered list view.
 */
#include "browser/MyListView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cstring>

#include "browser/BlockDetailDlg.h"
#include "browser/BlockListModel.h"
#include "browser/CommandIds.h"
#include "browser/GoToDlg.h"
#include "browser/ModalDialog.h"
#include "browser/TapeSummaryDlg.h"
#include "tape/BlockDetails.h"
#include "tape/OrdavisDoc.h"
#include "tape/TapeSummary.h"

// m_listing is declared before m_pModel, so the listing already exists when the model is built
// over it.
CMyListView::CMyListView(COrdavisDoc* doc, QWidget* parent)
    : QTableView(parent), m_pDoc(doc), m_pModel(new CBlockListModel(m_listing, this))
{
    setModel(m_pModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // Fixed row heights: the view then never measures rows, whatever their number.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 4);

    QHeaderView* columns = horizontalHeader();
    columns->setSectionsMovable(true);
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setStretchLastSection(false);
    for (int c = 0; c < CBlockListing::kColumnCount; ++c)
        setColumnWidth(c, kColumnWidths[c]);

    // Each selection change, including the one SelectRow makes, reaches OnSelectionChanged, which
    // emits ShowBlock for the data pane.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CMyListView::OnSelectionChanged);
    m_beep = [] { QApplication::beep(); };
    if (m_pDoc != nullptr)
        m_pDoc->m_pListView = this;
}

CMyListView::~CMyListView()
{
    // Only clears the document's pointer if no other view has replaced this one since.
    if (m_pDoc != nullptr && m_pDoc->m_pListView == this)
        m_pDoc->m_pListView = nullptr;
}

void CMyListView::OnUpdate()
{
    m_listing.Clear();
    // The empty listing is published before Populate runs, so the model never shows rows of the
    // previous tape during the pass.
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
    m_listing.Populate(*m_pDoc);
    m_pModel->Publish();
    if (m_listing.RowCount() > 0)
        SelectRow(0);
    // Emitted even when the tape has no rows, with -1.
    emit CurrentRowChanged(m_nCurRow);
}

void CMyListView::SelectRow(int row)
{
    const QModelIndex index = m_pModel->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index, QAbstractItemView::EnsureVisible);
    m_nCurRow = row;
    // m_nCurRow is set here as well as by the selection handler, because that handler returns
    // early on a tape with no chunks.
    m_nCurChunk = m_listing.RowChunk(row);
}

void CMyListView::OnSelectionChanged()
{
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

// The buffer is emptied first, so a row without a chunk or an unreadable block leaves a length of
// 0.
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
        // A failed read with no raw bytes leaves the buffer empty.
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
    case ID_PREVIOUS_FILE: return m_pDoc != nullptr && m_pDoc->GetChunkCount() > 0;
    // Needs only a current chunk, which OnUpdate resets to -1 and which a selection sets.
    case ID_BLOCK_DETAILS: return m_nCurChunk >= 0;
    case ID_TAPE_SUMMARY: return m_pDoc != nullptr && m_pDoc->GetChunkCount() > 0;
    case ID_GOTO:
        return m_pDoc != nullptr && m_pDoc->GetChunkCount() > 0 && m_listing.LabeledFiles().Size() > 0;
    default: return false;
    }
}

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
    default: return false;
    }
}

void CMyListView::Beep()
{
    if (m_beep)
        m_beep();
}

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
    const int rows = m_listing.RowCount();
    // Searches from the row after the current one. With a tapemark at row 4 of ten rows, current
    // row 2 goes to 4; current row 5 finds none, so row 9 is selected and the beep sounds.
    for (int row = m_nCurRow + 1; row < rows; ++row) {
        if (m_listing.IsTapeMarkRow(row)) {
            SelectRow(row);
            return;
        }
    }
    if (rows > 0)
        SelectRow(rows - 1);
    Beep();
}

void CMyListView::PreviousFile()
{
    // Mirrors NextFile backwards: with no tapemark above the current row, row 0 is selected and
    // the beep sounds.
    for (int row = m_nCurRow - 1; row >= 0; --row) {
        if (m_listing.IsTapeMarkRow(row)) {
            SelectRow(row);
            return;
        }
    }
    if (m_listing.RowCount() > 0)
        SelectRow(0);
    Beep();
}

void CMyListView::OnBlockDetails()
{
    if (m_nCurChunk < 0)
        return;
    emit BlockDetailsRequested(m_nCurChunk);
    ShowBlockDetails(m_nCurChunk);
}

void CMyListView::ShowBlockDetails(int /*chunk*/)
{
    // The report describes the current row, whose chunk the callers pass.
    if (m_pDoc == nullptr || m_nCurRow < 0)
        return;
    // Loading fills m_nBlockLen, the length the report gives for the block.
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
    dialog.SetTitle(QString::fromStdString(TapeSummaryTitle(*m_pDoc)));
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
    // The dialog opens on the previous choice; OnUpdate resets it to 0 for each tape.
    dialog.m_nSelected = m_nGoToSel;
    if (DoModal(dialog) != QDialog::Accepted)
        return;
    m_nGoToSel = dialog.m_nSelected;
    GoToLabeledFile(m_nGoToSel);
}

int CMyListView::GoToLabeledFile(int index)
{
    const CLabeledFileList& labeled = m_listing.LabeledFiles();
    if (m_pDoc == nullptr || index < 0 || static_cast<std::size_t>(index) >= labeled.Size())
        return -1;
    const std::int32_t label = labeled.m_arrChunks[static_cast<std::size_t>(index)];
    const std::int32_t count = m_pDoc->GetChunkCount();
    std::int32_t target = label;
    // Example: a HDR1 in chunk 10 and a tapemark in chunk 12 of 20 give target 13. A tapemark in
    // chunk 19, the last, leaves the target at 10.
    for (std::int32_t c = label + 1; c < count; ++c) {
        const CChunkInfo* info = m_pDoc->GetChunk(c);
        // Chunks without a header record are skipped as never being tapemarks.
        if (info->m_pHdr != nullptr && info->m_pHdr->IsTapeMark()) {
            if (c + 1 < count)
                target = c + 1;
            break;
        }
    }
    const std::int32_t row = m_listing.RowOfChunk(target);
    // RowOfChunk may give a row past the end or a row of another chunk; either means the target
    // has no row of its own.
    if (row >= m_listing.RowCount() || m_listing.RowChunk(row) != target)
        return -1;

    // Painting stays off across SelectRow's own scroll and the repositioning below, and is back on
    // before returning.
    setUpdatesEnabled(false);
    SelectRow(row);
    // The row a quarter page below the top, never scrolling above the first row.
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    // Example: a 400-pixel viewport with 20-pixel rows holds 20 rows, so row 50 puts row 45 at the
    // top, and row 3 puts row 0 there.
    const int perPage = viewport()->height() / rowHeight;
    const int top = std::max(0, row - perPage / 4);
    scrollTo(m_pModel->index(top, 0), QAbstractItemView::PositionAtTop);
    setUpdatesEnabled(true);
    return row;
}

void CMyListView::contextMenuEvent(QContextMenuEvent* event)
{
    // A request from the keyboard points at no row and shows nothing.
    if (event->reason() == QContextMenuEvent::Keyboard || !indexAt(event->pos()).isValid())
        return;
    QMenu menu(this);
    QAction* details = menu.addAction(QStringLiteral("&Details..."));
    details->setData(ID_BLOCK_DETAILS);
    // exec gives back the chosen action, or null when the menu is dismissed.
    if (menu.exec(event->globalPos()) == details)
        OnBlockDetails();
}

void CMyListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // A double-click outside any row does nothing beyond the base handling.
    if (indexAt(event->position().toPoint()).isValid())
        OnBlockDetails();
}
