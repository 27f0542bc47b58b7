// The hex edit control over a table of fonts and sizes: where a byte is drawn
// is where its selection is painted, where the caret stands before it, and
// where a click lands on it. The place a byte is drawn is found from the
// pixels alone (two renders that differ only in that byte), so the test does
// not trust the control's own idea of its cells.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QTest>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "utility/widgets/HexEdit.h"

namespace {

struct FontCase {
    const char* family;
    int pixelSize;
    bool fractional;  // the advance is not a whole number of pixels
};

void PrintTo(const FontCase& c, std::ostream* os) { *os << c.family << " " << c.pixelSize << "px"; }

constexpr int kBytesPerLine = 32;
constexpr std::uint8_t kBase = 0x2B;     // "2B", '+'
constexpr std::uint8_t kChanged = 0x3D;  // "3D", '=': both digits and the character differ
const QColor kText(0, 0, 0);
const QColor kBack(255, 255, 255);
const QColor kSelText(255, 255, 255);
const QColor kSelBack(0, 0, 160);

struct Span {
    int left = 0;
    int right = 0;  // inclusive
    [[nodiscard]] double Centre() const { return (left + right) / 2.0; }
};

class HexCellTable : public ::testing::TestWithParam<FontCase> {
protected:
    void SetUp() override
    {
        const FontCase c = GetParam();
        // Every family of the table comes from a package scripts/install-deps.sh
        // installs; without it the family would silently be another one.
        ASSERT_TRUE(QFontDatabase::hasFamily(QString::fromLatin1(c.family)))
            << c.family << " is not installed: run scripts/install-deps.sh";
        edit.resize(1500, 140);
        edit.show();
        edit.activateWindow();
        edit.setFocus();
        QApplication::processEvents();

        HEXEDITFMT fmt;
        fmt.dwMask = HEF_STYLE | HEF_BYTESPERLINE | HEF_BYTESPERGROUP | HEF_COLORS;
        fmt.dwStyle = HES_BASE | HES_HEXAREA;
        fmt.nBytesPerLine = kBytesPerLine;
        fmt.nBytesPerGroup = 4;
        fmt.crText = ToColorRef(kText);
        fmt.crBack = ToColorRef(kBack);
        fmt.crSelText = ToColorRef(kSelText);
        fmt.crSelBack = ToColorRef(kSelBack);
        edit.SetFormat(fmt);
        QFont font(QString::fromLatin1(c.family));
        font.setPixelSize(c.pixelSize);
        edit.SetDisplayFont(font);
        bytes.assign(2 * kBytesPerLine, kBase);
    }

    void Show(const std::vector<std::uint8_t>& data)
    {
        HEXEDITFMT fmt;
        fmt.dwMask = HEF_DATA;
        fmt.pData = data.data();
        fmt.nDataLen = static_cast<std::int64_t>(data.size());
        edit.SetFormat(fmt);
    }

    // The first line of the viewport, with the caret parked on the second line.
    QImage RenderLine(const std::vector<std::uint8_t>& data, std::int64_t from, std::int64_t to, EHexArea area)
    {
        Show(data);
        edit.SetSelArea(from, to, static_cast<std::int32_t>(area), false);
        const QImage all = edit.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return all.copy(0, 0, all.width(), static_cast<int>(edit.CellSize().height()));
    }

    QImage RenderIdle(const std::vector<std::uint8_t>& data, EHexArea area)
    {
        return RenderLine(data, kBytesPerLine + 1, kBytesPerLine + 1, area);
    }

    // Columns within [x0, x1) where the two images differ.
    static std::optional<Span> Difference(const QImage& a, const QImage& b, int x0, int x1)
    {
        std::optional<Span> span;
        for (int x = std::max(0, x0); x < std::min(x1, a.width()); ++x) {
            for (int y = 0; y < a.height(); ++y) {
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    if (!span)
                        span = Span{x, x};
                    span->right = x;
                    break;
                }
            }
        }
        return span;
    }

    // Columns within [x0, x1) painted in the selection colour on the cell's
    // top row, which no glyph reaches.
    static std::optional<Span> Highlight(const QImage& image, int x0, int x1)
    {
        std::optional<Span> span;
        for (int x = std::max(0, x0); x < std::min(x1, image.width()); ++x) {
            if (image.pixelColor(x, 0) == kSelBack) {
                if (!span)
                    span = Span{x, x};
                span->right = x;
            }
        }
        return span;
    }

    // Pixel columns of one area of the line.
    [[nodiscard]] std::pair<int, int> AreaColumns(EHexArea area) const
    {
        const CHexLayout layout = edit.Layout();
        const int split = static_cast<int>(edit.CellOrigin(layout.TextStart() - 1, 0).x());
        return area == EHexArea::Hex ? std::make_pair(0, split) : std::make_pair(split, edit.viewport()->width());
    }

