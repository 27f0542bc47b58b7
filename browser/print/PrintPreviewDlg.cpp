/*
 * Shows a block's pages as sheets stacked in one tall widget, CPreviewPages, inside a scroll area.
 * Sheets are kGap apart, so PageAt and PageTop convert between a y position and a page using the
 * stride of one sheet height plus kGap. paintEvent draws through CBlockPagePainter only the pages
 * that meet the area being repainted. CPrintPreviewDlg ties the scroll position to the current
 * page and keeps that page in view across zooms. While a fit is in force, it refits whenever the
 * viewport is resized. The page box follows scrolling, and editing the box moves the view.
 */
#include "browser/print/PrintPreviewDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QWhatsThis>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "browser/print/BlockPagePainter.h"
#include "browser/ui/CommandIds.h"
#include "dynamicwnd/HelpBalloon.h"
#include "dynamicwnd/HelpTables.h"
#include "dynamicwnd/WhatsThis.h"

namespace {

// Screen pixels of a sheet's width: the zoom's bounds, and its step.
constexpr int kNarrowestSheet = 150;
// Zooming in from 900 pixels gives 1125, and zooming out gives 720. Either result is then clamped
// to the range 150 to 4000.
constexpr int kWidestSheet = 4000;
constexpr double kZoomStep = 1.25;
// The preview bar's id among the frame's controls, under which its What's
// This? text is registered.
constexpr int kPreviewBarId = 0xE802;

}  // namespace

CPreviewPages::CPreviewPages(const CBlockPagePainter& painter, const QPrinter& printer, QWidget* parent)
    : QWidget(parent), m_painter(painter)
{
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    m_paper = paper.size();
    // This is where the printable area's corner sits on the sheet, in printer pixels. DrawPage
    // draws relative to that corner.
    m_printableOffset = page.topLeft() - paper.topLeft();
    // paintEvent fills the whole repainted area itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // This starting width applies only until a fit in the dialog replaces it.
    SetSheetWidth(900);
}

void CPreviewPages::SetSheetWidth(int width)
{
    // A sheet 3300 printer pixels wide shown at 900 screen pixels gives a scale of about 0.273.
    // With paper 2550 printer pixels high, the sheet is then 695 screen pixels high.
    m_scale = m_paper.width() > 0 ? width / m_paper.width() : 1.0;
    m_sheet = QSize(width, std::max(1, static_cast<int>(m_paper.height() * m_scale)));
    // Widgets are limited to 16,777,215 pixels: beyond that many pages the
    // last sheets share the bottom (a block of 2 MiB has some thousands).
    const std::int64_t height =
        (m_sheet.height() + kGap) * std::max<std::int64_t>(1, m_painter.PageCount()) + kGap;
    // The width leaves a gap on both sides of the sheet.
    setFixedSize(m_sheet.width() + 2 * kGap, static_cast<int>(std::min<std::int64_t>(height, QWIDGETSIZE_MAX)));
    update();
}

std::int64_t CPreviewPages::PageAt(int y) const
{
    // With sheets 600 pixels high, the stride is 612, so y 1224 gives page 3. The result is
    // clamped to the existing pages, and an empty block still gives page 1.
    return std::clamp<std::int64_t>(y / (m_sheet.height() + kGap) + 1, 1, std::max<std::int64_t>(1, m_painter.PageCount()));
}

int CPreviewPages::PageTop(std::int64_t page) const
{
    // This is the inverse of PageAt: page 3 starts at 12 + 2 * 612 = 1236.
    return static_cast<int>(kGap + (page - 1) * (m_sheet.height() + kGap));
}

