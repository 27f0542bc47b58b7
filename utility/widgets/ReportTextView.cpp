#include "utility/widgets/ReportTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

QString ToQString(const std::u16string& text)
{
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
    m_lines = CReportLineIndex(std::move(text));
    m_anchor = m_caret = CReportPos{};
    m_selecting = false;
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

QString CReportTextView::LineText(std::size_t line) const { return ToQString(m_lines.LineText(line)); }

QString CReportTextView::DisplayText() const
{
    QString text;
    for (std::size_t line = 0; line < m_lines.LineCount(); ++line) {
        if (line != 0)
            text += QLatin1Char('\n');
        text += LineText(line);
    }
    return text;
}

std::size_t CReportTextView::FirstVisibleLine() const
{
    return static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()));
}

QString CReportTextView::SelectedText() const { return ToQString(m_lines.TextBetween(m_anchor, m_caret)); }

void CReportTextView::SelectAll()
{
    m_anchor = CReportPos{};
    m_caret = m_lines.End();
    viewport()->update();
}

void CReportTextView::ClearSelection()
{
    m_anchor = m_caret;
    viewport()->update();
}

void CReportTextView::Copy() const
{
    if (HasSelection())
        QApplication::clipboard()->setText(SelectedText());
}

void CReportTextView::UpdateFont()
{
    // Columns are worked out from one character width, so the text must be
    // drawn fixed-pitch even where the font asked for is missing.
    m_drawFont = font();
    m_drawFont.setKerning(false);
    if (!QFontInfo(m_drawFont).fixedPitch()) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (m_drawFont.pointSizeF() > 0)
            fixed.setPointSizeF(m_drawFont.pointSizeF());
        fixed.setKerning(false);
        m_drawFont = fixed;
    }
    const QFontMetrics metrics(m_drawFont);
    m_metrics.lineHeight = std::max(1, metrics.height());
    m_metrics.charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
    m_ascent = metrics.ascent();
    UpdateScrollBars();
    viewport()->update();
}

void CReportTextView::UpdateScrollBars()
{
    const int lines = static_cast<int>(std::min<std::size_t>(m_lines.LineCount(), INT_MAX));
    const int page = m_metrics.FullLines(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, lines - page));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
    const long long width = static_cast<long long>(m_lines.LongestLine()) * m_metrics.charWidth + m_metrics.charWidth;
    const int hmax = static_cast<int>(std::clamp<long long>(width - viewport()->width(), 0, INT_MAX));
    horizontalScrollBar()->setRange(0, hmax);
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    horizontalScrollBar()->setSingleStep(m_metrics.charWidth);
}

void CReportTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(m_drawFont);
    const QPalette& pal = palette();
    painter.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    const int xScroll = horizontalScrollBar()->value();
    const std::size_t first = FirstVisibleLine();
    const std::size_t count = static_cast<std::size_t>(m_metrics.TouchedLines(viewport()->height()));
    const CReportPos selFrom = std::min(m_anchor, m_caret);
    const CReportPos selTo = std::max(m_anchor, m_caret);
    const int w = m_metrics.charWidth;
    for (std::size_t i = 0; i < count && first + i < m_lines.LineCount(); ++i) {
        const std::size_t line = first + i;
        const QString text = LineText(line);
        const int top = static_cast<int>(i) * m_metrics.lineHeight;
        const int baseline = top + m_ascent;
        painter.setPen(pal.color(QPalette::Text));
        painter.drawText(-xScroll, baseline, text);
        if (HasSelection() && line >= selFrom.line && line <= selTo.line) {
            const auto from = static_cast<qsizetype>(line == selFrom.line ? selFrom.column : 0);
            const qsizetype to = line == selTo.line ? static_cast<qsizetype>(selTo.column) : text.size();
            // A selected line end shows as one character's width.
            const int extra = line == selTo.line ? 0 : w;
            const int left = static_cast<int>(from) * w - xScroll;
            const int width = static_cast<int>(std::max<qsizetype>(0, to - from)) * w + extra;
            if (width > 0) {
                painter.fillRect(QRect(left, top, width, m_metrics.lineHeight), pal.color(QPalette::Highlight));
                painter.setPen(pal.color(QPalette::HighlightedText));
                painter.drawText(left, baseline, text.mid(from, to - from));
            }
        }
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
    if (event->type() == QEvent::FontChange)
        UpdateFont();
}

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

void CReportTextView::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        Copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        SelectAll();
        return;
    }
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    switch (event->key()) {
    case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Left: h->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right: h->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_Home:
        if (ctrl)
            v->setValue(v->minimum());
        h->setValue(h->minimum());
        break;
    case Qt::Key_End:
        if (ctrl)
            v->setValue(v->maximum());
        else
            h->setValue(h->maximum());
        break;
    default:
        // The text cannot be changed: every other key goes to the dialog
        // (Enter, Escape).
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

CReportPos CReportTextView::PosAt(const QPoint& point) const
{
    return m_lines.Clamp(m_metrics.PosAt(point.x(), point.y(), FirstVisibleLine(), horizontalScrollBar()->value()));
}

void CReportTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_caret = PosAt(event->position().toPoint());
    if ((event->modifiers() & Qt::ShiftModifier) == 0)
        m_anchor = m_caret;
    m_selecting = true;
    viewport()->update();
}

void CReportTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting)
        return;
    const QPoint point = event->position().toPoint();
    // Dragging past the top or bottom edge scrolls a line at a time.
    if (point.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (point.y() >= viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    m_caret = PosAt(point);
    ScrollToLine(m_caret.line);
    viewport()->update();
}

void CReportTextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_selecting = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}
