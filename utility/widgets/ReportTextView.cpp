/*
 * A read-only view over a shared CReportLineIndex that decodes, draws and hit-tests only the lines
 * the vertical scroll bar brings into sight. The scroll bars are counted in lines vertically and
 * in pixels horizontally, so FirstVisibleLine, ColumnX and CReportViewMetrics::PosAt turn between
 * pixels and CReportPos. Keys and mouse events all pass a target position to MoveCaret, which
 * clamps it, moves the anchor unless extending, scrolls the caret into view and repaints. The
 * selection is the span between m_anchor and m_caret in either order. UpdateFont must run before
 * the metrics are used, and UpdateScrollBars must run again after any text, font or size change.
 */
#include "utility/widgets/ReportTextView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "utility/widgets/BackgroundClipboard.h"

namespace {

QString ToQString(const std::u16string& text)
{
    // char16_t and QChar are both 16-bit UTF-16 units, so the decoded line is reinterpreted and
    // copied into the QString without transcoding.
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

}  // namespace

CReportTextView::CReportTextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    UpdateFont();
}

void CReportTextView::SetText(std::string text)
{
    // A clipboard build still running holds its own shared_ptr to the old index, so replacing the
    // pointer here does not free that text under it.
    m_lines = std::make_shared<const CReportLineIndex>(std::move(text));
    m_anchor = m_caret = CReportPos{};
    m_wantedColumn = 0;
    m_selecting = false;
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

QString CReportTextView::LineText(std::size_t line) const { return ToQString(m_lines->LineText(line)); }

QString CReportTextView::DisplayText() const
{
    QString text;
    // Lines are joined with "\n" rather than the report's own line ends, and the whole text is
    // decoded into one QString.
    for (std::size_t line = 0; line < m_lines->LineCount(); ++line) {
        if (line != 0)
            text += QLatin1Char('\n');
        text += LineText(line);
    }
    return text;
}

std::size_t CReportTextView::FirstVisibleLine() const
{
    // The vertical range is counted in lines, so the scroll value is the index of the top line.
    return static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()));
}

// TextBetween accepts either order, so a selection dragged upwards needs no swapping here.
QString CReportTextView::SelectedText() const { return ToQString(m_lines->TextBetween(m_anchor, m_caret)); }

void CReportTextView::SelectAll()
{
    m_anchor = CReportPos{};
    m_caret = m_lines->End();
    viewport()->update();
}

void CReportTextView::ClearSelection()
{
    m_anchor = m_caret;
    viewport()->update();
}

void CReportTextView::Copy() const
{
    if (!HasSelection())
        return;
    // UTF-8 bytes under text/plain: the clipboard hands them out as they
    // are, with no UTF-16 copy of the whole text on the way. They are built
    // in the clipboard's own buffer, so a report of hundreds of megabytes is
    // held once more, by the clipboard, and only while it holds it. The
    // builder shares the report, which outlives the view if the dialog
    // closes before a large copy is complete.
    const std::size_t size = m_lines->Utf8SizeHint(m_anchor, m_caret);
    // The lambda captures the shared_ptr and the two positions by value, so it does not depend on
    // this view or on later caret moves. The size hint lets the byte array reserve once before
    // Utf8Pieces appends every piece.
    CopyTextToClipboard(size, [lines = m_lines, from = m_anchor, to = m_caret, size] {
        QByteArray bytes;
        bytes.reserve(static_cast<qsizetype>(size));
        lines->Utf8Pieces(from, to, [&bytes](std::string_view piece) {
            bytes.append(piece.data(), static_cast<qsizetype>(piece.size()));
        });
        return bytes;
    });
}

