#pragma once
// CReportTextView: a read-only multi-line edit control for a report text of
// any size. It keeps the report's bytes and a table of line starts, and
// decodes and draws only the lines in sight, so a report of hundreds of
// megabytes opens at once. Fixed-pitch font (the widget's font, or the
// platform's fixed-pitch font where that one is not), both scroll bars, a
// caret moved by the arrows, Home, End, Ctrl+Home, Ctrl+End and the page
// keys (with Shift they select; without, the selection collapses), mouse
// selection, a double-click selecting a word, Ctrl+A, Ctrl+C and a context
// menu with Copy and Select All; the clipboard gets the report's own "\r\n"
// line ends.

#include <QAbstractScrollArea>
#include <QFont>
#include <QString>

#include <memory>
#include <string>

#include "utility/widgets/ReportLineIndex.h"

class CReportTextView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit CReportTextView(QWidget* parent = nullptr);
    CReportTextView(const CReportTextView&) = delete;
    CReportTextView& operator=(const CReportTextView&) = delete;

    // Shows the text from its first line, nothing selected.
    void SetText(std::string text);

    [[nodiscard]] std::size_t LineCount() const { return m_lines->LineCount(); }
    [[nodiscard]] QString LineText(std::size_t line) const;
    // The whole text as shown: lines joined by "\n".
    [[nodiscard]] QString DisplayText() const;
    [[nodiscard]] std::size_t FirstVisibleLine() const;
    [[nodiscard]] const QFont& DrawFont() const { return m_drawFont; }

    [[nodiscard]] bool HasSelection() const { return m_anchor != m_caret; }
    [[nodiscard]] CReportPos Caret() const { return m_caret; }
    [[nodiscard]] CReportPos Anchor() const { return m_anchor; }
    // The selected text with the report's line ends.
    [[nodiscard]] QString SelectedText() const;
    void SelectAll();
    void ClearSelection();
    // Puts the selected text on the clipboard; nothing selected, nothing done.
    void Copy() const;

    [[nodiscard]] const CReportViewMetrics& Metrics() const { return m_metrics; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateFont();
    void UpdateScrollBars();
    [[nodiscard]] CReportPos PosAt(const QPointF& point) const;
    void ScrollToLine(std::size_t line);
    // Moves the caret; extend keeps the anchor (Shift), else the selection
    // collapses at the caret. The caret is scrolled into sight.
    void MoveCaret(CReportPos pos, bool extend);
    void EnsureCaretVisible();
    [[nodiscard]] std::size_t LineLength(std::size_t line) const;
    [[nodiscard]] double ColumnX(std::size_t column) const;

    // Shared with a copy being built on a worker thread.
    std::shared_ptr<const CReportLineIndex> m_lines = std::make_shared<const CReportLineIndex>();
    QFont m_drawFont;
    CReportViewMetrics m_metrics;
    int m_ascent = 0;
    // The column Up, Down and the page keys aim for across shorter lines.
    std::size_t m_wantedColumn = 0;
    CReportPos m_anchor;
    CReportPos m_caret;
    bool m_selecting = false;
};
