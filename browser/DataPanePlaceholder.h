#pragma once
// Stands in the right pane until the block data view is built: it keeps the
// chunk it was asked to show and carries out no command.

#include <QLabel>

class COrdavisDoc;

class CDataPanePlaceholder final : public QLabel {
    Q_OBJECT
public:
    CDataPanePlaceholder(COrdavisDoc* /*doc*/, QWidget* parent = nullptr) : QLabel(parent)
    {
        setAlignment(Qt::AlignCenter);
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
    }

    void ShowBlock(int chunk)
    {
        m_nChunk = chunk;
        setText(chunk < 0 ? QString() : QStringLiteral("Chunk %1").arg(chunk));
        emit StateChanged();
    }
    [[nodiscard]] int ShownChunk() const { return m_nChunk; }
    [[nodiscard]] bool HandleCommand(int /*id*/) { return false; }
    [[nodiscard]] bool IsCommandEnabled(int /*id*/) const { return false; }
    [[nodiscard]] bool IsCommandChecked(int /*id*/) const { return false; }

signals:
    void StateChanged();

private:
    int m_nChunk = -1;
};
