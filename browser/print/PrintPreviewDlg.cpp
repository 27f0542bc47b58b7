#include "browser/print/PrintPreviewDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "browser/print/BlockPagePainter.h"

namespace {

constexpr int kSheetWidth = 900;  // screen pixels of a sheet's width

}  // namespace

CPreviewPages::CPreviewPages(const CBlockPagePainter& painter, const QPrinter& printer, QWidget* parent)
    : QWidget(parent), m_painter(painter)
{
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    m_scale = paper.width() > 0 ? kSheetWidth / paper.width() : 1.0;
    m_sheet = QSize(kSheetWidth, static_cast<int>(paper.height() * m_scale));
    m_printableOffset = page.topLeft() - paper.topLeft();
    // Widgets are limited to 16,777,215 pixels: beyond that many pages the
    // last sheets share the bottom (a block of 2 MiB has some thousands).
    const std::int64_t height = (m_sheet.height() + kGap) * std::max<std::int64_t>(1, painter.PageCount()) + kGap;
    setFixedSize(m_sheet.width() + 2 * kGap, static_cast<int>(std::min<std::int64_t>(height, QWIDGETSIZE_MAX)));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

std::int64_t CPreviewPages::PageAt(int y) const
{
    return std::clamp<std::int64_t>(y / (m_sheet.height() + kGap) + 1, 1, std::max<std::int64_t>(1, m_painter.PageCount()));
}

int CPreviewPages::PageTop(std::int64_t page) const
{
    return static_cast<int>(kGap + (page - 1) * (m_sheet.height() + kGap));
}

void CPreviewPages::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    const std::int64_t first = PageAt(event->rect().top());
    const std::int64_t last = PageAt(event->rect().bottom());
    for (std::int64_t page = first; page <= last && page <= m_painter.PageCount(); ++page) {
        const QRect sheet(kGap, PageTop(page), m_sheet.width(), m_sheet.height());
        if (!sheet.intersects(event->rect()))
            continue;
        painter.fillRect(sheet, Qt::white);
        painter.save();
        painter.setClipRect(sheet);
        painter.translate(sheet.topLeft());
        painter.scale(m_scale, m_scale);
        painter.translate(m_printableOffset);
        painter.setPen(Qt::black);
        m_painter.DrawPage(painter, page);
        painter.restore();
        ++m_nDrawn;
    }
}

CPrintPreviewDlg::CPrintPreviewDlg(const CBlockPagePainter& painter, QPrinter& printer, QWidget* parent)
    : QDialog(parent), m_painter(painter), m_printer(printer)
{
    setWindowTitle(QStringLiteral("Print Preview"));
    auto* print = new QPushButton(QStringLiteral("&Print..."), this);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    m_pPageLabel = new QLabel(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(print);
    bar->addWidget(close);
    bar->addStretch();
    bar->addWidget(m_pPageLabel);

    m_pArea = new QScrollArea(this);
    m_pPages = new CPreviewPages(painter, printer, m_pArea);
    m_pArea->setWidget(m_pPages);
    m_pArea->setAlignment(Qt::AlignHCenter);
    m_pArea->verticalScrollBar()->setSingleStep(40);
    m_pArea->verticalScrollBar()->setPageStep(m_pPages->SheetSize().height() + CPreviewPages::kGap);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_pArea);
    resize(m_pPages->width() + 60, 800);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(print, &QPushButton::clicked, this, [this] {
        m_painter.Print(m_printer);
        accept();
    });
    connect(m_pArea->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { UpdatePageLabel(); });
    UpdatePageLabel();
}

void CPrintPreviewDlg::UpdatePageLabel()
{
    m_pPageLabel->setText(QStringLiteral("Page %1 of %2")
                              .arg(m_pPages->PageAt(m_pArea->verticalScrollBar()->value()))
                              .arg(m_painter.PageCount()));
}
