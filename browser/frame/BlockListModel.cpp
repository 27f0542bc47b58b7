/*
 * Presents a CBlockListing as a flat table whose cells are formatted on demand from the listing.
 * The row count is a snapshot taken in Publish, so the view only sees rows published by the last
 * call, even while the listing grows.
 */
#include "browser/frame/BlockListModel.h"

#include <QString>

#include "tape/report/BlockListing.h"

CBlockListModel::CBlockListModel(const CBlockListing& listing, QObject* parent)
    : QAbstractTableModel(parent), m_listing(listing)
{
}

int CBlockListModel::rowCount(const QModelIndex& parent) const
{
    // Flat table: items have no children, so a valid parent gets no rows.
    return parent.isValid() ? 0 : m_nRows;
}

int CBlockListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : CBlockListing::kColumnCount;
}

QVariant CBlockListModel::data(const QModelIndex& index, int role) const
{
    // Rows beyond the published count give nothing, even if the listing already holds them.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_nRows)
        return {};
    return QString::fromStdString(m_listing.ColumnText(index.row(), index.column()));
}

QVariant CBlockListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case CBlockListing::colFile: return QStringLiteral("File");
    case CBlockListing::colBlock: return QStringLiteral("Block");
    case CBlockListing::colBytes: return QStringLiteral("Bytes");
    default: return {};
    }
}

void CBlockListModel::Publish()
{
    beginResetModel();
    // The count is taken inside the reset, so attached views query everything afresh from the new
    // count.
    m_nRows = m_listing.RowCount();
    endResetModel();
}
