// Print Preview's own controls: page navigation and the box that shows the
// page, zoom in its bounds, and the two fits following the view's size.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

#include <cstdint>
#include <vector>

#include "browser/print/BlockPagePainter.h"
#include "browser/print/PrintPreviewDlg.h"
#include "tape/report/BlockPrintText.h"

namespace {

class PrintPreviewTest : public ::testing::Test {
protected:
    PrintPreviewTest() : printer(QPrinter::HighResolution)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageOrientation(QPageLayout::Landscape);
        job.pathName = "/tapes/t.aws";
        job.infoLine = "File: 1   Block: 1";
        job.bytes.assign(64 * 1024, 0xC1);  // some dozens of pages
    }

    QPrinter printer;
    CBlockPrintJob job;
};

TEST_F(PrintPreviewTest, NavigationZoomAndFits)
{
    const CBlockPagePainter painter(job, printer, PrinterFont(QStringLiteral("Courier New"), 10), CMargins{});
    ASSERT_GT(painter.PageCount(), 5);
    CPrintPreviewDlg preview(painter, printer, nullptr);
    preview.show();
    QApplication::processEvents();
    auto* pageBox = preview.findChild<QSpinBox*>();
    ASSERT_NE(pageBox, nullptr);

    // Opened fitting the width of the view.
    const int viewWidth = preview.Area()->viewport()->width();
    EXPECT_LE(preview.Pages()->width(), viewWidth);
    EXPECT_GE(preview.Pages()->width(), viewWidth - 2 * CPreviewPages::kGap - 40);

    preview.GoToPage(3);
    EXPECT_EQ(preview.CurrentPage(), 3);
    EXPECT_EQ(pageBox->value(), 3);
    preview.GoToPage(painter.PageCount() + 10);  // past the end: the last page
    EXPECT_EQ(pageBox->value(), painter.PageCount());
    preview.GoToPage(painter.PageCount() - 1);  // one the view cannot scroll to the top
    EXPECT_EQ(pageBox->value(), painter.PageCount() - 1);
    pageBox->setValue(2);
    emit pageBox->editingFinished();
    EXPECT_EQ(preview.CurrentPage(), 2);

    // Zoom keeps the page in view and stays in its bounds.
    const int before = preview.Pages()->SheetSize().width();
    preview.ZoomIn();
    EXPECT_GT(preview.Pages()->SheetSize().width(), before);
    EXPECT_EQ(preview.CurrentPage(), 2);
    for (int i = 0; i < 40; ++i)
        preview.ZoomOut();
    EXPECT_GE(preview.Pages()->SheetSize().width(), 150);
    EXPECT_EQ(preview.CurrentPage(), 2);

    // Fit Page: a whole sheet in the view, and it follows a resize.
    preview.FitPage();
    QApplication::processEvents();
    EXPECT_LE(preview.Pages()->SheetSize().height(), preview.Area()->viewport()->height());
    preview.resize(preview.width(), preview.height() - 200);
    QApplication::processEvents();
    EXPECT_LE(preview.Pages()->SheetSize().height(), preview.Area()->viewport()->height());
    preview.reject();
}

}  // namespace
