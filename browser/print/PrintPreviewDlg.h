#pragma once
// Print Preview: the pages of a block one below the other, as they will
// print, with zoom, fit to width or to the whole page, and page navigation.
// Only the pages in sight are drawn, so a block of thousands of pages opens
// at once (a preview that records every page first, as Qt's does, would take
// seconds and a picture of every page for a 2 MiB block's 4,682 pages).

#include <QDialog>
#include <QWidget>

#include <cstdint>

class CBlockPagePainter;
class QPrinter;
class QScrollArea;
class QLabel;
class QSpinBox;

// The sheets, each drawn when it comes into sight.
class CPreviewPages final : public QWidget {
public:
    CPreviewPages(const CBlockPagePainter& painter, const QPrinter& printer, QWidget* parent);

    // Screen pixels of a sheet's width: zooming sets it, and the sheets are
    // laid out again.
    void SetSheetWidth(int width);
    // Sheet size on screen and the gap around sheets, in pixels.
    [[nodiscard]] QSize SheetSize() const { return m_sheet; }
    static constexpr int kGap = 12;
    // Pages drawn since the widget was made (tests and the benchmark).
    [[nodiscard]] std::int64_t PagesDrawn() const { return m_nDrawn; }
    // The 1-based page at the top of the area from y down.
    [[nodiscard]] std::int64_t PageAt(int y) const;
    [[nodiscard]] int PageTop(std::int64_t page) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CBlockPagePainter& m_painter;
    QSizeF m_paper;             // printer pixels
    QSize m_sheet;
    double m_scale = 1.0;       // screen pixels per printer pixel
    QPointF m_printableOffset;  // of the printable corner on the sheet, printer pixels
    std::int64_t m_nDrawn = 0;
};

class CPrintPreviewDlg final : public QDialog {
public:
    // The dialog's result when the user chose Print...: the caller prints as
    // Print Block does, through the print dialog.
    static constexpr int kPrintChosen = 2;

    CPrintPreviewDlg(const CBlockPagePainter& painter, const QPrinter& printer, QWidget* parent);

    [[nodiscard]] CPreviewPages* Pages() const { return m_pPages; }
    [[nodiscard]] QScrollArea* Area() const { return m_pArea; }
    // The 1-based page at the top of the view, and a move there.
    [[nodiscard]] std::int64_t CurrentPage() const;
    void GoToPage(std::int64_t page);
    // Zoom steps and the two fits; the sheet width follows the view's size
    // while a fit is in force.
    void ZoomIn();
    void ZoomOut();
    void FitWidth();
    void FitPage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class EFit { None, Width, Page };
    void ApplyFit();
    void SetSheetWidth(int width);
    void UpdatePageBox();

    const CBlockPagePainter& m_painter;
    CPreviewPages* m_pPages = nullptr;
    QScrollArea* m_pArea = nullptr;
    QSpinBox* m_pPageBox = nullptr;
    QLabel* m_pPageCount = nullptr;
    EFit m_fit = EFit::Width;
    // The page GoToPage showed last, and the scroll position it left.
    std::int64_t m_nAskedPage = 0;
    int m_nAskedAt = -1;
};
