// Renders the main window with the bundled sample tape into a PNG under the
// build tree, so anyone can look at what the window shows.

#include <QDir>
#include <QImage>
#include <QPixmap>

#include "tests/frame/FrameFixture.h"

namespace framefix {
namespace {

using ScreenshotTest = FrameTest;

TEST_F(ScreenshotTest, MainWindowWithTheSampleTape)
{
    ASSERT_TRUE(Start({ORDAVIS_SAMPLE_TAPE}));
    Frame().resize(1000, 620);
    List().SelectRow(4);
    Pump();
    ASSERT_GT(List().model()->rowCount(), 20);
    const QPixmap shot = Frame().grab();
    ASSERT_FALSE(shot.isNull());
    const QString path = QDir(ORDAVIS_SCREENSHOT_DIR).filePath("mainwindow-sample.png");
    ASSERT_TRUE(shot.save(path, "PNG"));
    EXPECT_EQ(QImage(path).size(), shot.size());
    std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
}

}  // namespace
}  // namespace framefix
