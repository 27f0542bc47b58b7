#pragma once
// Print Preview: the pages of a block one below the other, as they will
// print. Only the pages in sight are drawn, so a block of thousands of pages
// opens at once.

#include <QDialog>
#include <QWidget>

#include <cstdint>

class CBlockPagePainter;
class QPrinter;
class QScrollArea;
class QLabel;

// The sheets, each drawn when it comes into sight.
class CPreviewPages final : public QWidget {
public:
    CPreviewPages(const CBlockPagePainter& painter, const QPrinter& printer, QWidget* parent);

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
    QSize m_sheet;
    double m_scale = 1.0;       // screen pixels per printer pixel
    QPointF m_printableOffset;  // of the printable corner on the sheet, printer pixels
    std::int64_t m_nDrawn = 0;
};

class CPrintPreviewDlg final : public QDialog {
public:
    CPrintPreviewDlg(const CBlockPagePainter& painter, QPrinter& printer, QWidget* parent);

    [[nodiscard]] CPreviewPages* Pages() const { return m_pPages; }
    [[nodiscard]] QScrollArea* Area() const { return m_pArea; }

private:
    void UpdatePageLabel();

    const CBlockPagePainter& m_painter;
    QPrinter& m_printer;
    CPreviewPages* m_pPages = nullptr;
    QScrollArea* m_pArea = nullptr;
    QLabel* m_pPageLabel = nullptr;
};
