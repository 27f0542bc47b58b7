/*
 * A read-only hex and text viewer on a scroll area. It keeps its own copy of the bytes, a
 * selection as an anchor and a caret byte position, and which area (hex or text) the caret is in;
 * SetFormat fills these from a masked record. Every position, column and line is worked out
 * through the layout from Layout(), built fresh from the current data length and widths, so
 * changing the widths means refitting and resetting the scroll bars. Scroll bars count lines
 * vertically and character cells horizontally, and painting draws only the exposed rows. Key and
 * mouse input moves the caret, and each selection change emits SelectionChanged.
 */
#include "utility/widgets/HexEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <cstring>

// Packs red into the low byte, green into the next and blue into the third: red 0x12, green 0x34
// and blue 0x56 give 0x563412, with the top byte zero.
std::uint32_t ToColorRef(const QColor& color)
{
    return static_cast<std::uint32_t>(color.red()) | (static_cast<std::uint32_t>(color.green()) << 8) |
           (static_cast<std::uint32_t>(color.blue()) << 16);
}

QColor FromColorRef(std::uint32_t colorRef)
{
    // The top byte is ignored.
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(QString& out, std::uint8_t byte)
{
    out += QLatin1Char(kHexDigits[byte >> 4]);
    out += QLatin1Char(kHexDigits[byte & 0x0F]);
}

// The offset in uppercase hex, zero-padded to kOffsetDigits; arg writes lowercase, hence toUpper.
QString OffsetText(std::int64_t offset)
{
    return QStringLiteral("%1").arg(static_cast<qulonglong>(offset), CHexLayout::kOffsetDigits, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

CHexEdit::CHexEdit(QWidget* parent) : QAbstractScrollArea(parent)
{
    // The colours start from the palette, so an unformatted control follows the system theme until
    // SetFormat sets HEF_COLORS.
    const QPalette pal = palette();
    m_crText = pal.color(QPalette::Text);
    m_crBack = pal.color(QPalette::Base);
    m_crSelText = pal.color(QPalette::HighlightedText);
    m_crSelBack = pal.color(QPalette::Highlight);
    m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    // No automatic fill: paintEvent paints the exposed rectangle itself with the background
    // colour.
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The cell size must be known before any geometry call, since VisibleLines and ColumnAt divide
    // by it.
    UpdateMetrics();
}

CHexEdit::~CHexEdit() = default;

// ---- format record -------------------------------------------------------

void CHexEdit::SetFormat(const HEXEDITFMT& fmt)
{
    // Only fields whose mask bit is set are applied; HEF_DATA is handled before HEF_POS so that a
    // new position is clamped against the new length.
    const std::uint32_t mask = fmt.dwMask;
    if (mask & HEF_STYLE)
        m_style = fmt.dwStyle;
    if (mask & HEF_COLORS) {
        m_crText = FromColorRef(fmt.crText);
        m_crBack = FromColorRef(fmt.crBack);
        m_crSelText = FromColorRef(fmt.crSelText);
        m_crSelBack = FromColorRef(fmt.crSelBack);
    }
    // & binds tighter than &&, so this reads as "font bit set and a font given"; a null font
    // pointer leaves the font unchanged.
    if (mask & HEF_FONT && fmt.pLogFont)
        SetDisplayFont(*fmt.pLogFont);
    if (mask & HEF_ASCIICP)
        m_asciiCP = fmt.nAsciiCP;
    if (mask & HEF_TEXTCP)
        m_charMap = CHexCharMap(fmt.nTextCP);
    if (mask & HEF_AUX)
        m_aux = fmt.nAux;
    // A group or line width of zero becomes 1, keeping the layout's divisions defined.
    if (mask & HEF_BYTESPERGROUP)
        m_bytesPerGroup = std::max<int>(1, fmt.nBytesPerGroup);
    if (mask & HEF_BYTESPERLINE)
        m_bytesPerLine = std::max<int>(1, fmt.nBytesPerLine);
    if (mask & HEF_DATA) {
        // A null pointer or negative length gives empty data; new data resets the selection to 0
        // and both scroll bars to the start.
        const std::int64_t len = fmt.pData ? std::max<std::int64_t>(0, fmt.nDataLen) : 0;
        m_data.assign(fmt.pData, fmt.pData + len);
        m_selAnchor = m_selCaret = 0;
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
    }
    if (mask & HEF_POS) {
        const std::int64_t len = DataLength();
        // A negative nPos1 becomes 0 and one past the end becomes the length; the selection
        // collapses there.
        m_selAnchor = m_selCaret = std::clamp<std::int64_t>(fmt.nPos1 < 0 ? 0 : fmt.nPos1, 0, len);
        m_pos2 = fmt.nPos2;
    }
    // Without a hex column the caret can only be in the text area.
    if (!ShowsHex())
        m_area = EHexArea::Text;
    // The refit comes before the scroll bars, whose ranges depend on the bytes per line.
    ApplyDynamicWidth();
    UpdateScrollBars();
    viewport()->update();
    emit SelectionChanged();
}

void CHexEdit::GetFormat(HEXEDITFMT& fmt) const
{
    // pData and pLogFont point into this control's own members and stay valid only while it lives
    // and the data is not replaced; nPos1 and nPos2 are anchor and caret, not ordered.
    fmt.cbSize = sizeof(HEXEDITFMT);
    fmt.dwStyle = m_style;
    fmt.pData = m_data.empty() ? nullptr : m_data.data();
    fmt.nDataLen = DataLength();
    fmt.nPos1 = m_selAnchor;
    fmt.nPos2 = m_selCaret;
    // Clamped so the widths fit the record's byte-sized fields.
    fmt.nBytesPerLine = static_cast<std::uint8_t>(std::clamp(m_bytesPerLine, 1, CHexLayout::kMaxBytesPerLine));
    fmt.nBytesPerGroup = static_cast<std::uint8_t>(std::clamp(m_bytesPerGroup, 1, CHexLayout::kMaxBytesPerLine));
    fmt.crText = ToColorRef(m_crText);
    fmt.crBack = ToColorRef(m_crBack);
    fmt.crSelText = ToColorRef(m_crSelText);
    fmt.crSelBack = ToColorRef(m_crSelBack);
    fmt.pLogFont = &m_font;
    fmt.nAsciiCP = m_asciiCP;
    fmt.nTextCP = m_charMap.CodePage();
    fmt.nAux = m_aux;
}

void CHexEdit::SetDisplayFont(const QFont& font)
{
    QFont chosen = font;
    // An unknown family falls back to the system fixed font, keeping the requested point size if
    // one was given; a font sized in pixels reports no point size and so keeps the fallback's
    // size.
    if (!QFontDatabase::hasFamily(font.family())) {
        chosen = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (font.pointSizeF() > 0)
            chosen.setPointSizeF(font.pointSizeF());
    }
    // The typewriter hint and no kerning keep character advances uniform, which the cell grid
    // assumes.
    chosen.setStyleHint(QFont::TypeWriter);
    chosen.setKerning(false);
    m_font = chosen;
    UpdateMetrics();
    ApplyDynamicWidth();
    UpdateScrollBars();
    viewport()->update();
}

void CHexEdit::SetInitialMode(std::uint8_t caretInHex, std::uint8_t keepSelection)
{
    // The hex area is taken only when hex is shown; nothing is repainted or signalled here.
    m_area = caretInHex && ShowsHex() ? EHexArea::Hex : EHexArea::Text;
    m_keepSelection = keepSelection != 0;
}

std::int64_t CHexEdit::CopyDataOut(std::uint8_t* buffer, std::int64_t size) const
{
    // Copies at most size bytes from the start of the data and returns how many; no buffer or a
    // size of zero or less copies nothing.
    if (!buffer || size <= 0)
        return 0;
    const std::int64_t count = std::min(size, DataLength());
    if (count > 0)
        std::memcpy(buffer, m_data.data(), static_cast<std::size_t>(count));
    return count;
}

void CHexEdit::RefitLayout(int bytesPerGroup)
{
    // A group size of zero or less keeps the current one, but the line is still refitted and
    // repainted.
    if (bytesPerGroup > 0)
        m_bytesPerGroup = bytesPerGroup;
    ApplyDynamicWidth();
    UpdateScrollBars();
    viewport()->update();
}

CHexLayout CHexEdit::Layout() const
{
    return CHexLayout(DataLength(), m_bytesPerLine, m_bytesPerGroup, ShowsHex());
}

void CHexEdit::UpdateMetrics()
{
    // The advance as the font lays text out, not rounded to whole pixels: a
    // face 7.8 px wide drawn in 8 px cells drifts a byte every 40 characters.
    const QFontMetricsF fm(m_font);
    // m_fixedPitch holds only when the font reports fixed pitch and 'W', 'i' and '0' advance
    // exactly alike; PaintLine relies on it to draw runs whole.
    const qreal wide = fm.horizontalAdvance(QLatin1Char('W'));
    m_fixedPitch = QFontInfo(m_font).fixedPitch() && fm.horizontalAdvance(QLatin1Char('i')) == wide &&
                   fm.horizontalAdvance(QLatin1Char('0')) == wide;
    // At least one pixel, so column arithmetic never divides by zero; the height is rounded up to
    // whole pixels.
    m_advance = std::max<qreal>(1, wide);
    m_cellHeight = std::max(1, static_cast<int>(std::ceil(fm.height())));
    m_ascent = fm.ascent();
}

void CHexEdit::ApplyDynamicWidth()
{
    // Fitting happens only with the hex column shown and HES_DYNAMICBPL set; otherwise the width
    // set through SetFormat stays.
    if (!ShowsHex() || !(m_style & HES_DYNAMICBPL))
        return;
    // One cell kept free for the caret after the last character.
    m_bytesPerLine = CHexLayout::FitBytesPerLine(VisibleColumns() - 1, m_bytesPerGroup);
}

void CHexEdit::UpdateScrollBars()
{
    const CHexLayout layout = Layout();
    const int visible = VisibleLines();
    const std::int64_t lines = layout.LineCount();
    // 255 bytes a line and 32-bit lengths keep the line count within int.
    verticalScrollBar()->setRange(0, static_cast<int>(std::max<std::int64_t>(0, lines - visible)));
    verticalScrollBar()->setPageStep(std::max(1, visible));
    verticalScrollBar()->setSingleStep(1);
    const int columns = VisibleColumns();
    // An empty control has no line to scroll along.
    const int needed = m_data.empty() ? 0 : layout.TotalColumns() + 1;
    horizontalScrollBar()->setRange(0, std::max(0, needed - columns));
    horizontalScrollBar()->setPageStep(std::max(1, columns));
    horizontalScrollBar()->setSingleStep(1);
}

std::int64_t CHexEdit::FirstVisibleLine() const
{
    return verticalScrollBar()->value();
}

int CHexEdit::VisibleLines() const
{
    // At least one line, even when the viewport is shorter than a cell.
    return std::max(1, viewport()->height() / m_cellHeight);
}

int CHexEdit::WidthForLine(int bytesPerLine, int bytesPerGroup) const
{
    // The layout of a single byte gives the full line's column count; the result adds the vertical
    // scroll bar and the frame on both sides, giving the widget width one line of these widths
    // needs.
    const CHexLayout line(1, bytesPerLine, bytesPerGroup, ShowsHex());
    const int cells = static_cast<int>(std::ceil(line.TotalColumns() * m_advance));
    return cells + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2 * frameWidth();
}

int CHexEdit::VisibleColumns() const
{
    // Only whole cells count; a partial cell at the right edge is not a visible column.
    return static_cast<int>(std::floor(viewport()->width() / m_advance));
}

QPointF CHexEdit::CellOrigin(int column, std::int64_t line) const
{
    // Viewport coordinates: a column left of the scroll position or a line above the first visible
    // one gives a negative coordinate.
    return {(column - horizontalScrollBar()->value()) * m_advance,
            static_cast<qreal>((line - FirstVisibleLine()) * m_cellHeight)};
}

double CHexEdit::ColumnAt(double x) const
{
    // The inverse of CellOrigin's x, kept fractional so a hit test can tell which half of a cell
    // was clicked.
    return x / m_advance + horizontalScrollBar()->value();
}

// ---- selection -------------------------------------------------------------

void CHexEdit::GetSelRange(std::int64_t* start, std::int64_t* end) const
{
    // Anchor and caret as they stand, not ordered; a null pointer skips that output.
    if (start)
        *start = m_selAnchor;
    if (end)
        *end = m_selCaret;
}

void CHexEdit::GetSel(std::int32_t* start, std::int32_t* end) const
{
    // Narrowed to 32 bits; positions past that range do not survive.
    if (start)
        *start = static_cast<std::int32_t>(m_selAnchor);
    if (end)
        *end = static_cast<std::int32_t>(m_selCaret);
}

void CHexEdit::GetCaret(std::int64_t* pos, std::int64_t* line, std::int32_t* area) const
{
    if (pos)
        *pos = m_selCaret;
    // The caret's line comes from the layout; the area is given as its enum value.
    if (line)
        *line = Layout().CellOfPos(m_selCaret).line;
    if (area)
        *area = static_cast<std::int32_t>(m_area);
}

void CHexEdit::GetOrderedSel(std::int64_t* start, std::int64_t* end) const
{
    // Unlike GetSelRange, start is never greater than end.
    if (start)
        *start = std::min(m_selAnchor, m_selCaret);
    if (end)
        *end = std::max(m_selAnchor, m_selCaret);
}

void CHexEdit::SetSel(std::int32_t start, std::int32_t end, bool scroll)
{
    // Keeps the current area.
    SetSelArea(start, end, static_cast<std::int32_t>(m_area), scroll);
}

void CHexEdit::SelectFound(std::int64_t start, std::int64_t end, std::int32_t area, std::int32_t)
{
    // The last argument is ignored.
    SetSelArea(start, end, area, true);
}

void CHexEdit::SetSelArea(std::int64_t start, std::int64_t end, std::int32_t area, bool scroll)
{
    const std::int64_t len = DataLength();
    // A negative end or start stands for the end of the data: both -1 on 100 bytes put an empty
    // selection at 100.
    if (end < 0)
        end = len;
    if (start < 0)
        start = len;
    m_selAnchor = std::clamp<std::int64_t>(start, 0, len);
    m_selCaret = std::clamp<std::int64_t>(end, 0, len);
    // Area 0 is hex (when shown); any other value is text.
    m_area = area == 0 && ShowsHex() ? EHexArea::Hex : EHexArea::Text;
    if (scroll)
        EnsureCaretVisible();
    viewport()->update();
    emit SelectionChanged();
}

void CHexEdit::MoveCaret(std::int64_t pos, bool extend)
{
    // Clamped, so Left at position 0 or Right at the end stays put; without extend the selection
    // collapses to the caret.
    m_selCaret = std::clamp<std::int64_t>(pos, 0, DataLength());
    if (!extend)
        m_selAnchor = m_selCaret;
    EnsureCaretVisible();
    viewport()->update();
    emit SelectionChanged();
}

void CHexEdit::EnsureCaretVisible()
{
    const CHexLayout layout = Layout();
    const CHexCell cell = layout.CellOfPos(m_selCaret);
    const std::int64_t first = FirstVisibleLine();
    const int visible = VisibleLines();
    // Vertical scrolling is the least that brings the caret's line on screen, at the top when
    // above and at the bottom when below.
    if (cell.line < first)
        verticalScrollBar()->setValue(static_cast<int>(cell.line));
    else if (cell.line >= first + visible)
        verticalScrollBar()->setValue(static_cast<int>(cell.line - visible + 1));

    const int column = m_area == EHexArea::Hex ? layout.HexColumn(cell.index) : layout.TextColumn(cell.index);
    const int columns = std::max(1, VisibleColumns());
    const int left = horizontalScrollBar()->value();
    if (column < left)
        horizontalScrollBar()->setValue(column);
    else if (column + 2 > left + columns)
        horizontalScrollBar()->setValue(column + 2 - columns);
}

QString CHexEdit::HexRun(std::int64_t from, std::int64_t to) const
{
    const CHexLayout layout = Layout();
    const int bpl = layout.BytesPerLine();
    const int group = layout.BytesPerGroup();
    QString out;
    out.reserve(static_cast<qsizetype>((to - from) * 3));
    for (std::int64_t i = from; i < to; ++i) {
        // Breaks follow the bytes' absolute positions, matching the display: with 16 a line and
        // groups of 4, bytes 14 to 17 give two pairs, CRLF, two pairs.
        if (i > from) {
            if (i % bpl == 0)
                out += QStringLiteral("\r\n");
            else if ((i % bpl) % group == 0)
                out += QLatin1Char(' ');
        }
        AppendHex(out, m_data[static_cast<std::size_t>(i)]);
    }
    return out;
}

QString CHexEdit::SelectionText() const
{
    std::int64_t from = 0;
    std::int64_t to = 0;
    GetOrderedSel(&from, &to);
    if (from == to)
        return {};
    // The hex area copies digits; the text area copies each byte's mapped character, with
    // unprintable bytes as dots.
    if (m_area == EHexArea::Hex)
        return HexRun(from, to);
    QString out;
    out.reserve(static_cast<qsizetype>(to - from));
    for (std::int64_t i = from; i < to; ++i)
        out += QChar(m_charMap[m_data[static_cast<std::size_t>(i)]]);
    return out;
}

void CHexEdit::CopySelection()
{
    if (!HasSelection())
        return;
    // Synchronous; Ctrl+C in keyPressEvent only emits CopyRequested.
    QApplication::clipboard()->setText(SelectionText());
}

// ---- painting --------------------------------------------------------------

QString CHexEdit::LineText(std::int64_t line) const
{
    const CHexLayout layout = Layout();
    if (line < 0 || line >= layout.LineCount())
        return {};
    const std::int64_t start = layout.LineStart(line);
    const int count = layout.BytesOnLine(line);
    // The row starts as spaces the full width of a line, so a short last line keeps its padding
    // and columns line up with the mouse and caret.
    QString text(layout.TotalColumns(), QLatin1Char(' '));
    const QString offset = OffsetText(start);
    for (int i = 0; i < offset.size(); ++i)
        text[i] = offset[i];
    for (int i = 0; i < count; ++i) {
        const std::uint8_t byte = m_data[static_cast<std::size_t>(start + i)];
        if (layout.ShowsHex()) {
            const int col = layout.HexColumn(i);
            text[col] = QLatin1Char(kHexDigits[byte >> 4]);
            text[col + 1] = QLatin1Char(kHexDigits[byte & 0x0F]);
        }
        text[layout.TextColumn(i)] = QChar(m_charMap[byte]);
    }
    // An empty string, for an out-of-range line or empty data, tells PaintLine there is nothing to
    // draw.
    if (m_data.empty())
        return {};
    return text;
}

void CHexEdit::PaintLine(QPainter& painter, std::int64_t line, int y, std::int64_t selFrom, std::int64_t selTo)
{
    const CHexLayout layout = Layout();
    const QString text = LineText(line);
    if (text.isEmpty())
        return;
    const std::int64_t start = layout.LineStart(line);
    const int count = layout.BytesOnLine(line);
    // The selection clipped to this line's bytes: a selection 40 to 50 on a line starting at 32
    // with 16 bytes gives a = 8 and b = 16.
    const int a = static_cast<int>(std::clamp<std::int64_t>(selFrom - start, 0, count));
    const int b = static_cast<int>(std::clamp<std::int64_t>(selTo - start, 0, count));

    int hexA = 0, hexB = 0, txtA = 0, txtB = 0;
    if (a < b) {
        if (layout.ShowsHex()) {
            hexA = layout.HexColumn(a);
            // The hex highlight runs from the first selected pair to the end of the last one,
            // covering group spaces between them but not the one after.
            hexB = layout.HexColumn(b - 1) + 2;
        }
        txtA = layout.TextColumn(a);
        txtB = layout.TextColumn(b);
    }

    const QFontMetricsF fm(m_font);
    auto drawRun = [&](int fromCol, int toCol, bool selected) {
        if (fromCol >= toCol)
            return;
        const qreal left = CellOrigin(fromCol, line).x();
        // The selection background goes down before the text is drawn over it.
        if (selected)
            painter.fillRect(QRectF(left, y, CellOrigin(toCol, line).x() - left, m_cellHeight), m_crSelBack);
        painter.setPen(selected ? m_crSelText : m_crText);
        // A run the font lays out exactly cell by cell is drawn in one go; any
        // other (a proportional face, a character taken from a fallback face)
        // character by character at its cell, so that it stays under the
        // cell the mouse and the caret use.
        const QString run = text.mid(fromCol, toCol - fromCol);
        // Allows 0.01 px for rounding in the font's measurement.
        if (m_fixedPitch && std::abs(fm.horizontalAdvance(run) - run.size() * m_advance) < 0.01) {
            painter.drawText(QPointF(left, y + m_ascent), run);
            return;
        }
        for (int c = fromCol; c < toCol; ++c) {
            // Spaces are skipped; the background is already filled.
            if (text[c] != QLatin1Char(' '))
                painter.drawText(QPointF(CellOrigin(c, line).x(), y + m_ascent), QString(text[c]));
        }
    };
    const int end = static_cast<int>(text.size());
    if (a >= b) {
        drawRun(0, end, false);
        return;
    }
    // Runs go left to right: offset and unselected hex, selected hex, the gap up to the text,
    // selected text, the rest.
    if (layout.ShowsHex()) {
        drawRun(0, hexA, false);
        drawRun(hexA, hexB, true);
        drawRun(hexB, txtA, false);
    } else {
        drawRun(0, txtA, false);
    }
    drawRun(txtA, txtB, true);
    drawRun(txtB, end, false);
}

void CHexEdit::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // Only the exposed rectangle is filled and only rows touching it are drawn; m_linesPainted
    // counts those rows.
    painter.fillRect(event->rect(), m_crBack);
    painter.setFont(m_font);
    m_linesPainted = 0;

    const CHexLayout layout = Layout();
    std::int64_t selFrom = 0;
    std::int64_t selTo = 0;
    GetOrderedSel(&selFrom, &selTo);

    const std::int64_t first = FirstVisibleLine();
    // Rows touched by the rectangle: cell height 16 and a rectangle from y 20 to 50 give rows 1 to
    // 3.
    const int top = event->rect().top() / m_cellHeight;
    const int bottom = event->rect().bottom() / m_cellHeight;
    if (!m_data.empty()) {
        for (int row = top; row <= bottom; ++row) {
            const std::int64_t line = first + row;
            if (line >= layout.LineCount())
                break;
            PaintLine(painter, line, row * m_cellHeight, selFrom, selTo);
            ++m_linesPainted;
        }
    }

    // The caret is a 2 px bar at the caret's cell, drawn only while focused.
    if (hasFocus()) {
        const CHexCell cell = layout.CellOfPos(m_selCaret);
        const int column = m_area == EHexArea::Hex ? layout.HexColumn(cell.index) : layout.TextColumn(cell.index);
        const QPointF origin = CellOrigin(column, cell.line);
        painter.fillRect(QRectF(origin.x(), origin.y(), 2, m_cellHeight), m_crText);
    }
}

void CHexEdit::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new width can change the bytes per line, so the fit comes before the scroll ranges.
    ApplyDynamicWidth();
    UpdateScrollBars();
}

void CHexEdit::scrollContentsBy(int, int)
{
    // Everything drawn derives from the scroll values, so the whole viewport is repainted instead
    // of moving pixels.
    viewport()->update();
}

// ---- keyboard and mouse ----------------------------------------------------

bool CHexEdit::focusNextPrevChild(bool)
{
    // Returning false keeps Tab and Shift+Tab in keyPressEvent.
    return false;  // Tab and Shift+Tab switch areas inside the control
}

void CHexEdit::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    emit SelectionChanged();
}

void CHexEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Without keepSelection, losing focus collapses the selection onto the caret.
    if (!m_keepSelection)
        m_selAnchor = m_selCaret;
    viewport()->update();
    emit SelectionChanged();
}

void CHexEdit::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const CHexLayout layout = Layout();
    const std::int64_t bpl = layout.BytesPerLine();
    // A page is one screen of bytes: 16 a line and 10 visible lines make 160.
    const std::int64_t page = bpl * VisibleLines();
    const CHexCell cell = layout.CellOfPos(m_selCaret);
    const std::int64_t lineStart = layout.LineStart(cell.line);

    switch (event->key()) {
    case Qt::Key_Tab:
        // Tab moves the caret to the text area and Shift+Tab to the hex area, keeping the
        // selection.
        SetSelArea(m_selAnchor, m_selCaret, 1, true);
        return;
    case Qt::Key_Backtab:
        SetSelArea(m_selAnchor, m_selCaret, 0, true);
        return;
    case Qt::Key_Left: MoveCaret(m_selCaret - 1, shift); return;
    case Qt::Key_Right: MoveCaret(m_selCaret + 1, shift); return;
    // Up on the first line and Down when no full line follows leave the caret where it is.
    case Qt::Key_Up: MoveCaret(m_selCaret >= bpl ? m_selCaret - bpl : m_selCaret, shift); return;
    case Qt::Key_Down: MoveCaret(m_selCaret + bpl <= DataLength() ? m_selCaret + bpl : m_selCaret, shift); return;
    case Qt::Key_PageUp:
        verticalScrollBar()->setValue(verticalScrollBar()->value() - VisibleLines());
        // The view scrolls first, then the caret moves a page but not past the first line's same
        // column: caret 100 with a 160-byte page goes to 4.
        MoveCaret(std::max<std::int64_t>(m_selCaret % bpl, m_selCaret - page), shift);
        return;
    case Qt::Key_PageDown:
        verticalScrollBar()->setValue(verticalScrollBar()->value() + VisibleLines());
        MoveCaret(m_selCaret + page <= DataLength() ? m_selCaret + page : DataLength(), shift);
        return;
    case Qt::Key_Home: MoveCaret(ctrl ? 0 : lineStart, shift); return;
    // End on a line goes just past its last byte; Ctrl+Home and Ctrl+End go to the ends of the
    // data.
    case Qt::Key_End: MoveCaret(ctrl ? DataLength() : lineStart + layout.BytesOnLine(cell.line), shift); return;
    default: break;
    }
    if (ctrl && (event->key() == Qt::Key_C || event->key() == Qt::Key_Insert)) {
        // Copying is left to whoever handles the signal; Ctrl+A and Ctrl+E likewise only signal.
        emit CopyRequested();
        return;
    }
    if (ctrl && event->key() == Qt::Key_A) {
        emit AsciiRequested();
        return;
    }
    if (ctrl && event->key() == Qt::Key_E) {
        emit EbcdicRequested();
        return;
    }
    // Keys not handled here go to the scroll area.
    QAbstractScrollArea::keyPressEvent(event);
}