void CPreviewPages::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    const std::int64_t first = PageAt(event->rect().top());
    const std::int64_t last = PageAt(event->rect().bottom());
    // The PageCount bound means a block with no pages paints only the dark background.
    for (std::int64_t page = first; page <= last && page <= m_painter.PageCount(); ++page) {
        const QRect sheet(kGap, PageTop(page), m_sheet.width(), m_sheet.height());
        if (!sheet.intersects(event->rect()))
            continue;
        painter.fillRect(sheet, Qt::white);
        painter.save();
        painter.setClipRect(sheet);
        // The transforms run in this order: to the sheet's corner, down to screen scale, then to
        // the printable corner in printer pixels.
        painter.translate(sheet.topLeft());
        painter.scale(m_scale, m_scale);
        painter.translate(m_printableOffset);
        painter.setPen(Qt::black);
        m_painter.DrawPage(painter, page);
        painter.restore();
        ++m_nDrawn;
    }
}

CPrintPreviewDlg::CPrintPreviewDlg(const CBlockPagePainter& painter, const QPrinter& printer, QWidget* parent)
    : QDialog(parent), m_painter(painter)
{
    setWindowTitle(QStringLiteral("Print Preview"));
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const auto button = [bar, row](const char* text, auto slot) {
        auto* b = new QPushButton(QString::fromLatin1(text), bar);
        // Keeping every button from becoming the default means Enter, as typed in the page box,
        // presses none of them.
        b->setAutoDefault(false);
        row->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, bar, slot);
        return b;
    };
    button("&Print...", [this] { done(kPrintChosen); });
    button("&Close", [this] { reject(); });
    row->addSpacing(12);
    button("&First", [this] { GoToPage(1); });
    button("Pre&vious", [this] { GoToPage(CurrentPage() - 1); });
    m_pPageBox = new QSpinBox(bar);
    // QSpinBox holds only an int, so the range is capped, while the label beside it shows the full
    // count.
    m_pPageBox->setRange(1, static_cast<int>(std::clamp<std::int64_t>(painter.PageCount(), 1, INT32_MAX)));
    m_pPageBox->setAccessibleName(QStringLiteral("Page"));
    row->addWidget(m_pPageBox);
    m_pPageCount = new QLabel(QStringLiteral("of %1").arg(painter.PageCount()), bar);
    row->addWidget(m_pPageCount);
    button("&Next", [this] { GoToPage(CurrentPage() + 1); });
    button("&Last", [this] { GoToPage(m_painter.PageCount()); });
    row->addSpacing(12);
    button("Zoom &In", [this] { ZoomIn(); });
    button("Zoom &Out", [this] { ZoomOut(); });
    button("Fit &Width", [this] { FitWidth(); });
    button("Fit P&age", [this] { FitPage(); });
    row->addStretch();
    ApplyWhatsThis(bar, CHelpRequest{0, kPreviewBarId});

    m_pArea = new QScrollArea(this);
    m_pPages = new CPreviewPages(painter, printer, m_pArea);
    m_pArea->setWidget(m_pPages);
    m_pArea->setAlignment(Qt::AlignHCenter);
    m_pArea->verticalScrollBar()->setSingleStep(40);
    // Viewport resizes come through eventFilter, which refits the sheets.
    m_pArea->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(m_pArea);
    resize(960, 800);

    // F1 opens the topic of Print Preview, Shift+F1 explains a control.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, [] {
        RequestHelpTopic(kFrameHelpId, HelpContextId(kFrameHelpId, ID_FILE_PRINT_PREVIEW));
    });
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), this), &QShortcut::activated, this,
            [] { QWhatsThis::enterWhatsThisMode(); });
    connect(m_pPageBox, &QSpinBox::editingFinished, this, [this] { GoToPage(m_pPageBox->value()); });
    connect(m_pArea->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { UpdatePageBox(); });
    // The viewport may not yet have its final size here. The resize event that follows applies the
    // fit again.
    ApplyFit();
}