void CReportTextView::UpdateFont()
{
    // Columns are worked out from one character width, so the text must be
    // drawn fixed-pitch even where the font asked for is missing.
    m_drawFont = font();
    m_drawFont.setKerning(false);
    // QFontInfo reports the font actually resolved, so a family that falls back to a proportional
    // face is caught here too.
    if (!QFontInfo(m_drawFont).fixedPitch()) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The fallback keeps the requested point size only when one was given; a pixel-sized font
        // reports -1 here.
        if (m_drawFont.pointSizeF() > 0)
            fixed.setPointSizeF(m_drawFont.pointSizeF());
        fixed.setKerning(false);
        m_drawFont = fixed;
    }
    // The advance as the font lays a line out, fractions included.
    const QFontMetricsF metrics(m_drawFont);
    // Line height is rounded up to whole pixels and kept at 1 or more, so line tops never fall on
    // fractional rows and divisions by it stay defined.
    m_metrics.lineHeight = std::max(1, static_cast<int>(std::ceil(metrics.height())));
    // One advance serves every column. For example, 8.4 makes column 10 start at x 84 before
    // scrolling.
    m_metrics.charWidth = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
    m_ascent = static_cast<int>(std::round(metrics.ascent()));
    UpdateScrollBars();
    viewport()->update();
}

void CReportTextView::UpdateScrollBars()
{
    // The line count is capped at INT_MAX because QScrollBar ranges are int.
    const int lines = static_cast<int>(std::min<std::size_t>(m_lines->LineCount(), INT_MAX));
    const int page = m_metrics.FullLines(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, lines - page));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
    // One extra column beyond the longest line leaves room for the caret and a selected line end.
    // With 120 bytes and width 8.4 this gives ceil(1016.4) = 1017, so an 800-pixel viewport
    // scrolls up to 217.
    const double width = static_cast<double>(m_lines->LongestLine() + 1) * m_metrics.charWidth;
    const int hmax = static_cast<int>(std::clamp<double>(std::ceil(width) - viewport()->width(), 0, INT_MAX));
    horizontalScrollBar()->setRange(0, hmax);
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    horizontalScrollBar()->setSingleStep(static_cast<int>(std::ceil(m_metrics.charWidth)));
}

double CReportTextView::ColumnX(std::size_t column) const
{
    // For column 10, width 8.4 and a scroll of 50, the x is 84 - 50 = 34.
    return static_cast<double>(column) * m_metrics.charWidth - horizontalScrollBar()->value();
}

void CReportTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(m_drawFont);
    const QPalette& pal = palette();
    painter.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    const std::size_t first = FirstVisibleLine();
    const std::size_t count = static_cast<std::size_t>(m_metrics.TouchedLines(viewport()->height()));
    const CReportPos selFrom = std::min(m_anchor, m_caret);
    const CReportPos selTo = std::max(m_anchor, m_caret);
    const double w = m_metrics.charWidth;
    // Without the focus the selection stays, in the inactive colours.
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    // TouchedLines counts a partly cut last line, and the loop stops early past the last line of a
    // short text.
    for (std::size_t i = 0; i < count && first + i < m_lines->LineCount(); ++i) {
        const std::size_t line = first + i;
        const QString text = LineText(line);
        const int top = static_cast<int>(i) * m_metrics.lineHeight;
        const int baseline = top + m_ascent;
        painter.setPen(pal.color(QPalette::Text));
        // Each line is drawn whole in the normal colour first. Selected parts are then filled and
        // redrawn over it in the highlight colours.
        painter.drawText(QPointF(ColumnX(0), baseline), text);
        if (HasSelection() && line >= selFrom.line && line <= selTo.line) {
            const auto from = static_cast<qsizetype>(line == selFrom.line ? selFrom.column : 0);
            const qsizetype to = line == selTo.line ? static_cast<qsizetype>(selTo.column) : text.size();
            // A selected line end shows as one character's width.
            const double extra = line == selTo.line ? 0 : w;
            const double left = ColumnX(static_cast<std::size_t>(from));
            const double width = static_cast<double>(std::max<qsizetype>(0, to - from)) * w + extra;
            if (width > 0) {
                painter.fillRect(QRectF(left, top, width, m_metrics.lineHeight), pal.color(group, QPalette::Highlight));
                painter.setPen(pal.color(group, QPalette::HighlightedText));
                painter.drawText(QPointF(left, baseline), text.mid(from, to - from));
            }
        }
    }
    if (hasFocus() && m_caret.line >= first && m_caret.line < first + count) {
        const int top = static_cast<int>(m_caret.line - first) * m_metrics.lineHeight;
        // The caret is a 2-pixel bar at the caret column, drawn only with focus and only when its
        // line is on screen.
        painter.fillRect(QRectF(ColumnX(m_caret.column), top, 2, m_metrics.lineHeight), pal.color(QPalette::Text));
    }
}

void CReportTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CReportTextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // A font change invalidates the line height, advance and ascent, and with them the scroll
    // ranges.
    if (event->type() == QEvent::FontChange)
        UpdateFont();
}

void CReportTextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Both the caret and the selection colours depend on focus, so gaining or losing focus needs a
    // repaint.
    viewport()->update();
}

void CReportTextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// Painting always reads the current scroll values, so a scroll only asks for a repaint instead of
// moving pixels.
void CReportTextView::scrollContentsBy(int, int) { viewport()->update(); }

void CReportTextView::ScrollToLine(std::size_t line)
{
    const std::size_t first = FirstVisibleLine();
    const auto page = static_cast<std::size_t>(m_metrics.FullLines(viewport()->height()));
    if (line < first)
        verticalScrollBar()->setValue(static_cast<int>(line));
    else if (line >= first + page)
        verticalScrollBar()->setValue(static_cast<int>(line - page + 1));
}

// The length is in decoded UTF-16 units, the same units as columns, and the line is decoded on
// every call.
std::size_t CReportTextView::LineLength(std::size_t line) const { return m_lines->LineText(line).size(); }

void CReportTextView::EnsureCaretVisible()
{
    ScrollToLine(m_caret.line);
    QScrollBar* h = horizontalScrollBar();
    const double x = static_cast<double>(m_caret.column) * m_metrics.charWidth;
    // x is the caret's content-space pixel. For width 8, column 120 and a viewport of 800 at
    // scroll 0, the 2-pixel bar passes the edge, so the scroll becomes ceil(970) - 800 = 170,
    // which keeps one character beyond the caret in view.
    if (x < h->value())
        h->setValue(static_cast<int>(std::floor(x)));
    else if (x + 2 > h->value() + viewport()->width())
        h->setValue(static_cast<int>(std::ceil(x + 2 + m_metrics.charWidth)) - viewport()->width());
}

void CReportTextView::MoveCaret(CReportPos pos, bool extend)
{
    m_caret = m_lines->Clamp(pos);
    if (!extend)
        m_anchor = m_caret;
    EnsureCaretVisible();
    viewport()->update();
}

void CReportTextView::keyPressEvent(QKeyEvent* event)
{
    // Copy and Select All are checked before the empty-text guard so they are always consumed
    // here.
    if (event == QKeySequence::Copy || (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ControlModifier)) {
        Copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        SelectAll();
        return;
    }
    // With no lines, LineCount() - 1 below would wrap around, so keys go on to the base class
    // instead.
    if (m_lines->LineCount() == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const std::size_t lastLine = m_lines->LineCount() - 1;
    const auto page = static_cast<std::size_t>(m_metrics.FullLines(viewport()->height()));
    CReportPos pos = m_caret;
    bool vertical = false;
    switch (event->key()) {
    case Qt::Key_Left:
        // At column 0 Left wraps to the end of the previous line, and at a line's end Right wraps
        // to the start of the next.
        if (pos.column > 0)
            --pos.column;
        else if (pos.line > 0)
            pos = {pos.line - 1, LineLength(pos.line - 1)};
        break;
    case Qt::Key_Right:
        if (pos.column < LineLength(pos.line))
            ++pos.column;
        else if (pos.line < lastLine)
            pos = {pos.line + 1, 0};
        break;
    case Qt::Key_Up:
        pos.line = pos.line > 0 ? pos.line - 1 : 0;
        vertical = true;
        break;
    case Qt::Key_Down:
        pos.line = std::min(pos.line + 1, lastLine);
        vertical = true;
        break;
    case Qt::Key_PageUp:
        pos.line = pos.line > page ? pos.line - page : 0;
        // Page keys scroll the view by a page as well as moving the caret, so the caret keeps its
        // row on screen where the range allows.
        verticalScrollBar()->setValue(verticalScrollBar()->value() - static_cast<int>(page));
        vertical = true;
        break;
    case Qt::Key_PageDown:
        pos.line = std::min(pos.line + page, lastLine);
        verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(page));
        vertical = true;
        break;
    case Qt::Key_Home: pos = ctrl ? CReportPos{} : CReportPos{pos.line, 0}; break;
    case Qt::Key_End: pos = ctrl ? m_lines->End() : CReportPos{pos.line, LineLength(pos.line)}; break;
    default:
        // The text cannot be changed: every other key goes to the dialog
        // (Enter, Escape).
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Vertical moves aim for the remembered column and MoveCaret clamps it to the line. With a
    // wanted column of 40, a 10-character line puts the caret at 10, and a following 50-character
    // line puts it back at 40, because only horizontal moves update m_wantedColumn.
    if (vertical)
        pos.column = m_wantedColumn;
    MoveCaret(pos, shift);
    if (!vertical)
        m_wantedColumn = m_caret.column;
    event->accept();
}

CReportPos CReportTextView::PosAt(const QPointF& point) const
{
    // y is floored so a point anywhere in a pixel row maps to that row, including negative rows
    // above the top while dragging.
    return m_lines->Clamp(m_metrics.PosAt(point.x(), static_cast<int>(std::floor(point.y())), FirstVisibleLine(),
                                         horizontalScrollBar()->value()));
}

void CReportTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    MoveCaret(PosAt(event->position()), (event->modifiers() & Qt::ShiftModifier) != 0);
    m_wantedColumn = m_caret.column;
    // This flag makes later move events extend the selection until the left button is released.
    m_selecting = true;
}

void CReportTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting)
        return;
    const QPointF point = event->position();
    // Dragging past the top or bottom edge scrolls a line at a time.
    if (point.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (point.y() >= viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // PosAt is taken after any edge scroll, so the caret follows the line that has just come into
    // view.
    MoveCaret(PosAt(point), true);
    m_wantedColumn = m_caret.column;
}

void CReportTextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_selecting = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CReportTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // The word under the mouse: letters, digits and '_' together, or a run
    // of any other non-blank characters; a blank selects nothing.
    const CReportPos at = m_lines->Clamp(m_metrics.PosAt(event->position().x(), static_cast<int>(event->position().y()),
                                                        FirstVisibleLine(), horizontalScrollBar()->value()));
    const QString text = LineText(at.line);
    // This is the character cell under the pointer, truncated, while PosAt rounds to the nearer
    // boundary. With width 8 and x 13 the cell is 1, while the caret position would be 2.
    const double column = (event->position().x() + horizontalScrollBar()->value()) / m_metrics.charWidth;
    const qsizetype hit = std::clamp<qsizetype>(static_cast<qsizetype>(std::max(0.0, column)), 0, text.size() - 1);
    if (text.isEmpty() || text.at(hit).isSpace()) {
        MoveCaret(at, false);
        return;
    }
    auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    const bool word = isWord(text.at(hit));
    // A run is either word characters or other non-blank characters. In "foo.bar", clicking 'o'
    // selects "foo" and clicking '.' selects "."; in "a::b", clicking ':' selects "::".
    auto same = [&](QChar c) { return !c.isSpace() && isWord(c) == word; };
    qsizetype from = hit;
    qsizetype to = hit + 1;
    while (from > 0 && same(text.at(from - 1)))
        --from;
    while (to < text.size() && same(text.at(to)))
        ++to;
    m_anchor = {at.line, static_cast<std::size_t>(from)};
    MoveCaret({at.line, static_cast<std::size_t>(to)}, true);
    m_wantedColumn = m_caret.column;
    // The press that came before the double-click set m_selecting; clearing it stops a later move
    // from stretching the selected word.
    m_selecting = false;
}

void CReportTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("&Copy"), this, &CReportTextView::Copy);
    copy->setEnabled(HasSelection());
    menu.addSeparator();
    QAction* all = menu.addAction(QStringLiteral("Select &All"), this, &CReportTextView::SelectAll);
    // Select All is enabled only when the end differs from {0,0}, that is, when the text has a
    // character or a second line.
    all->setEnabled(m_lines->LineCount() > 0 && m_lines->End() != CReportPos{});
    menu.exec(event->globalPos());
}
