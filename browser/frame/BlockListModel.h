#pragma once
// The block list's table model: the listing pass's compact rows, with each
// cell's text made only when the view asks for it. No per-row objects, so a
// tape of millions of blocks costs the listing's few bytes per row and the
// view paints a screenful.

#include <QAbstractTableModel>

class CBlockListing;

class CBlockListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CBlockListModel(const CBlockListing& listing, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Publishes the listing's rows as they are now. The view sees no row
    // while the listing is being rebuilt (it repaints during the pass), only
    // the rows published by the last call.
    void Publish();

private:
    const CBlockListing& m_listing;
    int m_nRows = 0;
};