CHexHit CHexEdit::HitAt(const QPointF& p) const
{
    const double column = ColumnAt(p.x());
    const std::int64_t line =
        FirstVisibleLine() + (p.y() < 0 ? -1 : static_cast<std::int64_t>(p.y() / m_cellHeight));
    return Layout().HitTest(column, std::max<std::int64_t>(line, FirstVisibleLine() - 1));
}

void CHexEdit::SelectThrough(std::int64_t from, std::int64_t to)
{
    // Both bytes are in the selection, whichever way the mouse went.
    const std::int64_t len = DataLength();
    // Both ends are included: a drag from 5 to 8 gives anchor 5 and caret 9, one from 5 to 2 gives
    // anchor 6 and caret 2.
    if (to >= from)
        m_selAnchor = from, m_selCaret = std::min(to + 1, len);
    else
        m_selAnchor = std::min(from + 1, len), m_selCaret = to;
    EnsureCaretVisible();
    viewport()->update();
    emit SelectionChanged();
}

void CHexEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const CHexHit hit = HitAt(event->position());
    // A click sets the area from where it lands; later moves in the drag keep it.
    m_area = hit.area;
    m_dragging = true;
    // Shift+click extends from the current anchor through the clicked byte.
    if (event->modifiers() & Qt::ShiftModifier) {
        m_dragFrom = m_selAnchor;
        SelectThrough(m_dragFrom, hit.pos);
        return;
    }
    m_dragFrom = hit.pos;
    MoveCaret(hit.pos, false);
}

void CHexEdit::mouseMoveEvent(QMouseEvent* event)
{
    // Without a left-button press, movement does nothing.
    if (!m_dragging)
        return;
    const CHexHit hit = HitAt(event->position());  // the area stays where the drag began
    if (hit.pos == m_dragFrom && !HasSelection())
        return;  // a shaking hand on the pressed byte selects nothing yet
    SelectThrough(m_dragFrom, hit.pos);
}

void CHexEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    // Ending the drag stops mouseMoveEvent from changing the selection.
    m_dragging = false;
    event->accept();
}