    void CheckByte(int index, EHexArea area)
    {
        SCOPED_TRACE(::testing::Message() << (area == EHexArea::Hex ? "hex" : "text") << " byte " << index);
        const auto [x0, x1] = AreaColumns(area);
        std::vector<std::uint8_t> changed = bytes;
        changed[static_cast<std::size_t>(index)] = kChanged;
        const QImage idle = RenderIdle(bytes, area);
        const std::optional<Span> drawn = Difference(idle, RenderIdle(changed, area), x0, x1);
        ASSERT_TRUE(drawn.has_value()) << "the byte is not drawn in this area";

        // Selected, the byte's ink lies inside its highlight and the rest of
        // the line is drawn exactly as without a selection.
        // (Without the focus: the caret at one end of the selection would
        // cover the highlight's edge. The selection stays.)
        edit.clearFocus();
        const QImage selected = RenderLine(bytes, index, index + 1, area);
        const QImage idleUnfocused = RenderIdle(bytes, area);
        edit.setFocus();
        const std::optional<Span> lit = Highlight(selected, x0, x1);
        ASSERT_TRUE(lit.has_value());
        EXPECT_LE(lit->left, drawn->left + 1);
        EXPECT_GE(lit->right, drawn->right - 1);
        // (The byte is highlighted in the other area too; each area is checked on its own.)
        EXPECT_FALSE(Difference(idleUnfocused, selected, x0, lit->left - 1).has_value())
            << "left of the selection moved";
        EXPECT_FALSE(Difference(idleUnfocused, selected, lit->right + 2, x1).has_value())
            << "right of the selection moved";

        // The caret before the byte stands at the highlight's left edge.
        const QImage caret = RenderLine(bytes, index, index, area);
        const std::optional<Span> bar = Difference(idle, caret, x0, x1);
        ASSERT_TRUE(bar.has_value()) << "no caret drawn";
        EXPECT_NEAR(bar->left, lit->left, 1);

        // A click on the centre of the drawn byte puts the caret before it;
        // Shift+Right then selects it and that is what is copied.
        Show(bytes);
        edit.SetSelArea(kBytesPerLine + 1, kBytesPerLine + 1, 1 - static_cast<int>(area), false);
        const QPoint centre(static_cast<int>(std::lround(drawn->Centre())),
                            static_cast<int>(edit.CellSize().height() / 2));
        QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, centre);
        std::int64_t anchor = -1, caretPos = -1;
        edit.GetSelRange(&anchor, &caretPos);
        EXPECT_EQ(edit.CaretArea(), area);
        EXPECT_EQ(caretPos, index);
        EXPECT_EQ(anchor, index);
        QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier);
        edit.GetSelRange(&anchor, &caretPos);
        EXPECT_EQ(anchor, index);
        EXPECT_EQ(caretPos, index + 1);
        EXPECT_EQ(edit.SelectionText().toStdString(), area == EHexArea::Hex ? "2B" : "+");
    }

    CHexEdit edit;
    std::vector<std::uint8_t> bytes;
};

TEST_P(HexCellTable, EveryDrawnByteIsTheByteSelectedAndClicked)
{
    ASSERT_TRUE(edit.hasFocus()) << "the caret is drawn only with the focus";
    const double advance = edit.CellSize().width();
    EXPECT_EQ(edit.DisplayFont().family().toStdString(), GetParam().family);
    if (GetParam().fractional) {
        EXPECT_GT(std::abs(advance - std::round(advance)), 0.05) << "advance " << advance;
    }
    for (EHexArea area : {EHexArea::Hex, EHexArea::Text}) {
        for (int index = 0; index < kBytesPerLine; ++index) {
            CheckByte(index, area);
            if (::testing::Test::HasFailure())
                return;  // one broken cell tells the story; the rest would repeat it
        }
    }
}

// Nimbus Mono PS at 13 px advances 7.8 px, DejaVu Sans Mono at 13 px 7.83 px:
// whole-pixel cells drift a byte within a line. DejaVu Sans is proportional.
INSTANTIATE_TEST_SUITE_P(Fonts, HexCellTable,
                         ::testing::Values(FontCase{"Nimbus Mono PS", 13, true}, FontCase{"Nimbus Mono PS", 17, true},
                                           FontCase{"DejaVu Sans Mono", 13, true},
                                           FontCase{"DejaVu Sans Mono", 20, false},
                                           FontCase{"Noto Mono", 11, true}, FontCase{"DejaVu Sans", 12, false}));

}  // namespace