std::int64_t CPrintPreviewDlg::CurrentPage() const
{
    const QScrollBar* bar = m_pArea->verticalScrollBar();
    // The last pages cannot scroll to the top of the view: a page asked for
    // there stays the current one while the view has not moved since.
    if (m_nAskedPage > 0 && bar->value() == m_nAskedAt)
        return m_nAskedPage;
    // Scrolled to the very bottom, the current page is the one on the view's last line, so the
    // last page can become current.
    if (bar->maximum() > 0 && bar->value() == bar->maximum())
        return m_pPages->PageAt(bar->value() + m_pArea->viewport()->height() - 1);
    return m_pPages->PageAt(bar->value());
}

void CPrintPreviewDlg::GoToPage(std::int64_t page)
{
    // Out-of-range requests, such as Previous on page 1, settle on the first or last page.
    page = std::clamp<std::int64_t>(page, 1, std::max<std::int64_t>(1, m_painter.PageCount()));
    QScrollBar* bar = m_pArea->verticalScrollBar();
    // This puts the gap above the sheet at the top of the view: page 3 scrolls to 1224.
    bar->setValue(m_pPages->PageTop(page) - CPreviewPages::kGap);
    m_nAskedPage = page;
    m_nAskedAt = bar->value();
    UpdatePageBox();
}

void CPrintPreviewDlg::ZoomIn()
{
    m_fit = EFit::None;
    // Any zoom step ends a fit, so later resizes keep the chosen width.
    SetSheetWidth(static_cast<int>(m_pPages->SheetSize().width() * kZoomStep));
}

void CPrintPreviewDlg::ZoomOut()
{
    m_fit = EFit::None;
    SetSheetWidth(static_cast<int>(m_pPages->SheetSize().width() / kZoomStep));
}

void CPrintPreviewDlg::FitWidth()
{
    m_fit = EFit::Width;
    ApplyFit();
}

void CPrintPreviewDlg::FitPage()
{
    m_fit = EFit::Page;
    ApplyFit();
}

bool CPrintPreviewDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The view's size is known only once the scroll area has laid it out.
    if (watched == m_pArea->viewport() && event->type() == QEvent::Resize)
        ApplyFit();
    return QDialog::eventFilter(watched, event);
}

void CPrintPreviewDlg::ApplyFit()
{
    if (m_fit == EFit::None || m_pArea == nullptr)
        return;
    const QSize view = m_pArea->viewport()->size();
    // The vertical scroll bar is kept in the width, so that fitting does not
    // take it away and fit again.
    const int width = view.width() - 2 * CPreviewPages::kGap -
                      (m_pArea->verticalScrollBar()->isVisible() ? 0 : m_pArea->verticalScrollBar()->sizeHint().width());
    if (m_fit == EFit::Width) {
        SetSheetWidth(width);
        return;
    }
    const QSize sheet = m_pPages->SheetSize();
    // The aspect comes from the sheet as currently laid out, which keeps the paper's proportions.
    const double aspect = sheet.height() > 0 ? static_cast<double>(sheet.width()) / sheet.height() : 1.0;
    // A view 800 high leaves 776 for the sheet. Multiplied by an aspect of about 1.294, that gives
    // a width of about 1004, unless the width fit is smaller.
    SetSheetWidth(std::min(width, static_cast<int>((view.height() - 2 * CPreviewPages::kGap) * aspect)));
}

void CPrintPreviewDlg::SetSheetWidth(int width)
{
    // The current page is read before the relayout changes every sheet's position, and GoToPage
    // then returns to it.
    const std::int64_t page = CurrentPage();
    m_pPages->SetSheetWidth(std::clamp(width, kNarrowestSheet, kWidestSheet));
    // One page step scrolls exactly one sheet plus its gap.
    m_pArea->verticalScrollBar()->setPageStep(m_pPages->SheetSize().height() + CPreviewPages::kGap);
    GoToPage(page);
}

void CPrintPreviewDlg::UpdatePageBox()
{
    // The box's signals stay blocked while it follows the view, so setting its value emits
    // nothing.
    const QSignalBlocker quiet(m_pPageBox);
    m_pPageBox->setValue(static_cast<int>(std::min<std::int64_t>(CurrentPage(), INT32_MAX)));
}
