// Renders the main window with the bundled sample tape, as the user sees it,
// and looks at the picture: the selected row of the block list is drawn in
// the highlight colour, the rows around it are not, and both panes show text.
// The picture is also kept as a PNG under the build tree for people to look
// at.

#include <QDir>
#include <QHash>
#include <QImage>
#include <QPixmap>

#include <cstdlib>

#include "tests/browser/frame/FrameFixture.h"

namespace framefix {
namespace {

using ScreenshotTest = FrameTest;

// The colours of one line of the picture, from x left to x right (exclusive),
// with how often each occurs.
QHash<QRgb, int> ColoursOnLine(const QImage& image, int y, int left, int right)
{
    QHash<QRgb, int> colours;
    for (int x = left; x < right; ++x)
        ++colours[image.pixel(x, y) & 0xFFFFFFu];
    return colours;
}

QRgb Commonest(const QHash<QRgb, int>& colours)
{
    QRgb best = 0;
    int most = -1;
    for (auto it = colours.begin(); it != colours.end(); ++it)
        if (it.value() > most) {
            best = it.key();
            most = it.value();
        }
    return best;
}

TEST_F(ScreenshotTest, MainWindowWithTheSampleTape)
{
    ASSERT_TRUE(Start({ORDAVIS_SAMPLE_TAPE}));
    Frame().resize(1000, 620);
    constexpr int kSelected = 4;
    List().SelectRow(kSelected);
    Pump();
    ASSERT_GT(List().model()->rowCount(), 20);
    const QPixmap shot = Frame().grab();
    ASSERT_FALSE(shot.isNull());
    const QImage image = shot.toImage();

    // The middle line of a row of the list, in the picture's coordinates, and
    // the list's width there.
    QWidget* viewport = List().viewport();
    const int left = viewport->mapTo(&Frame(), QPoint(0, 0)).x();
    const int right = left + viewport->width();
    const auto rowMiddle = [&](int row) {
        const QRect rect = List().visualRect(List().model()->index(row, 0));
        return viewport->mapTo(&Frame(), rect.center()).y();
    };
    // The style may shade the highlight a little: a colour within a few
    // steps of the palette's, active or inactive, counts as highlight.
    const QPalette& palette = List().palette();
    const QColor highlights[] = {palette.color(QPalette::Active, QPalette::Highlight),
                                 palette.color(QPalette::Inactive, QPalette::Highlight)};
    const auto isHighlight = [&](QRgb c) {
        for (const QColor& h : highlights)
            if (std::abs(qRed(c) - h.red()) <= 8 && std::abs(qGreen(c) - h.green()) <= 8 &&
                std::abs(qBlue(c) - h.blue()) <= 8)
                return true;
        return false;
    };

    const QHash<QRgb, int> selected = ColoursOnLine(image, rowMiddle(kSelected), left, right);
    EXPECT_TRUE(isHighlight(Commonest(selected))) << std::hex << Commonest(selected);
    EXPECT_GT(selected.size(), 1) << "the selected row shows no text";
    for (const int row : {kSelected - 1, kSelected + 1}) {
        const QHash<QRgb, int> other = ColoursOnLine(image, rowMiddle(row), left, right);
        EXPECT_FALSE(isHighlight(Commonest(other))) << "row " << row;
        EXPECT_GT(other.size(), 1) << "row " << row << " shows no text";
    }

    // The data pane shows the selected block: its text has more than one
    // colour somewhere across its middle.
    QWidget& data = Data();
    const QPoint dataTopLeft = data.mapTo(&Frame(), QPoint(0, 0));
    int colouredLines = 0;
    for (int y = 0; y < data.height(); y += 4)
        if (ColoursOnLine(image, dataTopLeft.y() + y, dataTopLeft.x(), dataTopLeft.x() + data.width()).size() > 2)
            ++colouredLines;
    EXPECT_GT(colouredLines, 3);

    const QString path = QDir(ORDAVIS_SCREENSHOT_DIR).filePath("mainwindow-sample.png");
    ASSERT_TRUE(shot.save(path, "PNG"));
    std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
}

}  // namespace
}  // namespace framefix
