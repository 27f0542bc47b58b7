#pragma once
// CHexEdit: a read-only hex dump control with a hex area and a text area,
// a caret and a selection in either area, and copying to the clipboard. It
// keeps its own copy of the bytes and formats only the lines it paints, so a
// block of several MiB scrolls as fast as a small one.

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QSizeF>

#include <cstdint>
#include <vector>

#include "utility/widgets/HexCharMap.h"
#include "utility/widgets/HexEditFormat.h"
#include "utility/widgets/HexLayout.h"

// Colours travel in the record as 0x00BBGGRR.
[[nodiscard]] std::uint32_t ToColorRef(const QColor& color);
[[nodiscard]] QColor FromColorRef(std::uint32_t colorRef);

class CHexEdit : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit CHexEdit(QWidget* parent = nullptr);
    ~CHexEdit() override;
    CHexEdit(const CHexEdit&) = delete;
    CHexEdit& operator=(const CHexEdit&) = delete;

    // Applies exactly the members that fmt.dwMask names.
    void SetFormat(const HEXEDITFMT& fmt);
    // Reports every member; pData points at the control's own copy.
    void GetFormat(HEXEDITFMT& fmt) const;
    // Falls back to the platform's fixed-pitch font when the face is missing.
    void SetDisplayFont(const QFont& font);
    [[nodiscard]] const QFont& DisplayFont() const { return m_font; }
    // Called once after creation: the caret starts in the hex area (or the
    // text area when asked) and the selection is kept when the focus leaves.
    void SetInitialMode(std::uint8_t caretInHex, std::uint8_t keepSelection);

    // Copies the bytes shown, at most size; gives the count written.
    std::int64_t CopyDataOut(std::uint8_t* buffer, std::int64_t size) const;
    [[nodiscard]] bool IsEmpty() const { return m_data.empty(); }
    [[nodiscard]] std::int64_t DataLength() const { return static_cast<std::int64_t>(m_data.size()); }
    // Lays the lines out for the current width; with a dynamic width the
    // bytes per line follow the width, in whole groups of bytesPerGroup.
    void RefitLayout(int bytesPerGroup);

    // Selection as (anchor, caret) byte positions: start lies after end for a
    // selection made backwards.
    void GetSelRange(std::int64_t* start, std::int64_t* end) const;
    void GetSel(std::int32_t* start, std::int32_t* end) const;
    // The caret's byte position, its line, and its area (0 hex, 1 text).
    void GetCaret(std::int64_t* pos, std::int64_t* line, std::int32_t* area) const;
    // end -1 stands for the end of the data: (0, -1) selects everything.
    void SetSel(std::int32_t start, std::int32_t end, bool scroll);
    void SelectFound(std::int64_t start, std::int64_t end, std::int32_t area, std::int32_t reserved);
    void SetSelArea(std::int64_t start, std::int64_t end, std::int32_t area, bool scroll);
    void GetOrderedSel(std::int64_t* start, std::int64_t* end) const;
    [[nodiscard]] bool HasSelection() const { return m_selAnchor != m_selCaret; }
    [[nodiscard]] EHexArea CaretArea() const { return m_area; }
    // Hex area: the digits grouped as shown, lines ending in "\r\n"; text
    // area: one run of characters without line breaks.
    void CopySelection();
    [[nodiscard]] QString SelectionText() const;

    [[nodiscard]] CHexLayout Layout() const;
    [[nodiscard]] bool ShowsHex() const { return (m_style & HES_HEXAREA) == HES_HEXAREA; }
    [[nodiscard]] int TextCodePage() const { return m_charMap.CodePage(); }
    // What one line shows, as painted (offset, hex digits, text).
    [[nodiscard]] QString LineText(std::int64_t line) const;
    [[nodiscard]] std::int64_t FirstVisibleLine() const;
    [[nodiscard]] int VisibleLines() const;
    // Lines formatted by the last paint: the painted lines, never the block.
    [[nodiscard]] int LinesFormattedByLastPaint() const { return m_linesPainted; }
    // One character cell: the font's own advance, fractional where the font's
    // is, so that a run of characters drawn by the font ends where the cells do.
    [[nodiscard]] QSizeF CellSize() const { return {m_advance, static_cast<qreal>(m_cellHeight)}; }
    // Whole cells across the viewport.
    [[nodiscard]] int VisibleColumns() const;
    // The control's width that shows a whole line of bytesPerLine bytes in
    // the current font and areas, scroll bar and frame included.
    [[nodiscard]] int WidthForLine(int bytesPerLine, int bytesPerGroup) const;
    // Viewport position of the left edge and top of a character cell. Painting,
    // the caret and hit testing all go through this and ColumnAt.
    [[nodiscard]] QPointF CellOrigin(int column, std::int64_t line) const;
    // The cell column (with its fraction) under a viewport x.
    [[nodiscard]] double ColumnAt(double x) const;

signals:
    // The selection, the caret or its area changed.
    void SelectionChanged();
    // Keys the owner gives a meaning: Ctrl+C / Ctrl+Insert, Ctrl+A, Ctrl+E.
    void CopyRequested();
    void AsciiRequested();
    void EbcdicRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void UpdateMetrics();
    void UpdateScrollBars();
    void ApplyDynamicWidth();
    void MoveCaret(std::int64_t pos, bool extend);
    // Selects the bytes from `from` through `to`, both included.
    void SelectThrough(std::int64_t from, std::int64_t to);
    void EnsureCaretVisible();
    [[nodiscard]] CHexHit HitAt(const QPointF& viewportPos) const;
    [[nodiscard]] QString HexRun(std::int64_t from, std::int64_t to) const;
    void PaintLine(class QPainter& painter, std::int64_t line, int y, std::int64_t selFrom, std::int64_t selTo);

    std::vector<std::uint8_t> m_data;
    std::uint32_t m_style = HES_BASE | HES_HEXAREA | HES_DYNAMICBPL;
    int m_bytesPerLine = 16;
    int m_bytesPerGroup = 4;
    int m_asciiCP = 0;
    int m_aux = 0;
    std::int64_t m_pos2 = 0;
    CHexCharMap m_charMap;
    QColor m_crText;
    QColor m_crBack;
    QColor m_crSelText;
    QColor m_crSelBack;
    QFont m_font;
    qreal m_advance = 8;
    int m_cellHeight = 16;
    int m_ascent = 12;
    bool m_fixedPitch = true;

    std::int64_t m_selAnchor = 0;
    std::int64_t m_selCaret = 0;
    EHexArea m_area = EHexArea::Hex;
    bool m_keepSelection = true;
    bool m_dragging = false;
    std::int64_t m_dragFrom = 0;  // the byte the mouse drag began on
    int m_linesPainted = 0;
};
